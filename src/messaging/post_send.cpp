#include "messaging/post_send.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>

#include "messaging/agent_messages.h"
#include "messaging/message_trace.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"

namespace kx {

namespace {

// The least that taking the lock back after a reply may wait, even when the
// request's limit is spent: the answerer has just given the mutex back, and
// any other holder keeps it for microseconds.
constexpr uint32_t kRelockGraceMilliseconds = 5;

// The part of a limit that is left after what was spent since `start`.
class Deadline {
 public:
  explicit Deadline(uint32_t limitMilliseconds)
      : start_(std::chrono::steady_clock::now()), limit_(limitMilliseconds) {}
  uint32_t Left() const {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now() - start_)
                           .count();
    return spent >= limit_ ? 0 : limit_ - static_cast<uint32_t>(spent);
  }
  // The lock's wait within what is left, at most its own limit.
  uint32_t LockWait(uint32_t least = 0) const {
    return std::min(kLockWaitMilliseconds, std::max(Left(), least));
  }

 private:
  std::chrono::steady_clock::time_point start_;
  uint32_t limit_;
};

// The addressee as resolved under the lock: its node (0 when no agent has
// the name looked up), record and window, and its name when the caller
// named it.
struct Addressee {
  RegionOffset node = 0;
  RegionOffset record = 0;
  uint64_t window = 0;
  std::string_view name;
};

// The addressee's record and window, when the node resolves and the record
// has a window. Runs under the lock.
bool ResolveAddressee(const RegionView& region, RegionOffset node, Addressee& addressee) {
  addressee.node = node;
  addressee.record = ResolveAgentRecord(region, node);
  if (addressee.record == 0) {
    return false;
  }
  addressee.window = RecordWindow(region, addressee.record);
  if (addressee.window == 0) {
    NoteFailure(TraceReason::kPeerNoWindow);
  }
  return addressee.window != 0;
}

bool FindAddressee(const RegionView& region, const char* name, Addressee& addressee) {
  const RegionOffset node = FindAgentNode(region, name);
  if (node == 0) {
    NoteFailure(TraceReason::kPeerNotRegistered);
    return false;
  }
  addressee.name = name;
  return ResolveAddressee(region, node, addressee);
}

// How a caller names the addressee: by its name, looked up under the lock,
// or by its registry node.
struct Address {
  const char* name = nullptr;
  RegionOffset node = 0;
};

// Resolves the address under the lock into `addressee`; otherwise the end,
// of a post or a request, that tells why it could not be.
template <typename End>
std::optional<End> Resolve(const RegionView& region, const Address& address, Addressee& addressee) {
  const bool resolved = address.name == nullptr ? ResolveAddressee(region, address.node, addressee)
                                                : FindAddressee(region, address.name, addressee);
  if (resolved) {
    return std::nullopt;
  }
  return address.name != nullptr && addressee.node == 0 ? End::kNotRegistered : End::kNoWindow;
}

// The name for the trace: the one looked up, or for an addressee given by
// its node the name that node holds. Runs under the lock.
std::string_view TraceName(const RegionView& region, const Addressee& addressee) {
  return addressee.name.empty() ? AgentNameOf(region, addressee.node) : addressee.name;
}

bool OpenOrNoted(const MessageEndpoint& endpoint) {
  if (!endpoint.IsOpen()) {
    NoteFailure(TraceReason::kNotConnected);
  }
  return endpoint.IsOpen();
}

// Queues and notifies under the caller's hold of the lock: a refusal takes
// back exactly this node, and notifications reach the addressee in the
// order of the nodes.
bool PostResolved(MessageEndpoint& endpoint, const Addressee& target, const Packet& packet) {
  RegionView& region = endpoint.Region();
  const RegionOffset head = PostQueueOf(target.record);
  if (EnqueueMessage(region, head, 0, packet) == 0) {
    return false;
  }
  if (!endpoint.Windows().PostAgentMessage(target.window, WM_AGENT_POST, 0, endpoint.SelfNode())) {
    DiscardNewestMessage(region, head);
    return false;
  }
  if (TraceSink* sink = ActiveTraceSink()) [[unlikely]] {
    TraceMessage(*sink, TraceEventKind::kSent, MessageKind::kPost, packet,
                 TraceName(region, target));
  }
  return true;
}

// Why a request whose reply was not taken ended so: the window went away
// before or while it was sent, the platform gave up on it, or the peer
// queued no reply.
RequestEnd UnrepliedEnd(MessageEndpoint& endpoint, uint64_t window, const RequestAnswer& answer) {
  if (!endpoint.Windows().IsWindow(window)) {
    return RequestEnd::kWindowGone;
  }
  return answer.delivery == RequestDelivery::kAnswered ? RequestEnd::kNoReply
                                                       : RequestEnd::kUnanswered;
}

void NoteNoReply(RequestEnd end, uint64_t window, const RequestAnswer& answer) {
  if (end == RequestEnd::kWindowGone) {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(window));
  } else if (end == RequestEnd::kUnanswered) {
    NoteFailure(TraceReason::kMessageRefused, answer.error);
  } else {
    NoteFailure(TraceReason::kNoReply, 0);
  }
}

