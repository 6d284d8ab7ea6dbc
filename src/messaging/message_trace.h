// The trace events of the message path. Callers test ActiveTraceSink()
// first, so that with the trace off a message costs one branch; the names
// handed in are read from the region under the lock the caller holds.
#pragma once

#include <cstdint>
#include <string_view>

#include "packet/packet.h"
#include "trace/trace_sink.h"

namespace kx {

// Kind, command, byte count and the other agent; never the payload.
void TraceMessage(TraceSink& sink, TraceEventKind kind, MessageKind message, const Packet& packet,
                  std::string_view peer, int64_t micros = -1) noexcept;

// Microseconds of a steady clock, for a request's round trip.
int64_t SteadyMicroseconds() noexcept;

// A receiving handler that failed, with the reason its checks noted; nothing
// when none was noted (a post notification for a queue already emptied).
void TraceReceiveFailure(TraceSink& sink, std::string_view handler) noexcept;

}  // namespace kx
