// The trace's output, chosen once per process from KXAGENT_TRACE: unset or
// empty, nothing is traced; "debug", lines go to OutputDebugStringW; any
// other value names a file that lines are appended to, shared with the other
// processes that trace into it. A file that cannot be opened is reported
// once, through OutputDebugStringW, and nothing is traced.
#pragma once

#include <cstdint>

#include "trace/trace_sink.h"

namespace kx {

// Reads the variable and installs the sink on the first call; later calls
// only return what the first chose. Null: tracing is off.
TraceSink* ConfigureTraceOnce() noexcept;

// Microseconds of a steady clock, for a request's round trip.
int64_t TraceMicroseconds() noexcept;

}  // namespace kx
