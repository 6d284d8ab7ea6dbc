/*
 * Translates between the agent layer and the DLL: outcomes become KxLinkResult values, and
 * incoming traffic becomes LinkMessage calls. Open ties a Listener to a new connection; for a
 * posted or requested message OnTaken first saves the sender's name, then OnMessage passes it on
 * with the packet. List and store calls run a lambda under the region lock and leave by exception
 * when the lock was not had.
 */
#include "kxlink/link_channel.h"

#include "agent/agent_opening.h"
#include "agent/region_call.h"
#include "messaging/post_send.h"
#include "region/agent_registry.h"
#include "region/store_keys.h"
#include "win32/message_pump.h"
#include "win32/win32_connections.h"
#include "win32/window_handle.h"
#include "win32/window_owner.h"

namespace kx {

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

  // Relies on OnTaken having run for this message at the same depth_, because depth_ decides which
  // of the two names belongs to it.
  void OnMessage(const Packet& packet, int64_t sender, Packet* reply) override {
    if (receiver_ == nullptr) {
      return;
    }
    LinkMessage message;
    message.kind = reply == nullptr ? LinkKind::kPost : LinkKind::kRequest;
    // Keeps the low 32 bits of the sender: 0x100000005 arrives as node 5.
    message.senderNode = static_cast<int32_t>(static_cast<uint32_t>(sender));
    message.packet = &packet;
    message.reply = reply;
    // Moved into a local because a message taken during this callback writes nestedName_ again,
    // while senderName is a view that must stay good until the callback returns. At depth 0
    // senderName_ can be viewed in place, since nested messages leave it alone.
    const std::string nested = depth_ == 0 ? std::string() : std::move(nestedName_);
    const std::string& name = depth_ == 0 ? senderName_ : nested;
    message.senderName = name;
    Deliver(message);
  }

