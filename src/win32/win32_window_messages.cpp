// The Win32 side of the message protocol's port: the agent messages posted
// and sent with the platform's calls.
#include <windows.h>

#include "trace/trace_sink.h"
#include "win32/win32_pending_requests.h"
#include "win32/win32_window_system.h"
#include "win32/window_handle.h"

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

// The request goes out with a callback instead of a blocking send, so that
// an answer that comes after the limit still comes back to this thread,
// which then knows the late reply for what it is. A thread that the
// platform counts as hung is not sent to at all.
RequestAnswer Win32WindowSystem::SendAgentRequest(uint64_t window, uint32_t message,
                                                  uint64_t wParam, int64_t lParam,
                                                  uint32_t limitMilliseconds,
                                                  LateAnswerSink& late) {
  const HWND handle = ToWindowHandle(window);
  if (IsHungAppWindow(handle)) {
    return {RequestDelivery::kRefused, 0, ERROR_TIMEOUT};
  }
  PendingRequest pending;
  if (!pending.Send(handle, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam))) {
    return {RequestDelivery::kRefused, 0, static_cast<int64_t>(GetLastError())};
  }
  if (pending.WaitFor(limitMilliseconds)) {
    return {RequestDelivery::kAnswered, pending.Result(), 0};
  }
  pending.LeaveTo(late);
  return {RequestDelivery::kTimedOut, 0, ERROR_TIMEOUT};
}

void Win32WindowSystem::ForgetLateAnswers(const LateAnswerSink& sink) {
  kx::ForgetLateAnswers(sink);
}

}  // namespace kx
