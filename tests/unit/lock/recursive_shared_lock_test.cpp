#include "lock/recursive_shared_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kx {
namespace {

// A binary cross-thread mutex that counts how often it is waited for and
// released, and notices a release by a thread that does not own it.
class CountingMutex : public NamedMutexPort {
 public:
  bool Wait(uint32_t limitMilliseconds) override {
    std::unique_lock<std::mutex> guard(m_);
    ++waits_;
    if (!free_.wait_for(guard, std::chrono::milliseconds(limitMilliseconds),
                        [this] { return !owned_; })) {
      return false;
    }
    owned_ = true;
    owner_ = std::this_thread::get_id();
    return true;
  }
  void Release() override {
    std::lock_guard<std::mutex> guard(m_);
    if (!owned_ || owner_ != std::this_thread::get_id()) {
      ++foreignReleases_;
      return;
    }
    ++releases_;
    owned_ = false;
    free_.notify_all();
  }
  bool Owned() {
    std::lock_guard<std::mutex> guard(m_);
    return owned_;
  }
  int Waits() {
    std::lock_guard<std::mutex> guard(m_);
    return waits_;
  }
  int Releases() {
    std::lock_guard<std::mutex> guard(m_);
    return releases_;
  }
  int ForeignReleases() {
    std::lock_guard<std::mutex> guard(m_);
    return foreignReleases_;
  }

 private:
  std::mutex m_;
  std::condition_variable free_;
  bool owned_ = false;
  std::thread::id owner_;
  int waits_ = 0;
  int releases_ = 0;
  int foreignReleases_ = 0;
};

// Gives each thread a distinct non-zero id, as the platform does.
class TestThreadIds : public ThreadIdPort {
 public:
  uint32_t CurrentThreadId() override {
    // Drawn once per thread, on its first call, and the same for later calls and other instances.
    // Counting from 100 keeps clear of 0, which the lock reports when nobody owns it.
    thread_local const uint32_t id = next_.fetch_add(1);
    return id;
  }

 private:
  static inline std::atomic<uint32_t> next_{100};
};

class LockTest : public ::testing::Test {
 protected:
  CountingMutex mutex_;
  TestThreadIds threads_;
  // Holds on to the two ports above, so it is declared after them.
  RecursiveSharedLock lock_{mutex_, threads_};

  // Takes a plain function pointer, to which a lambda without captures converts. A missing
  // exception and a wrong text both fail the test.
  void ExpectMisuse(void (*misuse)(RecursiveSharedLock&)) {
    try {
      misuse(lock_);
      FAIL() << "no exception";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ("unlock not correspond to lock", e.what());
    }
  }

