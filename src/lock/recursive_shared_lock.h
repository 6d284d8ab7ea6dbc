// A per-process level count and owner over the named mutex that guards the
// region: the owning thread takes further levels without waiting, and only
// the outermost release gives the mutex back.
#pragma once

#include <atomic>
#include <cstdint>

#include "lock/named_mutex_port.h"
#include "lock/thread_id_port.h"

namespace kx {

class RecursiveSharedLock {
 public:
  RecursiveSharedLock(NamedMutexPort& mutex, ThreadIdPort& threads)
      : mutex_(&mutex), threads_(&threads) {}
  RecursiveSharedLock(const RecursiveSharedLock&) = delete;
  RecursiveSharedLock& operator=(const RecursiveSharedLock&) = delete;

  // Takes one level; waits on the mutex unless the calling thread owns it.
  void Lock();
  // Gives back one level; std::logic_error "unlock not correspond to lock"
  // when the calling thread holds none, and then nothing changes.
  void Unlock();
  // Gives back every level; the number of levels read before giving back.
  int32_t UnlockAll();
  // Takes n levels; nothing for n <= 0.
  void Relock(int32_t levels);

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

// Takes one level on construction and gives it back on every path out of the
// scope, unless Unlock() already gave it back.
class LockGuard {
 public:
  explicit LockGuard(RecursiveSharedLock& lock) : lock_(&lock) { lock_->Lock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard();

  void Unlock();

 private:
  RecursiveSharedLock* lock_;
  bool held_ = true;
};

}  // namespace kx
