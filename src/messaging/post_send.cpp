#include "messaging/post_send.h"

#include "channel/agent_channel.h"
#include "messaging/agent_messages.h"
#include "messaging/message_trace.h"
#include "channel/window_handle.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "trace/trace_output.h"

namespace kx {

namespace {

struct Addressee {
  RegionOffset node = 0;
  RegionOffset record = 0;
  HWND window = nullptr;
};

// The addressee's record and window, when the node resolves and the record
// has a window. Runs under the lock.
bool FindAddressee(AgentChannel& channel, RegionOffset node, Addressee& addressee) {
  addressee.node = node;
  addressee.record = ResolveAgentRecord(channel.Region(), node);
  if (addressee.record == 0) {
    return false;
  }
  const uint64_t window = RecordWindow(channel.Region(), addressee.record);
  addressee.window = ToWindowHandle(window);
  if (window == 0) {
    NoteFailure(TraceReason::kPeerNoWindow);
  }
  return window != 0;
}

LPARAM SenderWord(const AgentChannel& channel) {
  return static_cast<LPARAM>(channel.SelfNode());
}

// How the window message of a request ended.
enum class RequestDelivery {
  // The window procedure returned; its result is the reply node or 0.
  kAnswered,
  // The platform gave up without waiting: the window is gone or its thread
  // counts as hung. The message never reached the window procedure.
  kRefused,
  // The limit passed. The window procedure may have received the message,
  // and may still take the request and queue a reply.
  kTimedOut,
};

struct RequestAnswer {
  RequestDelivery delivery = RequestDelivery::kRefused;
  LRESULT result = 0;
};

// Sends WM_AGENT_SEND and waits at most kRequestLimitMilliseconds. While it
// waits the thread still handles what is sent to it (SMTO_NORMAL), so
// requests crossing this one complete; a thread the platform counts as hung
// is not waited for at all (SMTO_ABORTIFHUNG).
RequestAnswer SendRequestMessage(HWND window, RegionOffset node, LPARAM sender) {
  DWORD_PTR result = 0;
  const ULONGLONG start = GetTickCount64();
  if (SendMessageTimeoutW(window, WM_AGENT_SEND, static_cast<WPARAM>(static_cast<uint32_t>(node)),
                          sender, SMTO_NORMAL | SMTO_ABORTIFHUNG, kRequestLimitMilliseconds,
                          &result) != 0) {
    return {RequestDelivery::kAnswered, static_cast<LRESULT>(result)};
  }
  // Both failures report ERROR_TIMEOUT; only the time spent tells a refusal
  // from a wait that reached the limit.
  const bool waited = GetTickCount64() - start >= kRequestLimitMilliseconds / 2;
  return {waited ? RequestDelivery::kTimedOut : RequestDelivery::kRefused, 0};
}

// A request answered without a reply node: the window went away before or
// while it was sent, the platform gave up on it, or the peer queued no reply.
void NoteNoReply(HWND window, const RequestAnswer& answer) {
  if (!IsWindow(window)) {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(FromWindowHandle(window)));
  } else if (answer.delivery != RequestDelivery::kAnswered) {
    NoteFailure(TraceReason::kMessageRefused, ERROR_TIMEOUT);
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
void ReleaseUndeliveredRequest(AgentChannel& channel, const Addressee& target, RegionOffset request,
                               const RequestAnswer& answer) {
  RegionView& region = channel.Region();
  const uint64_t window = FromWindowHandle(target.window);
  const bool undelivered =
      answer.delivery == RequestDelivery::kRefused || !channel.Windows().IsWindow(window);
  if (!undelivered || answer.result != 0 ||
      ResolveAgentRecord(region, target.node) != target.record ||
      RecordWindow(region, target.record) != window) {
    return;
  }
  if (CheckMessageOffset(region, request, target.node) &&
      QueueHoldsNode(region, DirectQueueOf(target.record), request)) {
    DequeueMessage(region, request, nullptr);
  }
}

}  // namespace

bool Post(AgentChannel& channel, RegionOffset addressee, const Packet& packet) {
  if (!channel.IsOpen()) {
    NoteFailure(TraceReason::kNotConnected);
    return false;
  }
  LockGuard guard(channel.Lock());
  Addressee target;
  if (!FindAddressee(channel, addressee, target)) {
    return false;
  }
  const RegionOffset head = PostQueueOf(target.record);
  if (EnqueueMessage(channel.Region(), head, 0, packet) == 0) {
    return false;
  }
  // Posted under the lock, so that a refusal takes back exactly this node
  // and notifications reach the addressee in the order of the nodes.
  if (PostMessageW(target.window, WM_AGENT_POST, 0, SenderWord(channel))) {
    if (TraceSink* sink = ActiveTraceSink()) [[unlikely]] {
      TraceMessage(*sink, TraceEventKind::kSent, MessageKind::kPost, packet,
                   AgentNameOf(channel.Region(), addressee));
    }
    return true;
  }
  NoteWindowRefused(FromWindowHandle(target.window));
  DiscardNewestMessage(channel.Region(), head);
  return false;
}

SendResult Send(AgentChannel& channel, RegionOffset addressee, const Packet& request,
                Packet& reply) {
  if (!channel.IsOpen()) {
    NoteFailure(TraceReason::kNotConnected);
    return SendNoAddressee;
  }
  RecursiveSharedLock& lock = channel.Lock();
  LockGuard guard(lock);
  Addressee target;
  if (!FindAddressee(channel, addressee, target)) {
    return SendNoAddressee;
  }
  const RegionOffset node =
      EnqueueMessage(channel.Region(), DirectQueueOf(target.record), addressee, request);
  if (node == 0) {
    return SendNotQueued;
  }
  TraceSink* const sink = ActiveTraceSink();
  int64_t sentAt = 0;
  if (sink != nullptr) [[unlikely]] {
    TraceMessage(*sink, TraceEventKind::kSent, MessageKind::kRequest, request,
                 AgentNameOf(channel.Region(), addressee));
    sentAt = TraceMicroseconds();
  }
  // Every level is given away while waiting: the addressee needs the mutex
  // to answer, and requests to this thread's own window are answered during
  // the wait.
  const int32_t levels = lock.UnlockAll();
  const RequestAnswer answer = SendRequestMessage(target.window, node, SenderWord(channel));
  lock.Relock(levels);
  const auto replyNode = static_cast<RegionOffset>(static_cast<uint32_t>(answer.result));
  if (replyNode == 0) {
    NoteNoReply(target.window, answer);
  }
  if (CheckMessageOffset(channel.Region(), replyNode, channel.SelfNode()) &&
      DequeueMessage(channel.Region(), replyNode, &reply) != 0) {
    if (sink != nullptr) [[unlikely]] {
      TraceMessage(*sink, TraceEventKind::kReceived, MessageKind::kReply, reply,
                   AgentNameOf(channel.Region(), addressee), TraceMicroseconds() - sentAt);
    }
    return SendReplied;
  }
  ReleaseUndeliveredRequest(channel, target, node, answer);
  return SendNoReply;
}

}  // namespace kx
