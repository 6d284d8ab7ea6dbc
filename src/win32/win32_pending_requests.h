// The requests of this process whose answers come back through the
// platform's send callback. The callback runs on the sending thread when it
// next looks at its messages: the request waiting there learns its answer,
// and the answer to one whose wait already reached its limit goes to the
// sink that was left for it, so that a late reply is told apart from
// everything else in the region and released.
#pragma once

#include <windows.h>

#include <cstdint>

#include "messaging/message_window_port.h"

namespace kx {

// One request being waited for on the calling thread; requests answered
// during the wait (a crossing request whose listener sends one of its own)
// nest inside it.
class PendingRequest {
 public:
  PendingRequest();
  ~PendingRequest();
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  // Sends the message with the callback that answers this request; false
  // when the platform refused it.
  [[nodiscard]] bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Delivers what is sent to this thread until the answer is in, at most
  // `limitMilliseconds`; whether it came.
  [[nodiscard]] bool WaitFor(uint32_t limitMilliseconds);
  int64_t Result() const { return result_; }
  // The wait is over without an answer: the answer, when it comes, goes to
  // `sink` unless ForgetLateAnswers(sink) runs first.
  void LeaveTo(LateAnswerSink& sink);

 private:
  static void CALLBACK Answered(HWND window, UINT message, ULONG_PTR id, LRESULT result);

  uint64_t id_;
  bool answered_ = false;
  int64_t result_ = 0;
  PendingRequest* outer_;
};

// No late answer reaches `sink` once this has returned.
void ForgetLateAnswers(const LateAnswerSink& sink);

}  // namespace kx
