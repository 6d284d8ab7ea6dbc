/*
 * Implements the opaque packet handle of the C interface on top of KxPacket. PacketCreate
 * allocates a packet that the caller owns and must give back through PacketDestroy. In between,
 * writers and readers forward to the packet's own methods and accept a null handle, which writes
 * nothing and reads as zero or the empty text. These exports use plain Guarded, so they neither
 * create the agent nor write call traces.
 */
#include <string>
#include <string_view>

#include "kxagent/boundary.h"
#include "kxagent/packet_handle.h"
#include "kxagent/thread_results.h"
#include "win32/text_convert.h"

Packet* PacketCreate() {
  return kx::Guarded<Packet*>(nullptr, [] { return new KxPacket(); });
}

void PacketDestroy(Packet* packet) {
  // Deleting a null pointer does nothing, so a failed PacketCreate needs no special case in the
  // caller.
  delete packet;
}

void PacketSetCommand(Packet* packet, int32_t command) {
  if (packet != nullptr) {
    packet->command = command;
  }
}

int32_t PacketGetCommand(const Packet* packet) {
  // A null packet gives 0, which looks the same as a packet whose command is 0.
  return packet != nullptr ? packet->command : 0;
}

// The writers leave the packet unchanged when memory runs out: kx::Packet
// grows its bytes before it encodes, and Guarded swallows the bad_alloc.
void PacketWriteInt32(Packet* packet, int32_t value) {
  if (packet != nullptr) {
    kx::Guarded([&] { packet->WriteInt32(value); });
  }
}

void PacketWriteInt64(Packet* packet, int64_t value) {
  if (packet != nullptr) {
    kx::Guarded([&] { packet->WriteInt64(value); });
  }
}

void PacketWriteString(Packet* packet, const char* text) {
  if (packet != nullptr) {
    kx::Guarded([&] { packet->WriteNarrow(kx::TextOrEmpty(text)); });
  }
}

void PacketWriteWideString(Packet* packet, const char* text) {
  if (packet == nullptr) {
    return;
  }
  kx::Guarded([&] {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");
    // The conversion comes before the write, so if it throws, the packet has not been touched.
    const std::wstring wide = kx::AnsiToWide(kx::TextOrEmpty(text));
    packet->WriteWide({reinterpret_cast<const char16_t*>(wide.data()), wide.size()});
  });
}

int32_t PacketReadInt32(Packet* packet) {
  return packet != nullptr ? kx::Guarded<int32_t>(0, [&] { return packet->ReadInt32(); }) : 0;
}

int64_t PacketReadInt64(Packet* packet) {
  return packet != nullptr ? kx::Guarded<int64_t>(0, [&] { return packet->ReadInt64(); }) : 0;
}

const char* PacketReadString(Packet* packet) {
  if (packet == nullptr) {
    return kx::kEmptyText;
  }
  // The pointer from ReadNarrow is passed on as it is; unlike the wide reader, this one puts no
  // text into the thread's result string.
  return kx::Guarded<const char*>(kx::kEmptyText, [&] { return packet->ReadNarrow(); });
}

const char* PacketReadWideString(Packet* packet) {
  return kx::Guarded<const char*>(kx::kEmptyText, [&] {
    // One string per thread serves all packets: the next wide read on this thread overwrites the
    // text, even when it reads another packet.
    std::string& result = kx::ThreadTextResult(kx::TextResult::kPacketReadWideString);
    result.clear();
    if (packet != nullptr) {
      const kx::WideTextRef text = packet->ReadWide();
      kx::StoredWideToAnsi(text.units, static_cast<size_t>(text.count), result);
    }
    return result.c_str();
  });
}
