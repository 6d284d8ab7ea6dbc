// The window messages agents exchange. Their numbers are shared by every
// process on the desktop and never change.
#pragma once

#include <cstdint>

namespace kx {

// wParam 0, lParam the sender's registry node; posted.
inline constexpr uint32_t WM_AGENT_POST = 1044;
// wParam the request node, lParam the sender's registry node; sent, and the
// result is the reply node in the sender's direct queue, or 0.
inline constexpr uint32_t WM_AGENT_SEND = 1045;
// wParam the wake node, lParam 0; posted.
inline constexpr uint32_t WM_AGENT_WAKE = 1046;
// This number and every higher one go to the listener's OnWindowMessage.
inline constexpr uint32_t kFirstListenerMessage = 1047;

}  // namespace kx
