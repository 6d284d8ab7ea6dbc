// A per-process level count and owner over the named mutex that guards the
// region: the owning thread takes further levels without waiting, and only
// the outermost release gives the mutex back.
#pragma once

#include <atomic>
#include <cstdint>

#include "lock/named_mutex_port.h"
#include "lock/thread_id_port.h"

namespace kx {

// How long a region operation waits for the mutex at most. A healthy holder
// keeps it for microseconds (the longest hold, a copy of the whole region,
// for milliseconds); one that keeps it past this limit has stopped (in a
// debugger, or on purpose), and the operation gives its failure result
// instead of freezing its caller with it.
inline constexpr uint32_t kLockWaitMilliseconds = 1000;

class RecursiveSharedLock {
 public:
  RecursiveSharedLock(NamedMutexPort& mutex, ThreadIdPort& threads)
      : mutex_(&mutex), threads_(&threads) {}
  RecursiveSharedLock(const RecursiveSharedLock&) = delete;
  RecursiveSharedLock& operator=(const RecursiveSharedLock&) = delete;

  // Takes one level; waits on the mutex, at most `limitMilliseconds`, unless
  // the calling thread owns it. False when the wait reached the limit:
  // nothing changed and the thread holds no new level.
  [[nodiscard]] bool Lock(uint32_t limitMilliseconds = kLockWaitMilliseconds);
  // Gives back one level; std::logic_error "unlock not correspond to lock"
  // when the calling thread holds none, and then nothing changes.
  void Unlock();
  // Gives back every level; the number of levels read before giving back.
  int32_t UnlockAll();
  // Takes n levels, waiting for the mutex at most `limitMilliseconds`;
  // nothing for n <= 0. False when the wait reached the limit: the thread
  // then holds no level at all, and every hold it had before giving them
  // away is lost.
  [[nodiscard]] bool Relock(int32_t levels, uint32_t limitMilliseconds = kLockWaitMilliseconds);

  int32_t LockCount() const { return lockCount_.load(std::memory_order_relaxed); }
  uint32_t LockOwner() const { return lockOwner_.load(std::memory_order_relaxed); }
  // Clears the state when the mutex handle goes away with the channel.
  void Reset();

 private:
  bool HeldByCallingThread(uint32_t thread) const;

  NamedMutexPort* mutex_;
  ThreadIdPort* threads_;
  // Only the +-1 changes of the count are interlocked; the other stores and
  // every read are plain (relaxed), which is sound because the owner test
  // can only succeed for the thread that set lockOwner_.
  std::atomic<int32_t> lockCount_{0};
  std::atomic<uint32_t> lockOwner_{0};
};

// Takes one level on construction, waiting at most `limitMilliseconds`, and
// gives it back on every path out of the scope, unless Unlock() already gave
// it back. The operation under it touches the region only when Held().
class LockGuard {
 public:
  explicit LockGuard(RecursiveSharedLock& lock, uint32_t limitMilliseconds = kLockWaitMilliseconds)
      : lock_(&lock), held_(lock.Lock(limitMilliseconds)) {}
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard();

  [[nodiscard]] bool Held() const { return held_; }
  void Unlock();
  // The level is no longer held: it was given away and could not be taken
  // back (RecursiveSharedLock::Relock).
  void Lost() { held_ = false; }

 private:
  RecursiveSharedLock* lock_;
  bool held_;
};

}  // namespace kx