// A request that nobody will ever take is released now instead of waiting
// for the addressee to unregister. That is so when the window is gone while
// the record still names it (the name has not been taken over, so a node at
// this offset with the addressee's check in its direct queue can only be a
// request to the dead window), and when the platform refused the message
// without delivering it (the addressee's thread takes a request only when
// its message arrives). After a time-out the addressee may have the message
// and take the node at any moment, or have taken it already and the offset
// hold another sender's request since: the node stays. Runs under the lock.
void ReleaseUndeliveredRequest(MessageEndpoint& endpoint, const Addressee& target,
                               RegionOffset request, const RequestAnswer& answer, RequestEnd end) {
  RegionView& region = endpoint.Region();
  const bool undelivered =
      answer.delivery == RequestDelivery::kRefused || end == RequestEnd::kWindowGone;
  if (!undelivered || answer.result != 0 ||
      ResolveAgentRecord(region, target.node) != target.record ||
      RecordWindow(region, target.record) != target.window) {
    return;
  }
  if (CheckMessageOffset(region, request, target.node) &&
      QueueHoldsNode(region, DirectQueueOf(target.record), request) &&
      DequeueMessage(region, request, nullptr) == 0) {
    NoteFailure(TraceReason::kQueueRefused, request);
  }
}

// Queues the request under the caller's hold of the lock, gives every level
// away while it waits (the addressee needs the mutex to answer, and
// requests to this thread's own window are answered during the wait), and
// takes the reply under the levels taken back. When they cannot be taken
// back within the limit, the caller's hold is lost and nothing more is read.
RequestEnd SendResolved(MessageEndpoint& endpoint, LockGuard& hold, const Addressee& target,
                        const Packet& request, Packet& reply, const Deadline& deadline) {
  RegionView& region = endpoint.Region();
  const RegionOffset node =
      EnqueueMessage(region, DirectQueueOf(target.record), target.node, request);
  if (node == 0) {
    return RequestEnd::kNotQueued;
  }
  TraceSink* const sink = ActiveTraceSink();
  int64_t sentAt = 0;
  if (sink != nullptr) [[unlikely]] {
    TraceMessage(*sink, TraceEventKind::kSent, MessageKind::kRequest, request,
                 TraceName(region, target));
    sentAt = SteadyMicroseconds();
  }
  RecursiveSharedLock& lock = endpoint.Lock();
  const int32_t levels = lock.UnlockAll();
  const RequestAnswer answer =
      endpoint.Windows().SendAgentRequest(target.window, WM_AGENT_SEND, static_cast<uint32_t>(node),
                                          endpoint.SelfNode(), deadline.Left(), endpoint);
  if (!lock.Relock(levels, deadline.LockWait(kRelockGraceMilliseconds))) {
    hold.Lost();
    return RequestEnd::kReplyNotTaken;
  }
  const auto replyNode = static_cast<RegionOffset>(static_cast<uint32_t>(answer.result));
  // No reply node is noted as such; a node that fails the checks is noted
  // by them.
  if (replyNode != 0 && CheckMessageOffset(region, replyNode, endpoint.SelfNode()) &&
      DequeueMessage(region, replyNode, &reply) != 0) {
    if (sink != nullptr) [[unlikely]] {
      TraceMessage(*sink, TraceEventKind::kReceived, MessageKind::kReply, reply,
                   TraceName(region, target), SteadyMicroseconds() - sentAt);
    }
    return RequestEnd::kReplied;
  }
  const RequestEnd end = UnrepliedEnd(endpoint, target.window, answer);
  if (replyNode == 0) {
    NoteNoReply(end, target.window, answer);
  }
  ReleaseUndeliveredRequest(endpoint, target, node, answer, end);
  return end;
}

PostEnd Post(MessageEndpoint& endpoint, const Address& address, const Packet& packet) {
  if (!OpenOrNoted(endpoint)) {
    return PostEnd::kNotConnected;
  }
  LockGuard guard(endpoint.Lock());
  if (!guard.Held()) {
    return PostEnd::kRegionBusy;
  }
  Addressee target;
  if (const auto unresolved = Resolve<PostEnd>(endpoint.Region(), address, target)) {
    return *unresolved;
  }
  if (PostResolved(endpoint, target, packet)) {
    return PostEnd::kQueued;
  }
  return endpoint.Windows().IsWindow(target.window) ? PostEnd::kNotQueued : PostEnd::kWindowGone;
}

RequestEnd Request(MessageEndpoint& endpoint, const Address& address, const Packet& request,
                   Packet& reply, uint32_t limitMilliseconds) {
  if (!OpenOrNoted(endpoint)) {
    return RequestEnd::kNotConnected;
  }
  const Deadline deadline(limitMilliseconds);
  LockGuard guard(endpoint.Lock(), deadline.LockWait());
  if (!guard.Held()) {
    return RequestEnd::kRegionBusy;
  }
  Addressee target;
  if (const auto unresolved = Resolve<RequestEnd>(endpoint.Region(), address, target)) {
    return *unresolved;
  }
  return SendResolved(endpoint, guard, target, request, reply, deadline);
}

}  // namespace

PostEnd PostToAgent(MessageEndpoint& endpoint, const char* name, const Packet& packet) {
  return Post(endpoint, {name, 0}, packet);
}

PostEnd PostToNode(MessageEndpoint& endpoint, RegionOffset addressee, const Packet& packet) {
  return Post(endpoint, {nullptr, addressee}, packet);
}

RequestEnd RequestToAgent(MessageEndpoint& endpoint, const char* name, const Packet& request,
                          Packet& reply, uint32_t limitMilliseconds) {
  return Request(endpoint, {name, 0}, request, reply, limitMilliseconds);
}

RequestEnd RequestToNode(MessageEndpoint& endpoint, RegionOffset addressee, const Packet& request,
                         Packet& reply, uint32_t limitMilliseconds) {
  return Request(endpoint, {nullptr, addressee}, request, reply, limitMilliseconds);
}

}  // namespace kx
