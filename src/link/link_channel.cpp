#include "link/link_channel.h"

#include <windows.h>

#include "channel/agent_channel.h"
#include "channel/window_handle.h"
#include "lock/recursive_shared_lock.h"
#include "messaging/agent_messages.h"
#include "messaging/message_trace.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/layout.h"
#include "region/message_queue.h"
#include "region/region_walk.h"
#include "trace/trace_output.h"
#include "trace/window_owner.h"

namespace kx {

// The code below casts pointers between the two character types in both directions, which needs
// units of equal size.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

// Hands the channel's traffic to the receiver with the sender's name, read
// under a hold of the region lock of its own: the channel's handlers give
// theirs back before they call the listener.
class LinkChannel::Listener final : public CShareAgentListener {
 public:
  explicit Listener(LinkReceiver* receiver) : receiver_(receiver) {}
  void Attach(AgentChannel& channel) { channel_ = &channel; }

  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    if (receiver_ == nullptr) {
      return;
    }
    LinkMessage message;
    message.kind = reply == nullptr ? LinkKind::kPost : LinkKind::kRequest;
    message.senderNode = static_cast<int32_t>(static_cast<uint32_t>(sender));
    message.packet = &packet;
    message.reply = reply;
    // A listener nested inside another's call (a request answered while
    // this thread waits for its own) must not overwrite the outer name.
    std::string nestedName;
    std::string& name = depth_ == 0 ? senderName_ : nestedName;
    {
      LockGuard guard(channel_->Lock());
      name.assign(AgentNameOf(channel_->Region(), sender));
    }
    message.senderName = name;
    Deliver(message);
  }

