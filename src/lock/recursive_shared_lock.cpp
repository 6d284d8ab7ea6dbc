#include "lock/recursive_shared_lock.h"

#include <stdexcept>

namespace kx {

bool RecursiveSharedLock::HeldByCallingThread(uint32_t thread) const {
  return LockCount() > 0 && LockOwner() == thread;
}

bool RecursiveSharedLock::Lock(uint32_t limitMilliseconds) {
  const uint32_t thread = threads_->CurrentThreadId();
  if (HeldByCallingThread(thread)) {
    lockCount_.fetch_add(1);
    return true;
  }
  if (!mutex_->Wait(limitMilliseconds)) {
    return false;
  }
  lockCount_.store(1, std::memory_order_relaxed);
  lockOwner_.store(thread, std::memory_order_relaxed);
  return true;
}

void RecursiveSharedLock::Unlock() {
  const uint32_t thread = threads_->CurrentThreadId();
  if (LockCount() == 0 || LockOwner() != thread) {
    throw std::logic_error("unlock not correspond to lock");
  }
  if (lockCount_.fetch_sub(1) - 1 == 0) {
    // The owner is cleared before the mutex is released, so that no other
    // thread can ever see its own id here without holding the mutex.
    lockOwner_.store(0, std::memory_order_relaxed);
    mutex_->Release();
  }
}

int32_t RecursiveSharedLock::UnlockAll() {
  const int32_t levels = LockCount();
  for (int32_t left = levels; left > 0; --left) {
    Unlock();
  }
  return levels;
}

bool RecursiveSharedLock::Relock(int32_t levels, uint32_t limitMilliseconds) {
  if (levels <= 0) {
    return true;
  }
  if (!Lock(limitMilliseconds)) {
    return false;
  }
  // The mutex is held from here: the further levels only count.
  for (int32_t i = 1; i < levels; ++i) {
    static_cast<void>(Lock(limitMilliseconds));
  }
  return true;
}

void RecursiveSharedLock::Reset() {
  lockCount_.store(0, std::memory_order_relaxed);
  lockOwner_.store(0, std::memory_order_relaxed);
}

LockGuard::~LockGuard() {
  if (!held_) {
    return;
  }
  // A destructor cannot report misuse; the level was taken by this thread on
  // construction, so only a defect elsewhere could make this throw.
  try {
    lock_->Unlock();
  } catch (...) {
  }
}

void LockGuard::Unlock() {
  if (held_) {
    held_ = false;
    lock_->Unlock();
  }
}

}  // namespace kx
