#include "console_quit.h"

#include <windows.h>

namespace kx {

namespace {

DWORD windowThread = 0;
HANDLE channelClosed = nullptr;

// How long the handler lets the window thread take to close the channel;
// Windows ends the process a few seconds after a console closes anyway.
constexpr DWORD kCloseWaitMilliseconds = 4000;

BOOL WINAPI OnConsoleControl(DWORD) {
  PostThreadMessageW(windowThread, WM_QUIT, 0, 0);
  WaitForSingleObject(channelClosed, kCloseWaitMilliseconds);
  return TRUE;
}

}  // namespace

void QuitOnConsoleClose() {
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
