#include "channel/post_send.h"

#include "channel/agent_channel.h"
#include "channel/agent_messages.h"
#include "channel/message_trace.h"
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

// A request answered with 0: the window went away before or while it was
// sent, or the peer queued no reply.
void NoteNoReply(HWND window) {
  if (IsWindow(window)) {
    NoteFailure(TraceReason::kNoReply, 0);
  } else {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(FromWindowHandle(window)));
  }
}

// A request whose window is gone reaches nobody: the window's thread ended
// before it took the node, or took it and ended. While the record still
// names that same dead window the name has not been taken over, so a node
// at this offset with the addressee's check in its direct queue can only be
// a request to the dead window, which nobody will ever take; it is released
// now instead of waiting for the next registration of the name. Runs under
// the lock.
void ReleaseRequestToDeadWindow(AgentChannel& channel, const Addressee& target,
                                RegionOffset request) {
  RegionView& region = channel.Region();
  const uint64_t window = FromWindowHandle(target.window);
  if (channel.Windows().IsWindow(window) ||
      ResolveAgentRecord(region, target.node) != target.record ||
      RecordWindow(region, target.record) != window) {
    return;
  }
  if (CheckMessageOffset(region, request, target.node) &&
      QueueHoldsNode(region, DirectQueueOf(target.record), request)) {
    // Released when it still can be; a node that cannot stays for the purge.
    (void)DequeueMessage(region, request, nullptr);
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
  const LRESULT result =
      SendMessageW(target.window, WM_AGENT_SEND, static_cast<WPARAM>(static_cast<uint32_t>(node)),
                   SenderWord(channel));
  lock.Relock(levels);
  const auto replyNode = static_cast<RegionOffset>(static_cast<uint32_t>(result));
  if (replyNode == 0) {
    NoteNoReply(target.window);
  }
  if (CheckMessageOffset(channel.Region(), replyNode, channel.SelfNode()) &&
      DequeueMessage(channel.Region(), replyNode, &reply) != 0) {
    if (sink != nullptr) [[unlikely]] {
      TraceMessage(*sink, TraceEventKind::kReceived, MessageKind::kReply, reply,
                   AgentNameOf(channel.Region(), addressee), TraceMicroseconds() - sentAt);
    }
    return SendReplied;
  }
  if (result == 0) {
    ReleaseRequestToDeadWindow(channel, target, node);
  }
  return SendNoReply;
}

}  // namespace kx
