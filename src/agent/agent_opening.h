// Opening and closing an agent under any name on any region, with the trace
// lines of both: the one way in and out for the game's agent and for every
// agent of kxlink.dll.
#pragma once

#include <memory>
#include <string_view>

#include "agent/connection_port.h"
#include "messaging/listener.h"
#include "messaging/message_endpoint.h"
#include "region/connect_result.h"

namespace kx {

// Opens `agentName` on `regionName` through the port with the calling
// thread's failure note cleared first, and writes the connect line; `out`
// takes the connection on kConnected only. Throws std::bad_alloc, tracing
// nothing, when no connection object can be made.
[[nodiscard]] ConnectResult OpenAgent(ConnectionPort& connections, const char16_t* regionName,
                                      std::string_view agentName, CShareAgentListener* listener,
                                      std::unique_ptr<MessageEndpoint>& out);

// Writes the disconnect line of `agentName` and closes its connection.
void CloseAgent(std::string_view agentName, std::unique_ptr<MessageEndpoint>& connection);

}  // namespace kx
