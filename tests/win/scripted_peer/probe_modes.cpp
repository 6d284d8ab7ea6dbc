#include <windows.h>

#include <string>

#include "console_io.h"
#include "peer_modes.h"
#include "win32/message_filter.h"
#include "win32/object_names.h"
#include "win32/scoped_handle.h"
#include "win32/text_convert.h"

namespace kx::peer {

namespace {

const char* CallName(MessageFilterCall call) {
  switch (call) {
    case MessageFilterCall::kNone:
      return "none";
    case MessageFilterCall::kChangeWindowMessageFilter:
      return "ChangeWindowMessageFilter";
    case MessageFilterCall::kChangeWindowMessageFilterEx:
      return "ChangeWindowMessageFilterEx";
  }
  return "?";
}

}  // namespace

// A holder killed meanwhile left the mutex abandoned: it is held all the same.
int HoldMutex(const PeerScript& script) {
  const std::wstring region = Utf8ToWide(script.region);
  const ScopedHandle mutex(
      CreateMutexW(nullptr, FALSE, FormatObjectName(region.c_str(), kMutexSuffix).c_str()));
  const DWORD waited = mutex ? WaitForSingleObject(mutex.Get(), INFINITE) : WAIT_FAILED;
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    PrintLine("hold failed");
    return 1;
  }
  PrintLine("held");
  Sleep(script.holdMilliseconds);
  ReleaseMutex(mutex.Get());
  PrintLine("released");
  return 0;
}

// "filter allowed=<0|1> call=<the call made> version=<major>.<minor>"
int Filter() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  GetVersionExW(&version);
  MessageFilterCall call = MessageFilterCall::kNone;
  const bool allowed = AllowAgentMessages(window, &call);
  PrintLine(std::string("filter allowed=") + (allowed ? "1" : "0") + " call=" + CallName(call) +
            " version=" + std::to_string(version.dwMajorVersion) + "." +
            std::to_string(version.dwMinorVersion));
  DestroyWindow(window);
  return 0;
}

}  // namespace kx::peer
