// What the message protocol needs of the window system beyond what the
// registry needs: a one-way notification queued to a window's thread, and a
// synchronous call that returns the window procedure's result. The channel
// implements it with real windows, the unit tests and the simulation with
// windows of their own.
#pragma once

#include <cstdint>

#include "region/window_system_port.h"

namespace kx {

// How the window message of a request ended.
enum class RequestDelivery {
  // The window procedure returned; its result is the reply node or 0.
  kAnswered,
  // The platform gave up without waiting: the window is gone or its thread
  // counts as hung. The message never reached the window procedure.
  kRefused,
  // The limit passed. The window procedure may have received the message,
  // and may still take the request and queue a reply.
  kTimedOut,
};

struct RequestAnswer {
  RequestDelivery delivery = RequestDelivery::kRefused;
  // The window procedure's result; 0 unless answered.
  int64_t result = 0;
  // The platform's error code of a request not answered.
  int64_t error = 0;
};

// Told of the answer to a request whose wait reached its limit, when it
// comes at last; on the thread that sent the request.
class LateAnswerSink {
 public:
  virtual void LateAnswer(int64_t result) = 0;

 protected:
  ~LateAnswerSink() = default;
};

class MessageWindowPort : public WindowSystemPort {
 public:
  // Queues the message to the window's thread without waiting; false when
  // refused (the window is gone, or its thread's queue is full).
  [[nodiscard]] virtual bool PostAgentMessage(uint64_t window, uint32_t message, uint64_t wParam,
                                              int64_t lParam) = 0;
  // Sends the message and waits for the window procedure's result, at most
  // `limitMilliseconds` and not at all for a thread that counts as hung.
  // While it waits, the calling thread handles what is sent to it, so that
  // requests crossing this one complete. After a wait that reached the
  // limit, the result that the window procedure returns later goes to
  // `late`, unless ForgetLateAnswers ran first.
  [[nodiscard]] virtual RequestAnswer SendAgentRequest(uint64_t window, uint32_t message,
                                                       uint64_t wParam, int64_t lParam,
                                                       uint32_t limitMilliseconds,
                                                       LateAnswerSink& late) = 0;
  // No late answer reaches `sink` once this has returned; one that is being
  // handed to it is waited for.
  virtual void ForgetLateAnswers(const LateAnswerSink& sink) = 0;
};

}  // namespace kx
