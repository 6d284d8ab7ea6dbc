#include "win32/win32_window_system.h"

#include <utility>

#include "messaging/agent_messages.h"
#include "win32/agent_window.h"
#include "win32/window_handle.h"

namespace kx {

bool Win32WindowSystem::IsWindow(uint64_t window) {
  return ::IsWindow(ToWindowHandle(window)) != 0;
}

// The holder's agent window is message-only: raising it shows nothing. What
// the second start can do is hand its right to set the foreground to the
// holder's process, which the holder uses on the wake to bring its own main
// window to the front. Only a process that may set the foreground itself
// (it was just started by the user, say) can hand that right on.
void Win32WindowSystem::BringToForeground(uint64_t window) {
  const HWND handle = ToWindowHandle(window);
  DWORD holder = 0;
  if (GetWindowThreadProcessId(handle, &holder) != 0 && holder != GetCurrentProcessId()) {
    AllowSetForegroundWindow(holder);
  }
  SetForegroundWindow(handle);
}

bool Win32WindowSystem::PostWake(uint64_t window, RegionOffset wakeNode) {
  return PostMessageW(ToWindowHandle(window), WM_AGENT_WAKE,
                      static_cast<WPARAM>(static_cast<uint32_t>(wakeNode)), 0) != 0;
}

void Win32WindowSystem::DestroyAgentWindow(uint64_t window) {
  // The handle comes from the region, which any process may have written:
  // only this channel's own window is ever closed.
  if (window != 0 && window == ownWindow_) {
    ownWindow_ = 0;
    kx::DestroyAgentWindow(ToWindowHandle(window), className_);
  }
}

void Win32WindowSystem::Own(uint64_t window, std::wstring className) {
  ownWindow_ = window;
  className_ = std::move(className);
}

}  // namespace kx
