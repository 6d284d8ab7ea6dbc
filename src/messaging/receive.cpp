#include "messaging/receive.h"

#include <string>

#include "messaging/message_endpoint.h"
#include "messaging/message_trace.h"
#include "packet/spare_packet.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"

namespace kx {

namespace {

// The low 32 bits of a window-message word, as the offset they carry.
RegionOffset LowOffset(int64_t word) {
  return static_cast<RegionOffset>(static_cast<uint32_t>(static_cast<uint64_t>(word)));
}

// The received message's event, written while the handler still holds the
// lock under which the sender's name is read; a wake names no sender. True,
// so that it closes the chain of tests of a take that succeeded.
bool TraceTaken(MessageEndpoint& endpoint, MessageKind kind, const Packet& packet, int64_t sender) {
  if (TraceSink* sink = ActiveTraceSink()) [[unlikely]] {
    TraceMessage(
        *sink, TraceEventKind::kReceived, kind, packet,
        kind == MessageKind::kWake ? std::string_view() : AgentNameOf(endpoint.Region(), sender));
  }
  return true;
}

// A post or request taken: under the same hold, the listener reads what it
// wants of the sender, and the trace writes the event.
bool TakenFromSender(MessageEndpoint& endpoint, MessageKind kind, const Packet& packet,
                     int64_t sender) {
  if (CShareAgentListener* listener = endpoint.Listener()) {
    listener->OnTaken(endpoint.Region(), sender);
  }
  return TraceTaken(endpoint, kind, packet, sender);
}

// The failure of a handler, with the reason its checks noted.
void TraceFailedHandler(std::string_view handler) {
  if (TraceSink* sink = ActiveTraceSink()) [[unlikely]] {
    TraceReceiveFailure(*sink, handler);
  }
}

// Takes a direct-queue node addressed with `check` into `packet`; false when
// the offset fails the test or the node cannot be copied.
bool TakeDirectNode(MessageEndpoint& endpoint, RegionOffset node, int32_t check, Packet& packet,
                    int64_t sender) {
  LockGuard guard(endpoint.Lock());
  return guard.Held() && CheckMessageOffset(endpoint.Region(), node, check) &&
         DequeueMessage(endpoint.Region(), node, &packet) != 0 &&
         TakenFromSender(endpoint, MessageKind::kRequest, packet, sender);
}

// A wake carries the check value 0, as every post does, so the check alone
// would let a stray WM_AGENT_WAKE take a post, or another agent's wake, from
// another queue: the node must also be linked in this agent's own direct
// queue, where every wake addressed to it is queued.
bool TakeOwnWakeNode(MessageEndpoint& endpoint, RegionOffset node, Packet& packet) {
  LockGuard guard(endpoint.Lock());
  if (!guard.Held()) {
    return false;
  }
  RegionView& region = endpoint.Region();
  const RegionOffset record = ResolveAgentRecord(region, endpoint.SelfNode());
  return record != 0 && CheckMessageOffset(region, node, 0) &&
         QueueHoldsNode(region, DirectQueueOf(record), node) &&
         DequeueMessage(region, node, &packet) != 0 &&
         TraceTaken(endpoint, MessageKind::kWake, packet, 0);
}

bool TakeOldestPost(MessageEndpoint& endpoint, Packet& packet, int64_t sender) {
  LockGuard guard(endpoint.Lock());
  if (!guard.Held()) {
    return false;
  }
  RegionView& region = endpoint.Region();
  const RegionOffset record = ResolveAgentRecord(region, endpoint.SelfNode());
  if (record == 0) {
    return false;
  }
  const RegionOffset oldest = OldestMessage(region, PostQueueOf(record));
  return oldest != 0 && DequeueMessage(region, oldest, &packet) != 0 &&
         TakenFromSender(endpoint, MessageKind::kPost, packet, sender);
}

RegionOffset QueueReply(MessageEndpoint& endpoint, int64_t sender, const Packet& reply) {
  LockGuard guard(endpoint.Lock());
  if (!guard.Held()) {
    return 0;
  }
  RegionView& region = endpoint.Region();
  const RegionOffset senderNode = LowOffset(sender);
  const RegionOffset record = ResolveAgentRecord(region, senderNode);
  if (record == 0) {
    return 0;
  }
  const RegionOffset queued = EnqueueMessage(region, DirectQueueOf(record), senderNode, reply);
  if (queued != 0) {
    if (TraceSink* sink = ActiveTraceSink()) [[unlikely]] {
      TraceMessage(*sink, TraceEventKind::kSent, MessageKind::kReply, reply,
                   AgentNameOf(region, senderNode));
    }
  }
  return queued;
}

// The text of the wake packet: command 0 and a complete wide text first.
bool WakeText(const Packet& packet, std::wstring& text) {
  DecodedCell cell;
  if (packet.command != 0 ||
      !DecodeValueCell(reinterpret_cast<const uint8_t*>(packet.bytes.data()), 0,
                       packet.bytes.size(), cell) ||
      cell.tag != ValueTag::kWideText) {
    return false;
  }
  // The cell's units are unaligned inside the packet; the listener gets an
  // aligned, terminated copy.
  const std::u16string units = CopyWideUnits(cell.text, cell.textLength);
  text.assign(units.begin(), units.end());
  return true;
}

}  // namespace

void ReceivePost(MessageEndpoint& endpoint, int64_t sender) noexcept {
  try {
    if (endpoint.SelfNode() == 0) {
      return;
    }
    BorrowedPacket incoming(endpoint.SpareIncoming());
    Packet& packet = incoming.Get();
    if (!TakeOldestPost(endpoint, packet, sender)) {
      TraceFailedHandler("receive-post");
      return;
    }
    if (endpoint.Listener() != nullptr) {
      endpoint.Listener()->TakeMessage(packet, sender, nullptr);
    }
  } catch (...) {
  }
}

RegionOffset AnswerRequest(MessageEndpoint& endpoint, int64_t sender,
                           RegionOffset request) noexcept {
  try {
    // Without a node of its own the agent has no requests: a check of 0
    // would take a wake node for one.
    if (endpoint.SelfNode() == 0) {
      return 0;
    }
    BorrowedPacket incoming(endpoint.SpareIncoming());
    Packet& packet = incoming.Get();
    if (!TakeDirectNode(endpoint, request, endpoint.SelfNode(), packet, sender)) {
      TraceFailedHandler("receive-request");
      return 0;
    }
    BorrowedPacket reply(endpoint.SpareReply());
    if (endpoint.Listener() != nullptr) {
      endpoint.Listener()->TakeMessage(packet, sender, &reply.Get());
    }
    const RegionOffset queued = QueueReply(endpoint, sender, reply.Get());
    if (queued == 0) {
      TraceFailedHandler("send-reply");
    }
    return queued;
  } catch (...) {
    return 0;
  }
}

void ReceiveWake(MessageEndpoint& endpoint, RegionOffset wakeNode) noexcept {
  try {
    Packet packet;
    if (!TakeOwnWakeNode(endpoint, wakeNode, packet)) {
      TraceFailedHandler("receive-wake");
      return;
    }
    std::wstring text;
    if (WakeText(packet, text) && endpoint.Listener() != nullptr) {
      endpoint.Listener()->OnWake(text.c_str());
    }
  } catch (...) {
  }
}

}  // namespace kx
