// How an agent opens its connection: the platform's channel on a region of
// the desktop, a stand-in in the unit tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "messaging/listener.h"
#include "messaging/message_endpoint.h"

namespace kx {

class ConnectionPort {
 public:
  virtual ~ConnectionPort() = default;
  // Opens the region named `regionName` and registers `agentName` with the
  // listener, creating the agent window on the calling thread; read
  // Outcome(). Throws std::bad_alloc when no connection object can be made.
  virtual std::unique_ptr<MessageEndpoint> Open(const char16_t* regionName, const char* agentName,
                                                CShareAgentListener* listener) = 0;
  // Who owns a window, for the trace of a name that another agent holds.
  virtual std::string DescribeWindowOwner(uint64_t window) = 0;
};

}  // namespace kx
