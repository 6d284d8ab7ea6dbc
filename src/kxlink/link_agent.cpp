#include "kxlink/link_agent.h"

#include <windows.h>

#include <new>
#include <optional>
#include <utility>

#include "kxlink/link_handles.h"

namespace kx {

namespace {

int32_t KindNumber(LinkKind kind) {
  switch (kind) {
    case LinkKind::kPost:
      return KX_LINK_POST;
    case LinkKind::kRequest:
      return KX_LINK_REQUEST;
    case LinkKind::kWake:
      return KX_LINK_WAKE;
  }
  return KX_LINK_POST;
}

// FNV-1a over what tells one list of agents from another.
class Fingerprint {
 public:
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      value_ = (value_ ^ bytes[i]) * 0x100000001B3ull;
    }
  }
  template <typename Number>
  void AddNumber(Number number) {
    Add(&number, sizeof(number));
  }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

// A view's handle for as long as the view lives: a handle that the
// callback kept is refused once it has returned. Throws std::bad_alloc when
// the table has no slot for it; the receiving handler then drops the
// message.
class PacketView {
 public:
  explicit PacketView(LinkPacket& packet) : handle_(Packets().Add(&packet)) {
    if (handle_ == nullptr) {
      throw std::bad_alloc();
    }
  }
  ~PacketView() { Packets().Remove(handle_); }
  PacketView(const PacketView&) = delete;
  PacketView& operator=(const PacketView&) = delete;

  KxLinkPacket* Handle() const { return handle_; }

 private:
  KxLinkPacket* handle_;
};

}  // namespace

void CloseAgent::operator()(LinkAgent* agent) const {
  delete agent;
}

LinkAgent::LinkAgent(std::string name, KxLinkReceiver receiver, void* context)
    : name_(std::move(name)), receiver_(receiver), context_(context) {}

LinkAgent::~LinkAgent() = default;

ConnectResult LinkAgent::Open(const std::u16string& regionName) {
  openingThread_ = GetCurrentThreadId();
  return LinkChannel::Open(regionName, name_, this, channel_);
}

bool LinkAgent::OnOpeningThread() const {
  return GetCurrentThreadId() == openingThread_;
}

uint64_t LinkAgent::ChangeCount() {
  Fingerprint print;
  for (const ListedAgent& entry : channel_->Agents(false)) {
    print.Add(entry.name.data(), entry.name.size() + 1);
    print.AddNumber(entry.node);
    print.AddNumber(entry.window);
    print.AddNumber(entry.alive);
  }
  std::lock_guard<std::mutex> hold(changes_);
  if (seen_ && print.Value() != fingerprint_) {
    ++changeCount_;
  }
  seen_ = true;
  fingerprint_ = print.Value();
  return changeCount_;
}

void LinkAgent::OnLinkMessage(const LinkMessage& message) {
  if (receiver_ == nullptr) {
    return;
  }
  // Views of the library's packets, on the stack: the callback reads the
  // message where it was taken out of the region and fills the reply in
  // place.
  LinkPacket packet(*message.packet);
  const PacketView packetView(packet);
  std::optional<LinkPacket> reply;
  std::optional<PacketView> replyView;
  if (message.reply != nullptr) {
    replyView.emplace(reply.emplace(*message.reply));
  }
  KxLinkMessage view{};
  view.kind = KindNumber(message.kind);
  view.senderNode = message.senderNode;
  view.senderName = message.senderName.empty() ? "" : message.senderName.data();
  view.senderNameLength = message.senderName.size();
  view.packet = packetView.Handle();
  view.reply = replyView ? replyView->Handle() : nullptr;
  ++callbackDepth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{callbackDepth_};
  receiver_(context_, &view);
}

}  // namespace kx
