/*
 * Turns a failed export call into one trace event and writes it to the sink. Both entry points go
 * through WriteFailure; the exception one adds the message when the exception derives from
 * std::exception.
 */
#include <exception>
#include <string>

#include "kxagent/boundary.h"

namespace kx {

namespace {

void WriteFailure(TraceSink& sink, ExportName call, FailureNote note, std::string_view text) {
  TraceEvent event;
  event.kind = TraceEventKind::kFailed;
  event.subject = call.name;
  event.peer = call.peer == nullptr ? std::string_view() : std::string_view(call.peer);
  event.failure = note;
  event.text = text;
  sink.Write(event);
}

}  // namespace

void TraceExportFailure(TraceSink& sink, ExportName call, FailureNote note) noexcept {
  WriteFailure(sink, call, note, {});
}

// Called from inside a catch block: the exception in flight gives the text.
void TraceExportException(TraceSink& sink, ExportName call) noexcept {
  const FailureNote note{TraceReason::kException};
  try {
    // Rethrows the exception being handled so that its type can be told apart; with none in
    // flight, this would call std::terminate.
    throw;
  } catch (const std::exception& e) {
    WriteFailure(sink, call, note, e.what());
  } catch (...) {
    WriteFailure(sink, call, note, {});
  }
}

}  // namespace kx
