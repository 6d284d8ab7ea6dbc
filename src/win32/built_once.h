// A process-wide object of a DLL, built on first use by a one-time step of
// its own rather than as a function-local static: the C++ runtime linked
// into the DLLs guards such statics with a mutex and a condition variable
// whose two handles it never closes, so every load and unload of the
// library would leave them behind in the host. The object is destroyed from
// the library's own exit list, which runs when the library is unloaded or
// the process ends.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace kx {

template <typename Object>
class BuiltOnce {
 public:
  // The object; the first caller runs `beforeBuilding` and builds it, any
  // other caller meanwhile waits for it (that takes microseconds).
  template <typename BeforeBuilding>
  static Object& Get(BeforeBuilding&& beforeBuilding) {
    if (state_.load(std::memory_order_acquire) == kBuilt) {
      return Stored();
    }
    int expected = kNotBuilt;
    if (state_.compare_exchange_strong(expected, kBuilding, std::memory_order_acq_rel)) {
      beforeBuilding();
      new (storage_) Object();
      std::atexit(Destroy);
      state_.store(kBuilt, std::memory_order_release);
    } else {
      while (state_.load(std::memory_order_acquire) != kBuilt) {
        SwitchToThread();
      }
    }
    return Stored();
  }

  static Object& Get() {
    return Get([] {});
  }

 private:
  enum State : int { kNotBuilt, kBuilding, kBuilt };

  static Object& Stored() { return *std::launder(reinterpret_cast<Object*>(storage_)); }
  static void Destroy() { Stored().~Object(); }

  alignas(Object) static inline unsigned char storage_[sizeof(Object)];
  static inline std::atomic<int> state_{kNotBuilt};
};

}  // namespace kx
