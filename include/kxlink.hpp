// kxlink.hpp: a header-only C++20 wrapper over kxlink.h. Packets, agents and
// lists are owned by RAII objects, texts are std::string_view in and
// std::string or std::u16string out, UTF-16 spans are std::span, and the
// receiver is any callable. Nothing here throws on its own: every call
// returns a kxlink::Result (a KxLinkResult with its words), and an
// exception thrown by the receiver is caught before it reaches the DLL.
// The thread rules of kxlink.h hold unchanged.
//
//   kxlink::Agent im;
//   im.Open(kxlink::RoleName(KX_LINK_ROLE_IM), [](kxlink::Message& message) {
//     if (message.reply) message.reply->SetCommand(message.packet.Command() + 1);
//   });
//   while (running) im.Pump(std::chrono::milliseconds(100));
#ifndef KXLINK_HPP
#define KXLINK_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kxlink.h"

namespace kxlink {

// A call's result: true when it succeeded.
class Result {
 public:
  constexpr Result(KxLinkResult code = KX_LINK_OK) : code_(code) {}
  constexpr explicit operator bool() const { return code_ == KX_LINK_OK; }
  constexpr KxLinkResult Code() const { return code_; }
  const char* Text() const { return KxLinkResultText(code_); }
  friend constexpr bool operator==(Result a, Result b) { return a.code_ == b.code_; }

 private:
  KxLinkResult code_;
};

namespace detail {

// Reads a text through a C reader into `out`, growing it to the size the
// reader reports.
template <typename Char, typename Reader>
Result ReadInto(std::basic_string<Char>& out, Reader&& reader) {
  size_t needed = 0;
  out.resize(out.capacity());
  KxLinkResult code = reader(out.empty() ? nullptr : out.data(), out.size(), &needed);
  if (code == KX_LINK_BUFFER_TOO_SMALL) {
    out.resize(needed);
    code = reader(out.data(), out.size(), &needed);
  }
  out.resize(code == KX_LINK_OK && needed > 0 ? needed - 1 : 0);
  return code;
}

inline const uint16_t* Units(std::u16string_view text) {
  static_assert(sizeof(char16_t) == sizeof(uint16_t));
  return reinterpret_cast<const uint16_t*>(text.data());
}

inline uint32_t Milliseconds(std::chrono::milliseconds duration) {
  const auto count = duration.count();
  return count <= 0 ? 0u : count >= 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(count);
}

}  // namespace detail

// The agent name of a role (KX_LINK_ROLE_*); a game's with its suffix.
inline std::string RoleName(int32_t role, std::string_view suffix = {}) {
  const std::string terminated(suffix);
  std::string name;
  detail::ReadInto(name, [&](char* buffer, size_t size, size_t* needed) {
    return KxLinkRoleName(role, terminated.c_str(), buffer, size, needed);
  });
  return name;
}

// A packet: owned (made and freed here) or a view of one of the library's,
// which a receiver gets for the message and the reply.
class Packet {
 public:
  Packet() { KxLinkPacketCreate(&packet_); }
  // A view; the library keeps the packet.
  static Packet View(KxLinkPacket* packet) { return Packet(packet); }
  ~Packet() {
    if (owned_ && packet_ != nullptr) {
      KxLinkPacketDestroy(packet_);
    }
  }
  Packet(Packet&& other) noexcept
      : packet_(std::exchange(other.packet_, nullptr)), owned_(other.owned_) {}
  Packet& operator=(Packet&& other) noexcept {
    std::swap(packet_, other.packet_);
    std::swap(owned_, other.owned_);
    return *this;
  }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  KxLinkPacket* Get() const { return packet_; }

  Result SetCommand(int32_t command) { return KxLinkPacketSetCommand(packet_, command); }
  int32_t Command() const {
    int32_t command = KX_LINK_INVALID_COMMAND;
    KxLinkPacketGetCommand(packet_, &command);
    return command;
  }
  Result Clear() { return KxLinkPacketClear(packet_); }
  Result Rewind() { return KxLinkPacketRewind(packet_); }

  Result WriteInt32(int32_t value) { return KxLinkPacketWriteInt32(packet_, value); }
  Result WriteInt64(int64_t value) { return KxLinkPacketWriteInt64(packet_, value); }
  Result WriteText(std::string_view bytes) {
    return KxLinkPacketWriteText(packet_, bytes.data(), bytes.size());
  }
  // A wide text from UTF-8.
  Result WriteWide(std::string_view utf8) {
    return KxLinkPacketWriteWideUtf8(packet_, utf8.data(), utf8.size());
  }
  Result WriteEmpty() { return KxLinkPacketWriteEmpty(packet_); }
  // The command and values of `source`, byte for byte; reading starts again.
  Result CopyFrom(const Packet& source) { return KxLinkPacketCopy(packet_, source.packet_); }
  Result WriteWide(std::span<const char16_t> units) {
    return KxLinkPacketWriteWideUtf16(
        packet_, detail::Units(std::u16string_view(units.data(), units.size())), units.size());
  }

