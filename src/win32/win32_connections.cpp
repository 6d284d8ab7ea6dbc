#include "win32/win32_connections.h"

#include "win32/agent_channel.h"
#include "win32/window_owner.h"

namespace kx {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

std::unique_ptr<MessageEndpoint> Win32Connections::Open(const char16_t* regionName,
                                                        const char* agentName,
                                                        CShareAgentListener* listener) {
  return AgentChannel::Open(reinterpret_cast<const wchar_t*>(regionName), agentName, listener);
}

std::string Win32Connections::DescribeWindowOwner(uint64_t window) {
  return kx::DescribeWindowOwner(window);
}

}  // namespace kx
