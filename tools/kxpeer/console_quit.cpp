#include "console_quit.h"

#include <windows.h>

namespace kx {

namespace {

DWORD windowThread = 0;
HANDLE channelClosed = nullptr;

// How long the handler lets the window thread take to close the channel;
// Windows ends the process a few seconds after a console closes anyway.
constexpr DWORD kCloseWaitMilliseconds = 4000;

// A window thread that does not get to its message loop in time (a request
// whose addressee never answers) is left to the default handler, which ends
// the process; the next registration of the name reclaims the record.
BOOL WINAPI OnConsoleControl(DWORD) {
  PostThreadMessageW(windowThread, WM_QUIT, 0, 0);
  return WaitForSingleObject(channelClosed, kCloseWaitMilliseconds) == WAIT_OBJECT_0;
}

}  // namespace

void QuitOnConsoleClose() {
  // The handler's quit needs the thread's message queue, which the first
  // message call creates.
  MSG msg{};
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  windowThread = GetCurrentThreadId();
  channelClosed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void ConsoleQuitDone() {
  if (channelClosed != nullptr) {
    SetEvent(channelClosed);
  }
}

}  // namespace kx