  Result ReadInt32(int32_t& value) { return KxLinkPacketReadInt32(packet_, &value); }
  Result ReadInt64(int64_t& value) { return KxLinkPacketReadInt64(packet_, &value); }
  Result ReadText(std::string& bytes) {
    return detail::ReadInto(bytes, [&](char* buffer, size_t size, size_t* needed) {
      return KxLinkPacketReadText(packet_, buffer, size, needed);
    });
  }
  // A wide text as UTF-8.
  Result ReadWide(std::string& utf8) {
    return detail::ReadInto(utf8, [&](char* buffer, size_t size, size_t* needed) {
      return KxLinkPacketReadWideUtf8(packet_, buffer, size, needed);
    });
  }
  Result ReadWide(std::u16string& units) {
    return detail::ReadInto(units, [&](char16_t* buffer, size_t size, size_t* needed) {
      return KxLinkPacketReadWideUtf16(packet_, reinterpret_cast<uint16_t*>(buffer), size, needed);
    });
  }
  // Takes the next value whatever its kind.
  Result Skip() { return KxLinkPacketSkip(packet_); }
  // The cursor's offset into the encoded values, and their size, in bytes:
  // an offset short of the size at the end of reading means a damaged rest.
  Result Position(size_t& offset, size_t& size) const {
    return KxLinkPacketPosition(packet_, &offset, &size);
  }
  // The kind of the next value (KX_LINK_KIND_*), or nothing after the last.
  std::optional<int32_t> NextKind() const {
    int32_t kind = 0;
    return KxLinkPacketNextKind(packet_, &kind) == KX_LINK_OK ? std::optional<int32_t>(kind)
                                                              : std::nullopt;
  }

 private:
  explicit Packet(KxLinkPacket* view) : packet_(view), owned_(false) {}

  KxLinkPacket* packet_ = nullptr;
  bool owned_ = true;
};

// What a receiver gets; it lives only during the call.
struct Message {
  int32_t kind = KX_LINK_POST;
  std::string_view sender;
  int32_t senderNode = 0;
  Packet& packet;
  // Only for a request.
  Packet* reply = nullptr;
};

// A registered agent, as a list gives it.
struct AgentEntry {
  std::string name;
  bool alive = false;
  uint32_t processId = 0;
  int32_t node = 0;
  std::string executable;
  // The posts waiting in its queue when the list was taken.
  size_t queued = 0;
};

using Receiver = std::function<void(Message&)>;

// An agent, closed when the object goes. Open, Close and Pump belong on the
// thread that opens it.
class Agent {
 public:
  Agent() = default;
  ~Agent() { Close(); }
  Agent(Agent&& other) noexcept
      : agent_(std::exchange(other.agent_, nullptr)), receiver_(std::move(other.receiver_)) {}
  Agent& operator=(Agent&& other) noexcept {
    std::swap(agent_, other.agent_);
    std::swap(receiver_, other.receiver_);
    return *this;
  }
  Agent(const Agent&) = delete;
  Agent& operator=(const Agent&) = delete;

  // Opens under `name` in the region (empty: the center region).
  Result Open(std::string_view name, Receiver receiver = {}, std::string_view region = {}) {
    Close();
    receiver_ = std::make_unique<Receiver>(std::move(receiver));
    const std::string terminatedName(name);
    const std::string terminatedRegion(region);
    return KxLinkOpen(terminatedName.c_str(),
                      terminatedRegion.empty() ? nullptr : terminatedRegion.c_str(),
                      *receiver_ ? &Agent::Receive : nullptr, receiver_.get(), &agent_);
  }
  Result Close() {
    if (agent_ == nullptr) {
      return KX_LINK_OK;
    }
    const Result result = KxLinkClose(agent_);
    if (result) {
      agent_ = nullptr;
      receiver_.reset();
    }
    return result;
  }
  bool IsOpen() const { return agent_ != nullptr; }
  KxLinkAgent* Get() const { return agent_; }

  std::string Name() const {
    std::string name;
    detail::ReadInto(name, [&](char* buffer, size_t size, size_t* needed) {
      return KxLinkName(agent_, buffer, size, needed);
    });
    return name;
  }

  Result Pump(std::chrono::milliseconds wait, uint32_t* dispatched = nullptr) {
    return KxLinkPump(agent_, detail::Milliseconds(wait), dispatched);
  }
  Result Post(std::string_view peer, const Packet& packet) {
    return KxLinkPost(agent_, std::string(peer).c_str(), packet.Get());
  }
  Result Request(std::string_view peer, const Packet& request, Packet& reply,
                 std::chrono::milliseconds timeout) {
    return KxLinkRequest(agent_, std::string(peer).c_str(), request.Get(), reply.Get(),
                         detail::Milliseconds(timeout));
  }

