/*
 * Opens each channel under the one center name, so that agents connected through here meet in the
 * same region.
 */
#include "channel/win32_connections.h"

#include "channel/agent_channel.h"
#include "region/agent_names.h"
#include "text/text_convert.h"
#include "trace/window_owner.h"

namespace kx {

std::unique_ptr<MessageEndpoint> Win32Connections::Open(const char* agentName,
                                                        CShareAgentListener* listener) {
  return AgentChannel::Open(Utf8ToWide(kCenterName).c_str(), agentName, listener);
}

std::string Win32Connections::DescribeWindowOwner(uint64_t window) {
  // The qualifier selects the free function; unqualified, the name would find this method.
  return kx::DescribeWindowOwner(window);
}

}  // namespace kx