  void OnWake(const wchar_t* text) override {
    if (receiver_ == nullptr) {
      return;
    }
    // The packet lives on this stack frame, so the receiver must not keep it. A wake names no
    // sender: the node stays 0 and the name empty.
    Packet wake;
    wake.command = 0;
    wake.WriteWide(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
    LinkMessage message;
    message.kind = LinkKind::kWake;
    message.packet = &wake;
    Deliver(message);
  }

 private:
  void Deliver(const LinkMessage& message) {
    // Wakes raise the depth too, so a message taken during a wake's callback counts as nested. The
    // guard lowers it again even when the receiver throws.
    ++depth_;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    receiver_->OnLinkMessage(message);
  }

  LinkReceiver* receiver_;
  AgentChannel* channel_ = nullptr;
  std::string senderName_;
  int depth_ = 0;
};

LinkChannel::LinkChannel() = default;
// Defined here because the unique_ptr members need the complete Listener and AgentChannel types to
// destroy them. Members go in reverse order of declaration, so the channel is destroyed before the
// listener it points to.
LinkChannel::~LinkChannel() = default;

ConnectResult LinkChannel::Open(const std::u16string& regionName, const std::string& agentName,
                                LinkReceiver* receiver, std::unique_ptr<LinkChannel>& out) {
  std::unique_ptr<LinkChannel> link(new LinkChannel());
  link->listener_ = std::make_unique<Listener>(receiver);
  link->channel_ = AgentChannel::Open(reinterpret_cast<const wchar_t*>(regionName.c_str()),
                                      agentName.c_str(), link->listener_.get());
  const ConnectResult result = link->channel_->Outcome();
  if (result == ConnectResult::kConnected) {
    link->listener_->Attach(*link->channel_);
    out = std::move(link);
  }
  return result;
}

uint64_t LinkChannel::Window() const {
  return channel_->Window();
}

namespace {

// The peer's registry node, looked up under the hold the caller keeps.
RegionOffset FindPeer(const RegionView& region, const char* peer) {
  const RegionOffset node = FindAgentNode(region, peer);
  if (node == 0) {
    NoteFailure(TraceReason::kPeerNotRegistered);
  }
  return node;
}

// The window of the peer's record; 0 when the node names no valid record or
// the record has no window.
uint64_t PeerWindow(const RegionView& region, RegionOffset node) {
  const RegionOffset record = ResolveAgentRecord(region, node);
  return record == 0 ? 0 : RecordWindow(region, record);
}

}  // namespace

LinkOutcome LinkChannel::Post(const char* peer, const Packet& packet) {
  AgentChannel& channel = *channel_;
  LockGuard guard(channel.Lock());
  const RegionOffset node = FindPeer(channel.Region(), peer);
  if (node == 0) {
    return LinkOutcome::kNoSuchAgent;
  }
  if (kx::Post(channel, node, packet)) {
    return LinkOutcome::kDone;
  }
  const uint64_t window = PeerWindow(channel.Region(), node);
  return window == 0 || !channel.Windows().IsWindow(window) ? LinkOutcome::kPeerGone
                                                            : LinkOutcome::kNotQueued;
}

LinkOutcome LinkChannel::Request(const char* peer, const Packet& request, Packet& reply,
                                 uint32_t timeoutMilliseconds) {
  AgentChannel& channel = *channel_;
  RecursiveSharedLock& lock = channel.Lock();
  RegionView& region = channel.Region();
  LockGuard guard(lock);
  const RegionOffset node = FindPeer(region, peer);
  if (node == 0) {
    return LinkOutcome::kNoSuchAgent;
  }
  const RegionOffset record = ResolveAgentRecord(region, node);
  const uint64_t window = record == 0 ? 0 : RecordWindow(region, record);
  if (window == 0) {
    NoteFailure(TraceReason::kPeerNoWindow);
    return LinkOutcome::kPeerGone;
  }
  const RegionOffset queued = EnqueueMessage(region, DirectQueueOf(record), node, request);
  if (queued == 0) {
    return LinkOutcome::kNotQueued;
  }
  TraceSink* const sink = ActiveTraceSink();
  int64_t sentAt = 0;
  if (sink != nullptr) [[unlikely]] {
    TraceMessage(*sink, TraceEventKind::kSent, MessageKind::kRequest, request,
                 AgentNameOf(region, node));
    sentAt = TraceMicroseconds();
  }
  // Every level is given away while waiting, as the channel's own send does:
  // the peer needs the mutex to answer, and requests to this thread's
  // windows are answered during the wait.
  const int32_t levels = lock.UnlockAll();
  DWORD_PTR answer = 0;
  const LRESULT sent = SendMessageTimeoutW(
      ToWindowHandle(window), WM_AGENT_SEND, static_cast<WPARAM>(static_cast<uint32_t>(queued)),
      static_cast<LPARAM>(channel.SelfNode()), SMTO_ABORTIFHUNG, timeoutMilliseconds, &answer);
  lock.Relock(levels);
  const auto replyNode = static_cast<RegionOffset>(static_cast<uint32_t>(answer));
  if (sent != 0 && CheckMessageOffset(region, replyNode, channel.SelfNode()) &&
      DequeueMessage(region, replyNode, &reply) != 0) {
    if (sink != nullptr) [[unlikely]] {
      TraceMessage(*sink, TraceEventKind::kReceived, MessageKind::kReply, reply,
                   AgentNameOf(region, node), TraceMicroseconds() - sentAt);
    }
    return LinkOutcome::kDone;
  }
  if (!channel.Windows().IsWindow(window)) {
    NoteFailure(TraceReason::kPeerWindowGone, static_cast<int64_t>(window));
    return LinkOutcome::kPeerGone;
  }
  NoteFailure(TraceReason::kNoReply, static_cast<int64_t>(answer));
  return sent == 0 ? LinkOutcome::kTimedOut : LinkOutcome::kNoReply;
}

std::vector<LinkAgentEntry> LinkChannel::Agents(bool withOwners) {
  std::vector<LinkAgentEntry> agents;
  {
    // The lock covers only the copying of entries out of the region. The questions about windows
    // and their owners come after its release, so other users of the region do not wait for them.
    LockGuard guard(channel_->Lock());
    const RegionView& region = channel_->Region();
    // One budget serves the queue counts of the whole walk, not a new one for each agent.
    WalkBudget queueWalks(region);
    WalkTree(region, kAgentRoot, [&](const TreeNodeInfo& node) {
      // A node whose key cannot be read is left out of the list, and the visitor still returns
      // true so that the nodes after it are visited.
      if (node.keyReadable) {
        LinkAgentEntry entry;
        entry.name.assign(node.key);
        entry.node = static_cast<int32_t>(node.offset);
        entry.window = PeerWindow(region, static_cast<RegionOffset>(node.offset));
        entry.queued = QueuedPosts(region, static_cast<RegionOffset>(node.offset), queueWalks);
        agents.push_back(std::move(entry));
      }
      return true;
    });
  }
  for (LinkAgentEntry& entry : agents) {
    // Filled in whether or not owners are wanted: LinkAgent::ChangeCount passes false and still
    // reads it. Window 0 is never looked up.
    entry.alive = entry.window != 0 && channel_->Windows().IsWindow(entry.window);
    // An agent without a live window keeps process 0 and an empty executable.
    if (withOwners && entry.alive) {
      WindowOwner owner = FindWindowOwner(entry.window);
      entry.processId = owner.processId;
      entry.executable = std::move(owner.image);
    }
  }
  return agents;
}

bool LinkChannel::StoreSet(const char* key, const CellValue& value) {
  // The lock is held for this one call. A lookup followed by a set is two separate holds, and
  // another user of the store can change the key in between.
  LockGuard guard(channel_->Lock());
  // The prefix selects the free function; without it the name would find this member.
  return kx::StoreSet(channel_->Region(), key, value);
}

std::optional<StoredValue> LinkChannel::StoreLookup(const char* key) {
  LockGuard guard(channel_->Lock());
  return kx::StoreLookup(channel_->Region(), key);
}

bool LinkChannel::StoreExists(const char* key) {
  LockGuard guard(channel_->Lock());
  return kx::StoreExists(channel_->Region(), key);
}

bool LinkChannel::StoreRemove(const char* key) {
  LockGuard guard(channel_->Lock());
  return kx::StoreRemove(channel_->Region(), key);
}

std::vector<std::string> LinkChannel::StoreKeys(std::string_view prefix) {
  std::vector<std::string> keys;
  LockGuard guard(channel_->Lock());
  WalkTree(channel_->Region(), kStoreRoot, [&](const TreeNodeInfo& node) {
    // An empty prefix matches every readable key. A key shorter than the prefix does not match:
    // for "a" and the prefix "ab", substr gives "a".
    if (node.keyReadable && node.key.substr(0, prefix.size()) == prefix) {
      // The key is copied into a string of its own while the lock is held, so the result stays
      // valid after the release.
      keys.emplace_back(node.key);
    }
    return true;
  });
  return keys;
}

}  // namespace kx
