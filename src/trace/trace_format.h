// The text of a trace line, built from the event and the stamp the platform
// supplies. Names come from the shared region, which any process may have
// written: every byte that is not printable, and the space, is escaped, so
// that a line stays one line and its fields stay apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "trace/trace_event.h"

namespace kx {

struct TraceStamp {
  uint16_t year = 0;
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
  uint32_t processId = 0;
  uint32_t threadId = 0;
};

// "2026-12-23 20:41:07.123 pid=1234 tid=5678 agent=<name or -> <event>",
// without a line end.
std::string FormatTraceLine(const TraceStamp& stamp, std::string_view agent,
                            const TraceEvent& event);

// The failure reason in words, such as "region full (asked 1048600 bytes)".
std::string DescribeFailure(const FailureNote& note, std::string_view text = {});

// A name with every byte outside 0x21..0x7E, and the backslash, as \xNN.
std::string EscapeTraceName(std::string_view name);
// Free text (a message, a path) with its control bytes as \xNN.
std::string EscapeTraceText(std::string_view text);

}  // namespace kx
