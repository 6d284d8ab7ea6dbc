/*
 * Builds trace events for messages and receive failures and writes them to the sink it is given,
 * with a steady clock to time round trips.
 */
#include "messaging/message_trace.h"

#include <chrono>

namespace kx {

void TraceMessage(TraceSink& sink, TraceEventKind kind, MessageKind message, const Packet& packet,
                  std::string_view peer, int64_t micros) noexcept {
  TraceEvent event;
  event.kind = kind;
  event.message = message;
  event.command = packet.command;
  event.bytes = static_cast<int64_t>(packet.bytes.size());
  event.peer = peer;
  event.micros = micros;
  sink.Write(event);
}

int64_t SteadyMicroseconds() noexcept {
  // The clock's epoch is arbitrary, so only the difference between two readings on the same
  // machine means anything.
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void TraceReceiveFailure(TraceSink& sink, std::string_view handler) noexcept {
  TraceEvent event;
  event.kind = TraceEventKind::kFailed;
  event.subject = handler;
  event.failure = TakeFailureNote();
  if (event.failure.reason != TraceReason::kNone) {
    sink.Write(event);
  }
}

}  // namespace kx
