// The trace lines of a connection's start and end, shared by every program
// that connects under an agent name (the library's agent, the tools).
#pragma once

#include <string_view>

#include "agent/connection_port.h"
#include "region/connect_result.h"

namespace kx {

// The connect line: the name and the result, for a held name who holds it
// (as `connections` describes the holder's window), for a failure the reason
// noted on the calling thread (which it takes).
void TraceConnect(std::string_view name, ConnectResult result, ConnectionPort& connections);

// The disconnect line of a connection that had succeeded.
void TraceDisconnect(std::string_view name);

}  // namespace kx
