// Where the layers report trace events and failure reasons. Tracing is off
// while no sink is installed: every report is then one load and one branch,
// and nothing else runs.
//
//   if (TraceSink* sink = ActiveTraceSink()) sink->Write(event);
//   NoteFailure(TraceReason::kRegionFull, bytes);  // on a failure path
#pragma once

#include <atomic>
#include <string_view>

#include "trace/trace_event.h"

namespace kx {

class TraceSink {
 public:
  virtual ~TraceSink() = default;
  // Must not throw, wait for the region's lock or touch the region.
  virtual void Write(const TraceEvent& event) noexcept = 0;
  // The agent this process is connected as; empty when none.
  virtual void SetAgentName(std::string_view name) noexcept = 0;
};

namespace trace_detail {
inline std::atomic<TraceSink*> activeSink{nullptr};
void NoteFailureSlow(TraceReason reason, int64_t value, int64_t extra) noexcept;
}  // namespace trace_detail

inline TraceSink* ActiveTraceSink() noexcept {
  return trace_detail::activeSink.load(std::memory_order_relaxed);
}

// Null switches tracing off. The sink must outlive every later report.
void InstallTraceSink(TraceSink* sink) noexcept;

// Notes on the calling thread why the current operation fails. The first
// note after ClearFailureNote wins: it is the failure's origin, and what
// follows it (clean-up, callers that pass the failure on) adds nothing.
inline void NoteFailure(TraceReason reason, int64_t value = 0, int64_t extra = 0) noexcept {
  if (ActiveTraceSink() != nullptr) [[unlikely]] {
    trace_detail::NoteFailureSlow(reason, value, extra);
  }
}

void ClearFailureNote() noexcept;
// The note, leaving the thread without one.
FailureNote TakeFailureNote() noexcept;

}  // namespace kx
