// Lets the three agent messages reach a window from processes of lower
// integrity level, with the filter call that the running version offers.
#pragma once

#include <windows.h>

namespace kx {

// Which filter function AllowAgentMessages used; none before version 6.
enum class MessageFilterCall {
  kNone,
  kChangeWindowMessageFilter,
  kChangeWindowMessageFilterEx,
};

// False when the version cannot be read, the library or function is
// missing, or the filter refuses one of the messages. `used`, when given,
// receives the function chosen for this version.
[[nodiscard]] bool AllowAgentMessages(HWND window, MessageFilterCall* used = nullptr);

}  // namespace kx
