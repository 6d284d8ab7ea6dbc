#include <windows.h>

#include "console_io.h"
#include "messaging/post_send.h"
#include "peer_lines.h"
#include "peer_modes.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"

namespace kx::peer {

namespace {

// The command of a message queued without being announced.
constexpr int32_t kQueuedCommand = 31;
// How long a flood keeps retrying posts that the platform refuses.
constexpr ULONGLONG kRefusalLimitMilliseconds = 30000;

RegionOffset FindAgent(AgentChannel& channel, const std::string& name) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), name.c_str());
}

}  // namespace

// Queues a message exactly as a sender does before it announces it, and
// then stops, as a sender killed at that moment would: a poster still holds
// the lock then, a requester has given it away.
int QueueUnannounced(const PeerScript& script) {
  auto channel = OpenAndReport(script, nullptr);
  if (!channel->IsOpen()) {
    return 1;
  }
  Packet message;
  message.command = kQueuedCommand;
  message.bytes.assign(static_cast<size_t>(script.queueBytes), 'q');
  LockGuard guard(channel->Lock());
  RegionView& region = channel->Region();
  const RegionOffset addressee = FindAgentNode(region, script.target.c_str());
  const RegionOffset record = ResolveAgentRecord(region, addressee);
  RegionOffset node = 0;
  if (record != 0) {
    node = script.queuePost ? EnqueueMessage(region, PostQueueOf(record), 0, message)
                            : EnqueueMessage(region, DirectQueueOf(record), addressee, message);
  }
  if (!script.queuePost) {
    guard.Unlock();
  }
  PrintLine(test::QueuedLine(node));
  Sleep(kIdleMilliseconds);
  return 0;
}

int SendOne(const PeerScript& script) {
  auto channel = OpenAndReport(script, nullptr);
  if (!channel->IsOpen()) {
    return 1;
  }
  Packet reply;
  const RequestEnd end = RequestToAgent(*channel, script.target.c_str(),
                                        PacketOf(script.command, script.bytes), reply);
  PrintLine(test::SentLine(end, reply));
  return 0;
}

// Posts `count` packets (the command given, one 32-bit value: the sequence
// number); a post the platform refuses has been taken back and is posted
// again.
int PostFlood(const PeerScript& script) {
  auto channel = OpenAndReport(script, nullptr);
  if (!channel->IsOpen()) {
    return 1;
  }
  const RegionOffset addressee = FindAgent(*channel, script.target);
  int64_t refused = 0;
  int32_t posted = 0;
  ULONGLONG refusedSince = 0;
  while (posted < script.count) {
    Packet packet;
    packet.command = script.command;
    packet.WriteInt32(posted);
    if (PostToNode(*channel, addressee, packet) == PostEnd::kQueued) {
      ++posted;
      refusedSince = 0;
      continue;
    }
    ++refused;
    const ULONGLONG now = GetTickCount64();
    refusedSince = refusedSince == 0 ? now : refusedSince;
    if (now - refusedSince > kRefusalLimitMilliseconds) {
      break;
    }
    Sleep(1);
  }
  PrintLine(test::PostedLine(posted, refused, channel->SelfNode()));
  return 0;
}

}  // namespace kx::peer
