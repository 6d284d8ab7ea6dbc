#include "win32/win32_connections.h"

#include "agent/agent_names.h"
#include "win32/agent_channel.h"
#include "win32/text_convert.h"
#include "win32/window_owner.h"

namespace kx {

std::unique_ptr<MessageEndpoint> Win32Connections::Open(const char* agentName,
                                                        CShareAgentListener* listener) {
  return AgentChannel::Open(Utf8ToWide(kCenterName).c_str(), agentName, listener);
}

std::string Win32Connections::DescribeWindowOwner(uint64_t window) {
  return kx::DescribeWindowOwner(window);
}

}  // namespace kx