  void OnWake(const wchar_t* text) override {
    if (receiver_ == nullptr) {
      return;
    }
    // A wake has no sender and no reply, so node 0, an empty name and a null reply go out with it;
    // the kind tells it from a post. The packet lives on this stack frame, for the length of
    // Deliver.
    Packet wake;
    wake.command = 0;
    // The cast holds because wchar_t is 16 bits wide on Windows; text must be non-null and end in
    // a zero.
    wake.WriteWide(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
    LinkMessage message;
    message.kind = LinkKind::kWake;
    message.packet = &wake;
    Deliver(message);
  }

 private:
  // Counts the callback as running until it returns or throws. A depth_ left raised would make
  // later outer messages pass for nested ones.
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
// Defined here, where Listener is a complete type, as destroying its unique_ptr requires. Members
// go in reverse order, so the connection is destroyed before the listener it was given.
LinkChannel::~LinkChannel() = default;

ConnectResult LinkChannel::Open(const std::u16string& regionName, const std::string& agentName,
                                LinkReceiver* receiver, std::unique_ptr<LinkChannel>& out) {
  std::unique_ptr<LinkChannel> link(new LinkChannel());
  // Must exist before OpenAgent, which receives it as a raw pointer. If opening fails, link goes
  // out of scope with all it holds and `out` stays untouched.
  link->listener_ = std::make_unique<Listener>(receiver);
  Win32Connections connections;
  const ConnectResult result = OpenAgent(connections, regionName.c_str(), agentName,
                                         link->listener_.get(), link->connection_);
  if (result == ConnectResult::kConnected) {
    out = std::move(link);
  }
  return result;
}

void LinkChannel::Close(const std::string& agentName) {
  CloseAgent(agentName, connection_);
}

uint32_t LinkChannel::Pump(uint32_t waitMilliseconds) {
  return PumpWindow(ToWindowHandle(connection_->Window()), waitMilliseconds);
}

namespace {

// The value of a store or list call, or LinkRegionBusy when the lock could
// not be taken.
template <typename Value>
Value Held(std::optional<Value> value) {
  if (!value) {
    throw LinkRegionBusy{};
  }
  return std::move(*value);
}

}  // namespace

KxLinkResult LinkChannel::Post(const char* peer, const Packet& packet) {
  switch (PostToAgent(*connection_, peer, packet)) {
    case PostEnd::kQueued:
      return KX_LINK_OK;
    case PostEnd::kNotRegistered:
      return KX_LINK_NO_SUCH_AGENT;
    case PostEnd::kNoWindow:
    case PostEnd::kWindowGone:
      return KX_LINK_PEER_GONE;
    // A link's channel is open for as long as the link exists: nothing was
    // queued.
    case PostEnd::kNotConnected:
    case PostEnd::kNotQueued:
      return KX_LINK_NOT_QUEUED;
    case PostEnd::kRegionBusy:
      return KX_LINK_REGION_BUSY;
  }
  // Every case above returns, so this is reached just by a value outside them.
  return KX_LINK_NOT_QUEUED;
}

KxLinkResult LinkChannel::Request(const char* peer, const Packet& request, Packet& reply,
                                  uint32_t timeoutMilliseconds) {
  switch (RequestToAgent(*connection_, peer, request, reply, timeoutMilliseconds)) {
    case RequestEnd::kReplied:
      return KX_LINK_OK;
    case RequestEnd::kNotRegistered:
      return KX_LINK_NO_SUCH_AGENT;
    case RequestEnd::kNoWindow:
    case RequestEnd::kWindowGone:
      return KX_LINK_PEER_GONE;
    // A link's channel is open for as long as the link exists: nothing was
    // queued.
    case RequestEnd::kNotConnected:
    case RequestEnd::kNotQueued:
      return KX_LINK_NOT_QUEUED;
    case RequestEnd::kUnanswered:
      return KX_LINK_TIMED_OUT;
    case RequestEnd::kRegionBusy:
    case RequestEnd::kReplyNotTaken:
      return KX_LINK_REGION_BUSY;
    // Shares the last return with any value not listed.
    case RequestEnd::kNoReply:
      break;
  }
  return KX_LINK_NO_REPLY;
}

std::vector<ListedAgent> LinkChannel::Agents(bool withOwners) {
  // The lock covers the reading of the list alone; windows are asked about after it is released,
  // so slow answers do not hold up other users of the region.
  std::vector<ListedAgent> agents =
      Held(UnderRegionLock(*connection_, [](const RegionView& region) {
        WalkBudget budget(region);
        return ReadAgentList(region, budget);
      }));
  Win32WindowOwners platform;
  WindowAnswers answers(platform, withOwners);
  AnswerWindows(agents, answers);
  return agents;
}

bool LinkChannel::StoreSet(const char* key, const CellValue& value) {
  // The kx:: prefix is needed: inside the class the plain name finds this member and hides the
  // free function.
  return Held(UnderRegionLock(
      *connection_, [&](RegionView& region) { return kx::StoreSet(region, key, value); }));
}

// A busy region leaves as LinkRegionBusy, so an empty result never stands for a lock that was not
// taken.
std::optional<StoredValue> LinkChannel::StoreLookup(const char* key) {
  return Held(UnderRegionLock(
      *connection_, [&](const RegionView& region) { return kx::StoreLookup(region, key); }));
}

bool LinkChannel::StoreExists(const char* key) {
  return Held(UnderRegionLock(
      *connection_, [&](const RegionView& region) { return kx::StoreExists(region, key); }));
}

bool LinkChannel::StoreRemove(const char* key) {
  return Held(UnderRegionLock(*connection_,
                              [&](RegionView& region) { return kx::StoreRemove(region, key); }));
}

std::vector<std::string> LinkChannel::StoreKeys(std::string_view prefix) {
  return Held(UnderRegionLock(
      *connection_, [&](const RegionView& region) { return ReadStoreKeys(region, prefix); }));
}

}  // namespace kx