  // The desktop's agents; empty when they cannot be listed.
  std::vector<AgentEntry> Agents() const {
    std::vector<AgentEntry> entries;
    KxLinkList* list = nullptr;
    if (KxLinkListAgents(agent_, &list) != KX_LINK_OK) {
      return entries;
    }
    size_t count = 0;
    KxLinkListCount(list, &count);
    for (size_t i = 0; i < count; ++i) {
      AgentEntry entry;
      KxLinkAgentInfo info{};
      KxLinkListAgentInfo(list, i, &info);
      entry.alive = info.alive != 0;
      entry.processId = info.processId;
      entry.node = info.node;
      KxLinkListQueued(list, i, &entry.queued);
      detail::ReadInto(entry.name, [&](char* buffer, size_t size, size_t* needed) {
        return KxLinkListName(list, i, buffer, size, needed);
      });
      detail::ReadInto(entry.executable, [&](char* buffer, size_t size, size_t* needed) {
        return KxLinkListExecutable(list, i, buffer, size, needed);
      });
      entries.push_back(std::move(entry));
    }
    KxLinkListFree(list);
    return entries;
  }
  // Grows whenever the agents differ from the previous call.
  uint64_t ChangeCount() const {
    uint64_t count = 0;
    KxLinkChangeCount(agent_, &count);
    return count;
  }

  Result Set(std::string_view key, int32_t value) {
    return KxLinkStoreSetInt32(agent_, std::string(key).c_str(), value);
  }
  Result Set(std::string_view key, int64_t value) {
    return KxLinkStoreSetInt64(agent_, std::string(key).c_str(), value);
  }
  Result SetText(std::string_view key, std::string_view bytes) {
    return KxLinkStoreSetText(agent_, std::string(key).c_str(), bytes.data(), bytes.size());
  }
  Result SetWide(std::string_view key, std::string_view utf8) {
    return KxLinkStoreSetWideUtf8(agent_, std::string(key).c_str(), utf8.data(), utf8.size());
  }
  Result Get(std::string_view key, int32_t& value) const {
    return KxLinkStoreGetInt32(agent_, std::string(key).c_str(), &value);
  }
  Result Get(std::string_view key, int64_t& value) const {
    return KxLinkStoreGetInt64(agent_, std::string(key).c_str(), &value);
  }
  Result GetText(std::string_view key, std::string& bytes) const {
    const std::string terminated(key);
    return detail::ReadInto(bytes, [&](char* buffer, size_t size, size_t* needed) {
      return KxLinkStoreGetText(agent_, terminated.c_str(), buffer, size, needed);
    });
  }
  Result GetWide(std::string_view key, std::string& utf8) const {
    const std::string terminated(key);
    return detail::ReadInto(utf8, [&](char* buffer, size_t size, size_t* needed) {
      return KxLinkStoreGetWideUtf8(agent_, terminated.c_str(), buffer, size, needed);
    });
  }
  bool Exists(std::string_view key) const {
    int32_t exists = 0;
    KxLinkStoreExists(agent_, std::string(key).c_str(), &exists);
    return exists != 0;
  }
  Result Remove(std::string_view key) {
    return KxLinkStoreRemove(agent_, std::string(key).c_str());
  }
  std::vector<std::string> Keys(std::string_view prefix = {}) const {
    std::vector<std::string> keys;
    KxLinkList* list = nullptr;
    if (KxLinkStoreListKeys(agent_, std::string(prefix).c_str(), &list) != KX_LINK_OK) {
      return keys;
    }
    size_t count = 0;
    KxLinkListCount(list, &count);
    keys.resize(count);
    for (size_t i = 0; i < count; ++i) {
      detail::ReadInto(keys[i], [&](char* buffer, size_t size, size_t* needed) {
        return KxLinkListName(list, i, buffer, size, needed);
      });
    }
    KxLinkListFree(list);
    return keys;
  }

 private:
  static void KXLINK_CALL Receive(void* context, const KxLinkMessage* message) noexcept {
    try {
      Packet packet = Packet::View(message->packet);
      Packet reply = Packet::View(message->reply);
      Message view{message->kind, std::string_view(message->senderName, message->senderNameLength),
                   message->senderNode, packet, message->reply != nullptr ? &reply : nullptr};
      (*static_cast<Receiver*>(context))(view);
    } catch (...) {
      // An exception must not unwind into the library's window procedure.
    }
  }

  KxLinkAgent* agent_ = nullptr;
  // Where the receiver lives for the library's callbacks: it stays put when
  // the Agent moves.
  std::unique_ptr<Receiver> receiver_;
};

}  // namespace kxlink

#endif
