// The agents' connections on the desktop: channels on a named region.
#pragma once

#include "agent/connection_port.h"

namespace kx {

class Win32Connections final : public ConnectionPort {
 public:
  std::unique_ptr<MessageEndpoint> Open(const char16_t* regionName, const char* agentName,
                                        CShareAgentListener* listener) override;
  std::string DescribeWindowOwner(uint64_t window) override;
};

}  // namespace kx
