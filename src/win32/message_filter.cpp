#include "win32/message_filter.h"

#include "messaging/agent_messages.h"

namespace kx {

namespace {

constexpr UINT kAgentMessages[] = {WM_AGENT_POST, WM_AGENT_SEND, WM_AGENT_WAKE};
constexpr DWORD kFilterAdd = 1;
constexpr DWORD kFilterAllow = 1;

using ChangeFilter = BOOL(WINAPI*)(UINT message, DWORD flag);
using ChangeFilterEx = BOOL(WINAPI*)(HWND window, UINT message, DWORD action, void* status);

MessageFilterCall FilterCallForVersion(const OSVERSIONINFOW& version) {
  if (version.dwMajorVersion < 6) {
    return MessageFilterCall::kNone;
  }
  if (version.dwMajorVersion == 6 && version.dwMinorVersion == 0) {
    return MessageFilterCall::kChangeWindowMessageFilter;
  }
  return MessageFilterCall::kChangeWindowMessageFilterEx;
}

// Calls `allow` for each agent message, stopping at the first refusal.
template <typename Allow>
bool AllowEach(Allow allow) {
  for (UINT message : kAgentMessages) {
    if (!allow(message)) {
      return false;
    }
  }
  return true;
}

bool CallFilter(HWND window, MessageFilterCall call) {
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (user32 == nullptr) {
    return false;
  }
  bool allowed = false;
  if (call == MessageFilterCall::kChangeWindowMessageFilter) {
    auto change = reinterpret_cast<ChangeFilter>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilter")));
    allowed = change != nullptr &&
              AllowEach([&](UINT message) { return change(message, kFilterAdd) != 0; });
  } else {
    auto change = reinterpret_cast<ChangeFilterEx>(
        reinterpret_cast<void*>(GetProcAddress(user32, "ChangeWindowMessageFilterEx")));
    allowed = change != nullptr && AllowEach([&](UINT message) {
                return change(window, message, kFilterAllow, nullptr) != 0;
              });
  }
  FreeLibrary(user32);
  return allowed;
}

}  // namespace

bool AllowAgentMessages(HWND window, MessageFilterCall* used) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (!GetVersionExW(&version)) {
    return false;
  }
  const MessageFilterCall call = FilterCallForVersion(version);
  if (used != nullptr) {
    *used = call;
  }
  return call == MessageFilterCall::kNone || CallFilter(window, call);
}

}  // namespace kx
