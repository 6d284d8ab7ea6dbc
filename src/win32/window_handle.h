// Window handles travel through the region as 64-bit values, each as an x64
// process has it: a handle's low 32 bits are the whole of it, and an x64
// process gets them sign-extended, so an x86 process writes them that way
// too and both write the same bytes for one window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kx {

// On x86 the high half is dropped, as the platform does when a handle goes
// from a 64-bit to a 32-bit process.
inline HWND ToWindowHandle(uint64_t value) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

inline uint64_t FromWindowHandle(HWND window) {
  return static_cast<uint64_t>(static_cast<int64_t>(reinterpret_cast<intptr_t>(window)));
}

}  // namespace kx
