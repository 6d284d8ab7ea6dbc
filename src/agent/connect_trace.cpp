/*
 * Writes the connect and disconnect events to the active sink, and does nothing without one.
 */
#include "agent/connect_trace.h"

#include <string>

#include "trace/trace_sink.h"

namespace kx {

void TraceConnect(std::string_view name, ConnectResult result, ConnectionPort& connections) {
  TraceSink* sink = ActiveTraceSink();
  if (sink == nullptr) {
    return;
  }
  TraceEvent event;
  event.kind = TraceEventKind::kConnect;
  event.subject = name;
  event.count = static_cast<int64_t>(result);
  // Taken on success too, so the note does not stay behind for a later call.
  event.failure = TakeFailureNote();
  // Declared outside the branch so that the text event.text refers to still exists at Write.
  std::string holder;
  // The note's value is used as a window only when its reason is also kNameHeld.
  if (result == ConnectResult::kNameHeld && event.failure.reason == TraceReason::kNameHeld) {
    holder = connections.DescribeWindowOwner(static_cast<uint64_t>(event.failure.value));
    event.text = holder;
  }
  sink->Write(event);
}

void TraceDisconnect(std::string_view name) {
  if (TraceSink* sink = ActiveTraceSink()) {
    TraceEvent event;
    event.kind = TraceEventKind::kDisconnect;
    event.subject = name;
    sink->Write(event);
  }
}

}  // namespace kx