  // Runs `body` on another thread and waits for it to end.
  template <typename Body>
  void OnOtherThread(Body body) {
    std::thread other(body);
    // Joined before returning, so the body may capture the caller's locals by reference.
    other.join();
  }
};

TEST_F(LockTest, NestedLevelsWaitAndReleaseTheMutexOnce) {
  const uint32_t self = threads_.CurrentThreadId();
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  EXPECT_EQ(3, lock_.LockCount());
  EXPECT_EQ(self, lock_.LockOwner());
  EXPECT_EQ(1, mutex_.Waits());

  lock_.Unlock();
  lock_.Unlock();
  EXPECT_TRUE(mutex_.Owned());
  EXPECT_EQ(1, lock_.LockCount());
  EXPECT_EQ(0, mutex_.Releases());

  lock_.Unlock();
  EXPECT_FALSE(mutex_.Owned());
  EXPECT_EQ(1, mutex_.Releases());
  EXPECT_EQ(0, lock_.LockCount());
  EXPECT_EQ(0u, lock_.LockOwner());
}

TEST_F(LockTest, UnlockWithoutLevelThrowsAndChangesNothing) {
  ExpectMisuse([](RecursiveSharedLock& lock) { lock.Unlock(); });
  EXPECT_EQ(0, lock_.LockCount());
  EXPECT_EQ(0u, lock_.LockOwner());
  EXPECT_EQ(0, mutex_.Releases() + mutex_.ForeignReleases());
}

TEST_F(LockTest, UnlockOrUnlockAllByAnotherThreadThrowsAndKeepsTheLevels) {
  const uint32_t self = threads_.CurrentThreadId();
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  int misuses = 0;
  OnOtherThread([&] {
    for (auto misuse : {+[](RecursiveSharedLock& l) { l.Unlock(); },
                        +[](RecursiveSharedLock& l) { l.UnlockAll(); }}) {
      try {
        misuse(lock_);
      } catch (const std::logic_error& e) {
        if (std::string(e.what()) == "unlock not correspond to lock") {
          ++misuses;
        }
      }
    }
  });
  EXPECT_EQ(2, misuses);
  EXPECT_EQ(2, lock_.LockCount());
  EXPECT_EQ(self, lock_.LockOwner());
  EXPECT_TRUE(mutex_.Owned());
  EXPECT_EQ(0, mutex_.ForeignReleases());
  lock_.UnlockAll();
}

TEST_F(LockTest, UnlockAllAndRelockRestoreTheLevels) {
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  EXPECT_EQ(3, lock_.UnlockAll());
  EXPECT_FALSE(mutex_.Owned());
  EXPECT_EQ(0, lock_.LockCount());
  EXPECT_EQ(0u, lock_.LockOwner());
  EXPECT_EQ(1, mutex_.Releases());

  ASSERT_TRUE(lock_.Relock(3));
  EXPECT_EQ(3, lock_.LockCount());
  EXPECT_EQ(threads_.CurrentThreadId(), lock_.LockOwner());
  EXPECT_EQ(2, mutex_.Waits());
  EXPECT_EQ(3, lock_.UnlockAll());
}

TEST_F(LockTest, UnlockAllWithoutLevelsReturnsZeroAndRelockOfNothingTakesNothing) {
  EXPECT_EQ(0, lock_.UnlockAll());
  ASSERT_TRUE(lock_.Relock(0));
  ASSERT_TRUE(lock_.Relock(-2));
  EXPECT_EQ(0, lock_.LockCount());
  EXPECT_EQ(0, mutex_.Waits());
  EXPECT_EQ(0, mutex_.Releases() + mutex_.ForeignReleases());
}

TEST_F(LockTest, AnotherThreadWaitsUntilEveryLevelIsGivenBack) {
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  std::atomic<bool> acquired{false};
  std::atomic<uint32_t> otherId{0};
  std::thread other([&] {
    otherId = threads_.CurrentThreadId();
    ASSERT_TRUE(lock_.Lock());
    acquired = true;
    EXPECT_EQ(1, lock_.LockCount());
    lock_.Unlock();
  });
  // The other thread must reach the mutex before the levels are given back.
  while (mutex_.Waits() < 2) {
    std::this_thread::yield();
  }
  lock_.Unlock();
  EXPECT_FALSE(acquired);
  EXPECT_TRUE(mutex_.Owned());
  lock_.Unlock();
  other.join();
  EXPECT_TRUE(acquired);
  EXPECT_EQ(2, mutex_.Releases());
  EXPECT_EQ(0, mutex_.ForeignReleases());
  EXPECT_EQ(0, lock_.LockCount());
  EXPECT_NE(0u, otherId.load());
}

// A holder that keeps the mutex past the limit: the waiter gets false and
// nothing of the holder's state changes, a guard that failed gives nothing
// back, and a relock that failed leaves the thread with no level.
TEST_F(LockTest, AWaitPastTheLimitTakesNoLevelAndGivesNothingBack) {
  std::atomic<bool> holding{false};
  std::atomic<bool> letGo{false};
  std::atomic<uint32_t> holderId{0};
  std::thread holder([&] {
    holderId = threads_.CurrentThreadId();
    ASSERT_TRUE(lock_.Lock());
    holding = true;
    while (!letGo) {
      std::this_thread::yield();
    }
    lock_.Unlock();
  });
  while (!holding) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(lock_.Lock(20));
  {
    LockGuard guard(lock_, 20);
    EXPECT_FALSE(guard.Held());
  }
  EXPECT_FALSE(lock_.Relock(2, 20));
  EXPECT_EQ(1, lock_.LockCount());
  EXPECT_EQ(holderId.load(), lock_.LockOwner());
  EXPECT_EQ(0, mutex_.ForeignReleases());
  letGo = true;
  holder.join();
  EXPECT_TRUE(lock_.Relock(2, 1000));
  EXPECT_EQ(2, lock_.LockCount());
  EXPECT_EQ(2, lock_.UnlockAll());
}

TEST_F(LockTest, GuardGivesBackItsLevelOnEveryPathOut) {
  ASSERT_TRUE(lock_.Lock());
  {
    LockGuard guard(lock_);
    EXPECT_EQ(2, lock_.LockCount());
  }
  EXPECT_EQ(1, lock_.LockCount());
  try {
    LockGuard guard(lock_);
    throw std::runtime_error("copy failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(1, lock_.LockCount());
  {
    LockGuard guard(lock_);
    guard.Unlock();
    EXPECT_EQ(1, lock_.LockCount());
  }
  EXPECT_EQ(1, lock_.LockCount());
  EXPECT_TRUE(mutex_.Owned());
  lock_.Unlock();
  EXPECT_FALSE(mutex_.Owned());
}

}  // namespace
}  // namespace kx
