/*
 * Opens a connection through the port and hands it to the caller only on success, tracing the
 * outcome either way; closing traces first, then destroys it.
 */
#include "agent/agent_opening.h"

#include <string>

#include "agent/connect_trace.h"
#include "trace/trace_sink.h"

namespace kx {

ConnectResult OpenAgent(ConnectionPort& connections, const char16_t* regionName,
                        std::string_view agentName, CShareAgentListener* listener,
                        std::unique_ptr<MessageEndpoint>& out) {
  if (ActiveTraceSink() != nullptr) {
    ClearFailureNote();
  }
  // The port takes a C string, and a string_view need not be null-terminated.
  const std::string name(agentName);
  std::unique_ptr<MessageEndpoint> connection =
      connections.Open(regionName, name.c_str(), listener);
  const ConnectResult result = connection->Outcome();
  TraceConnect(name, result, connections);
  // On any other result `out` keeps what it held, and the new connection is destroyed on return.
  if (result == ConnectResult::kConnected) {
    out = std::move(connection);
  }
  return result;
}

void CloseAgent(std::string_view agentName, std::unique_ptr<MessageEndpoint>& connection) {
  TraceDisconnect(agentName);
  connection.reset();
}

}  // namespace kx
