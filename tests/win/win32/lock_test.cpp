// The recursive lock over the real named mutex.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "channel_test_support.h"
#include "lock/recursive_shared_lock.h"
#include "win32/scoped_handle.h"
#include "win32/win32_named_mutex.h"
#include "win32/win32_thread_id.h"

namespace kx::test {
namespace {

class NamedMutexLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = TestRegionName() + L"::mtx";
    ASSERT_TRUE(mutex_.Open(name_.c_str(), nullptr));
  }

  // Whether a thread of its own could take the mutex right now, through a
  // handle of its own; it gives the mutex back at once.
  bool FreeForAnotherThread() {
    bool free = false;
    std::thread other([&] {
      const ScopedHandle own(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name_.c_str()));
      free = WaitForSingleObject(own.Get(), 0) == WAIT_OBJECT_0;
      if (free) {
        ReleaseMutex(own.Get());
      }
    });
    other.join();
    return free;
  }

  std::wstring name_;
  Win32NamedMutex mutex_;
  Win32ThreadId threads_;
  RecursiveSharedLock lock_{mutex_, threads_};
};

TEST_F(NamedMutexLockTest, ThreeLevelsTakeAndGiveBackTheMutexOnce) {
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  EXPECT_EQ(3, lock_.LockCount());
  EXPECT_EQ(GetCurrentThreadId(), lock_.LockOwner());
  EXPECT_FALSE(FreeForAnotherThread());
  lock_.Unlock();
  lock_.Unlock();
  EXPECT_FALSE(FreeForAnotherThread());
  lock_.Unlock();
  // Had the lock waited once per level, the mutex's own count would keep it.
  EXPECT_TRUE(FreeForAnotherThread());
  EXPECT_EQ(0u, lock_.LockOwner());
}

TEST_F(NamedMutexLockTest, MisuseThrowsAndChangesNothing) {
  EXPECT_THROW(lock_.Unlock(), std::logic_error);
  EXPECT_EQ(0, lock_.LockCount());
  EXPECT_TRUE(FreeForAnotherThread());

  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  bool threw = false;
  std::thread other([&] {
    try {
      lock_.Unlock();
    } catch (const std::logic_error& e) {
      threw = std::string(e.what()) == "unlock not correspond to lock";
    }
  });
  other.join();
  EXPECT_TRUE(threw);
  EXPECT_EQ(2, lock_.LockCount());
  EXPECT_FALSE(FreeForAnotherThread());
  EXPECT_EQ(2, lock_.UnlockAll());
  EXPECT_TRUE(FreeForAnotherThread());
}

TEST_F(NamedMutexLockTest, AnotherThreadWaitsUntilEveryLevelIsGivenBack) {
  ASSERT_TRUE(lock_.Lock());
  ASSERT_TRUE(lock_.Lock());
  const ScopedHandle acquired(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread other([&] {
    ASSERT_TRUE(lock_.Lock());
    SetEvent(acquired.Get());
    lock_.Unlock();
  });
  lock_.Unlock();
  EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(acquired.Get(), 200));
  lock_.Unlock();
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(acquired.Get(), 10000));
  other.join();
  EXPECT_EQ(0, lock_.LockCount());
  EXPECT_TRUE(FreeForAnotherThread());
}

}  // namespace
}  // namespace kx::test
