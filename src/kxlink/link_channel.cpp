#include "kxlink/link_channel.h"

#include "lock/recursive_shared_lock.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/layout.h"
#include "region/region_walk.h"
#include "win32/agent_channel.h"
#include "win32/message_pump.h"
#include "win32/window_handle.h"
#include "win32/window_owner.h"

namespace kx {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

// Hands the channel's traffic to the receiver with the sender's name, read
// inside the receiving handler's hold of the region lock.
class LinkChannel::Listener final : public CShareAgentListener {
 public:
  explicit Listener(LinkReceiver* receiver) : receiver_(receiver) {}

  // A message received inside another's callback (a request answered while
  // this thread waits for its own) must not overwrite the outer name: it
  // gets the nested name, which its OnMessage moves away at once.
  void OnTaken(const RegionView& region, int64_t sender) override {
    if (receiver_ != nullptr) {
      (depth_ == 0 ? senderName_ : nestedName_).assign(AgentNameOf(region, sender));
    }
  }

  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    if (receiver_ == nullptr) {
      return;
    }
    LinkMessage message;
    message.kind = reply == nullptr ? LinkKind::kPost : LinkKind::kRequest;
    message.senderNode = static_cast<int32_t>(static_cast<uint32_t>(sender));
    message.packet = &packet;
    message.reply = reply;
    const std::string nested = depth_ == 0 ? std::string() : std::move(nestedName_);
    const std::string& name = depth_ == 0 ? senderName_ : nested;
    message.senderName = name;
    Deliver(message);
  }

  void OnWake(const wchar_t* text) override {
    if (receiver_ == nullptr) {
      return;
    }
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
    ++depth_;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    receiver_->OnLinkMessage(message);
  }

  LinkReceiver* receiver_;
  std::string senderName_;
  std::string nestedName_;
  int depth_ = 0;
};

LinkChannel::LinkChannel() = default;
LinkChannel::~LinkChannel() = default;

ConnectResult LinkChannel::Open(const std::u16string& regionName, const std::string& agentName,
                                LinkReceiver* receiver, std::unique_ptr<LinkChannel>& out) {
  std::unique_ptr<LinkChannel> link(new LinkChannel());
  link->listener_ = std::make_unique<Listener>(receiver);
  link->channel_ = AgentChannel::Open(reinterpret_cast<const wchar_t*>(regionName.c_str()),
                                      agentName.c_str(), link->listener_.get());
  const ConnectResult result = link->channel_->Outcome();
  if (result == ConnectResult::kConnected) {
    out = std::move(link);
  }
  return result;
}

uint32_t LinkChannel::Pump(uint32_t waitMilliseconds) {
  return PumpWindow(ToWindowHandle(channel_->Window()), waitMilliseconds);
}

namespace {

// One level of the channel's lock for a store or list call, or
// LinkRegionBusy.
class CallHold {
 public:
  explicit CallHold(AgentChannel& channel) : guard_(channel.Lock()) {
    if (!guard_.Held()) {
      throw LinkRegionBusy{};
    }
  }

 private:
  LockGuard guard_;
};

}  // namespace

LinkOutcome LinkChannel::Post(const char* peer, const Packet& packet) {
  switch (PostByName(*channel_, peer, packet)) {
    case PostEnd::kQueued:
      return LinkOutcome::kDone;
    case PostEnd::kNotRegistered:
      return LinkOutcome::kNoSuchAgent;
    case PostEnd::kNoWindow:
    case PostEnd::kWindowGone:
      return LinkOutcome::kPeerGone;
    // A link's channel is open for as long as the link exists: nothing was
    // queued.
    case PostEnd::kNotConnected:
    case PostEnd::kNotQueued:
      return LinkOutcome::kNotQueued;
    case PostEnd::kRegionBusy:
      return LinkOutcome::kRegionBusy;
  }
  return LinkOutcome::kNotQueued;
}

LinkOutcome LinkChannel::Request(const char* peer, const Packet& request, Packet& reply,
                                 uint32_t timeoutMilliseconds) {
  switch (RequestToAgent(*channel_, peer, request, reply, timeoutMilliseconds)) {
    case RequestEnd::kReplied:
      return LinkOutcome::kDone;
    case RequestEnd::kNotRegistered:
      return LinkOutcome::kNoSuchAgent;
    case RequestEnd::kNoWindow:
    case RequestEnd::kWindowGone:
      return LinkOutcome::kPeerGone;
    // A link's channel is open for as long as the link exists: nothing was
    // queued.
    case RequestEnd::kNotConnected:
    case RequestEnd::kNotQueued:
      return LinkOutcome::kNotQueued;
    case RequestEnd::kUnanswered:
      return LinkOutcome::kTimedOut;
    case RequestEnd::kRegionBusy:
    case RequestEnd::kReplyNotTaken:
      return LinkOutcome::kRegionBusy;
    case RequestEnd::kNoReply:
      break;
  }
  return LinkOutcome::kNoReply;
}

std::vector<ListedAgent> LinkChannel::Agents(bool withOwners) {
  std::vector<ListedAgent> agents;
  {
    const CallHold hold(*channel_);
    WalkBudget budget(channel_->Region());
    agents = ReadAgentList(channel_->Region(), budget);
  }
  Win32WindowOwners platform;
  WindowAnswers answers(platform, withOwners);
  AnswerWindows(agents, answers);
  return agents;
}

bool LinkChannel::StoreSet(const char* key, const CellValue& value) {
  const CallHold hold(*channel_);
  return kx::StoreSet(channel_->Region(), key, value);
}

std::optional<StoredValue> LinkChannel::StoreLookup(const char* key) {
  const CallHold hold(*channel_);
  return kx::StoreLookup(channel_->Region(), key);
}

bool LinkChannel::StoreExists(const char* key) {
  const CallHold hold(*channel_);
  return kx::StoreExists(channel_->Region(), key);
}

bool LinkChannel::StoreRemove(const char* key) {
  const CallHold hold(*channel_);
  return kx::StoreRemove(channel_->Region(), key);
}

std::vector<std::string> LinkChannel::StoreKeys(std::string_view prefix) {
  std::vector<std::string> keys;
  const CallHold hold(*channel_);
  WalkTree(channel_->Region(), kStoreRoot, [&](const TreeNodeInfo& node) {
    if (node.keyReadable && node.key.substr(0, prefix.size()) == prefix) {
      keys.emplace_back(node.key);
    }
    return true;
  });
  return keys;
}

}  // namespace kx
