// Window handles travel through the region as 64-bit values.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kx {

inline HWND ToWindowHandle(uint64_t value) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

inline uint64_t FromWindowHandle(HWND window) {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(window));
}

}  // namespace kx
