/*
 * Holds the pending failure note in thread-local storage, so noting, clearing and taking need no
 * lock; only the sink pointer is shared between threads.
 */
#include "trace/trace_sink.h"

namespace kx {

namespace {

thread_local FailureNote threadNote;

}  // namespace

void InstallTraceSink(TraceSink* sink) noexcept {
  trace_detail::activeSink.store(sink, std::memory_order_release);
}

void trace_detail::NoteFailureSlow(TraceReason reason, int64_t value, int64_t extra) noexcept {
  // An earlier note stays until cleared or taken, so one left from a previous operation would hide
  // this reason.
  if (threadNote.reason == TraceReason::kNone) {
    threadNote = FailureNote{reason, value, extra};
  }
}

void ClearFailureNote() noexcept {
  threadNote = FailureNote{};
}

FailureNote TakeFailureNote() noexcept {
  const FailureNote note = threadNote;
  threadNote = FailureNote{};
  return note;
}

}  // namespace kx
