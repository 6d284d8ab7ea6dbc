#include "peer_modes.h"

#include "console_io.h"
#include "line_fields.h"
#include "peer_lines.h"
#include "win32/text_convert.h"

namespace kx::peer {

std::unique_ptr<AgentChannel> OpenAndReport(const PeerScript& script,
                                            CShareAgentListener* listener) {
  auto channel =
      AgentChannel::Open(Utf8ToWide(script.region).c_str(), script.agent.c_str(), listener);
  PrintLine(test::OpenLine(static_cast<int32_t>(channel->Outcome()), channel->SelfNode(),
                           channel->Window()));
  return channel;
}

Packet PacketOf(int32_t command, const std::string& hexBytes) {
  Packet packet;
  const std::string bytes = test::FromHex(hexBytes);
  packet.AssignContent(command, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return packet;
}

}  // namespace kx::peer
