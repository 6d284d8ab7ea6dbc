// The Win32 side of the message protocol's port: the agent messages posted
// and sent with the platform's calls.
#include <windows.h>

#include "channel/win32_window_system.h"
#include "channel/window_handle.h"
#include "trace/core/trace_sink.h"

namespace kx {

namespace {

// Why a window message did not reach the window: it is gone, or the
// platform refused it.
void NoteWindowRefused(HWND window) {
  const DWORD error = GetLastError();
  if (::IsWindow(window)) {
    NoteFailure(TraceReason::kMessageRefused, error);
  } else {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(FromWindowHandle(window)));
  }
}

}  // namespace

bool Win32WindowSystem::PostAgentMessage(uint64_t window, uint32_t message, uint64_t wParam,
                                         int64_t lParam) {
  const HWND handle = ToWindowHandle(window);
  if (PostMessageW(handle, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
    return true;
  }
  NoteWindowRefused(handle);
  return false;
}

// SMTO_NORMAL lets the waiting thread handle what is sent to it;
// SMTO_ABORTIFHUNG does not wait for a thread the platform counts as hung.
RequestAnswer Win32WindowSystem::SendAgentRequest(uint64_t window, uint32_t message,
                                                  uint64_t wParam, int64_t lParam,
                                                  uint32_t limitMilliseconds) {
  DWORD_PTR result = 0;
  const ULONGLONG start = GetTickCount64();
  if (SendMessageTimeoutW(ToWindowHandle(window), message, static_cast<WPARAM>(wParam),
                          static_cast<LPARAM>(lParam), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                          limitMilliseconds, &result) != 0) {
    return {RequestDelivery::kAnswered, static_cast<int64_t>(result), 0};
  }
  const auto error = static_cast<int64_t>(GetLastError());
  // Both failures report ERROR_TIMEOUT; only the time spent tells a refusal
  // from a wait that reached the limit.
  const bool waited = GetTickCount64() - start >= limitMilliseconds / 2;
  return {waited ? RequestDelivery::kTimedOut : RequestDelivery::kRefused, 0, error};
}

}  // namespace kx
