/*
 * Turns a failed call into one trace event; the exception path extracts the words and passes them
 * to the plain path.
 */
#include "agent/call_boundary.h"

#include <exception>

namespace kx {

void TraceCallFailure(TraceSink& sink, CallName call, FailureNote note,
                      std::string_view text) noexcept {
  TraceEvent event;
  event.kind = TraceEventKind::kFailed;
  event.subject = call.function;
  event.peer = call.peer == nullptr ? std::string_view() : std::string_view(call.peer);
  event.failure = note;
  event.text = text;
  sink.Write(event);
}

void TraceCallException(TraceSink& sink, CallName call) noexcept {
  const FailureNote note{TraceReason::kException};
  try {
    // Rethrows the exception being handled to learn its type; with none in flight this would end
    // in std::terminate.
    throw;
  } catch (const std::exception& e) {
    TraceCallFailure(sink, call, note, e.what());
  } catch (...) {
    TraceCallFailure(sink, call, note);
  }
}

}  // namespace kx
