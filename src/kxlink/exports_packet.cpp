#include <memory>
#include <string>

#include "kxlink/boundary.h"
#include "kxlink/link_handles.h"
#include "kxlink/link_text.h"
#include "text/utf_codec.h"

namespace {

// The packet of `handle` into `packet`; the result that refuses the call
// otherwise.
KxLinkResult Live(const KxLinkPacket* handle, kx::LinkPacket*& packet) {
  return kx::FindHandle(kx::Packets(), handle, packet);
}

// An export on a packet handle: through the boundary, the packet of
// `handle` handed to `body`, or the result that refuses the call.
template <typename Body>
KxLinkResult WithPacket(const char* function, const KxLinkPacket* handle, Body&& body) {
  return kx::LinkCall({function}, [&] {
    kx::LinkPacket* packet = nullptr;
    const KxLinkResult live = Live(handle, packet);
    return live == KX_LINK_OK ? body(*packet) : live;
  });
}

// Runs `write` on the packet to write to, when it may be written.
template <typename Write>
KxLinkResult WriteTo(const char* function, KxLinkPacket* handle, Write&& write) {
  return WithPacket(function, handle, [&](kx::LinkPacket& packet) {
    return packet.writable == nullptr ? KX_LINK_READ_ONLY : write(packet);
  });
}

// The value at the cursor, when the packet has one.
KxLinkResult CellAtCursor(const kx::LinkPacket& packet, kx::DecodedCell& cell) {
  const std::string& bytes = packet.content->bytes;
  if (!kx::DecodeValueCell(reinterpret_cast<const uint8_t*>(bytes.data()), packet.cursor,
                           bytes.size(), cell)) {
    return KX_LINK_END_OF_PACKET;
  }
  return KX_LINK_OK;
}

// Runs `read` on the value at the cursor when it is of the kind, and moves
// the cursor past it when the read succeeds.
template <typename Read>
KxLinkResult ReadKind(const char* function, KxLinkPacket* handle, kx::ValueTag tag, Read&& read) {
  return WithPacket(function, handle, [&](kx::LinkPacket& packet) {
    kx::DecodedCell cell;
    KxLinkResult result = CellAtCursor(packet, cell);
    if (result != KX_LINK_OK) {
      return result;
    }
    if (cell.tag != tag) {
      return KX_LINK_WRONG_KIND;
    }
    result = read(cell);
    if (result == KX_LINK_OK) {
      packet.cursor += cell.size;
    }
    return result;
  });
}

}  // namespace

KxLinkResult KxLinkPacketCreate(KxLinkPacket** packet) {
  return kx::LinkCall({"KxLinkPacketCreate"}, [&] {
    if (packet == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    auto made = std::make_unique<kx::LinkPacket>();
    KxLinkPacket* handle = kx::AddOwned(kx::Packets(), made);
    if (handle == nullptr) {
      return KX_LINK_OUT_OF_MEMORY;
    }
    *packet = handle;
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketDestroy(KxLinkPacket* packet) {
  return WithPacket("KxLinkPacketDestroy", packet, [&](const kx::LinkPacket& found) {
    if (!found.owned) {
      return KX_LINK_INVALID_ARGUMENT;
    }
    const std::unique_ptr<kx::LinkPacket> destroyed(kx::Packets().Remove(packet));
    return destroyed ? KX_LINK_OK : KX_LINK_CLOSED_HANDLE;
  });
}

KxLinkResult KxLinkPacketClear(KxLinkPacket* packet) {
  return WriteTo("KxLinkPacketClear", packet, [&](kx::LinkPacket& found) {
    found.writable->Reset();
    found.cursor = 0;
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketSetCommand(KxLinkPacket* packet, int32_t command) {
  return WriteTo("KxLinkPacketSetCommand", packet, [&](kx::LinkPacket& found) {
    found.writable->command = command;
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketGetCommand(const KxLinkPacket* packet, int32_t* command) {
  return WithPacket("KxLinkPacketGetCommand", packet, [&](const kx::LinkPacket& found) {
    if (command == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    *command = found.content->command;
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketWriteInt32(KxLinkPacket* packet, int32_t value) {
  return WriteTo("KxLinkPacketWriteInt32", packet, [&](kx::LinkPacket& found) {
    found.writable->WriteInt32(value);
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketWriteInt64(KxLinkPacket* packet, int64_t value) {
  return WriteTo("KxLinkPacketWriteInt64", packet, [&](kx::LinkPacket& found) {
    found.writable->WriteInt64(value);
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketWriteText(KxLinkPacket* packet, const char* bytes, size_t length) {
  return WriteTo("KxLinkPacketWriteText", packet, [&](kx::LinkPacket& found) {
    if (!kx::IsUsableBuffer(bytes, length)) {
      return KX_LINK_NULL_ARGUMENT;
    }
    if (length > kx::kLinkMaxCellText) {
      return KX_LINK_TOO_LARGE;
    }
    found.writable->WriteNarrow(std::string_view(bytes == nullptr ? "" : bytes, length));
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketWriteWideUtf8(KxLinkPacket* packet, const char* utf8, size_t length) {
  return WriteTo("KxLinkPacketWriteWideUtf8", packet, [&](kx::LinkPacket& found) {
    if (!kx::IsUsableBuffer(utf8, length)) {
      return KX_LINK_NULL_ARGUMENT;
    }
    if (length > kx::kLinkMaxCellText) {
      return KX_LINK_TOO_LARGE;
    }
    std::u16string units;
    if (!kx::Utf8ToUtf16(std::string_view(utf8 == nullptr ? "" : utf8, length), units)) {
      return KX_LINK_INVALID_UTF8;
    }
    found.writable->WriteWide(units);
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketWriteWideUtf16(KxLinkPacket* packet, const uint16_t* units, size_t count) {
  return WriteTo("KxLinkPacketWriteWideUtf16", packet, [&](kx::LinkPacket& found) {
    if (!kx::IsUsableBuffer(units, count)) {
      return KX_LINK_NULL_ARGUMENT;
    }
    if (count > kx::kLinkMaxCellText) {
      return KX_LINK_TOO_LARGE;
    }
    // A null buffer comes with count 0: the empty text.
    found.writable->WriteWide(
        units == nullptr ? std::u16string_view()
                         : std::u16string_view(reinterpret_cast<const char16_t*>(units), count));
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketWriteEmpty(KxLinkPacket* packet) {
  return WriteTo("KxLinkPacketWriteEmpty", packet, [&](kx::LinkPacket& found) {
    uint8_t cell[1];
    const size_t size = kx::EncodeValueCell(kx::CellValue{}, cell, sizeof cell);
    found.writable->bytes.append(reinterpret_cast<const char*>(cell), size);
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketCopy(KxLinkPacket* destination, const KxLinkPacket* source) {
  return WriteTo("KxLinkPacketCopy", destination, [&](kx::LinkPacket& found) {
    kx::LinkPacket* from = nullptr;
    const KxLinkResult live = Live(source, from);
    if (live != KX_LINK_OK) {
      return live;
    }
    // The bytes as they are, a rest that does not decode included.
    const kx::Packet& copied = *from->content;
    if (&copied != found.writable) {
      found.writable->AssignContent(copied.command,
                                    reinterpret_cast<const uint8_t*>(copied.bytes.data()),
                                    copied.bytes.size());
    }
    found.cursor = 0;
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketReadInt32(KxLinkPacket* packet, int32_t* value) {
  return ReadKind("KxLinkPacketReadInt32", packet, kx::ValueTag::kInt32,
                  [&](const kx::DecodedCell& cell) {
                    if (value == nullptr) {
                      return KX_LINK_NULL_ARGUMENT;
                    }
                    *value = static_cast<int32_t>(cell.number);
                    return KX_LINK_OK;
                  });
}

KxLinkResult KxLinkPacketReadInt64(KxLinkPacket* packet, int64_t* value) {
  return ReadKind("KxLinkPacketReadInt64", packet, kx::ValueTag::kInt64,
                  [&](const kx::DecodedCell& cell) {
                    if (value == nullptr) {
                      return KX_LINK_NULL_ARGUMENT;
                    }
                    *value = cell.number;
                    return KX_LINK_OK;
                  });
}

KxLinkResult KxLinkPacketReadText(KxLinkPacket* packet, char* buffer, size_t size, size_t* needed) {
  return ReadKind("KxLinkPacketReadText", packet, kx::ValueTag::kNarrowText,
                  [&](const kx::DecodedCell& cell) {
                    return kx::CopyText(std::string_view(reinterpret_cast<const char*>(cell.text),
                                                         static_cast<size_t>(cell.textLength)),
                                        buffer, size, needed);
                  });
}

KxLinkResult KxLinkPacketReadWideUtf8(KxLinkPacket* packet, char* buffer, size_t size,
                                      size_t* needed) {
  return ReadKind("KxLinkPacketReadWideUtf8", packet, kx::ValueTag::kWideText,
                  [&](const kx::DecodedCell& cell) {
                    return kx::CopyUtf16LeAsUtf8(cell.text, static_cast<size_t>(cell.textLength),
                                                 buffer, size, needed);
                  });
}

KxLinkResult KxLinkPacketReadWideUtf16(KxLinkPacket* packet, uint16_t* buffer, size_t size,
                                       size_t* needed) {
  return ReadKind("KxLinkPacketReadWideUtf16", packet, kx::ValueTag::kWideText,
                  [&](const kx::DecodedCell& cell) {
                    return kx::CopyUtf16Le(cell.text, static_cast<size_t>(cell.textLength), buffer,
                                           size, needed);
                  });
}

KxLinkResult KxLinkPacketNextKind(const KxLinkPacket* packet, int32_t* kind) {
  return kx::LinkCall({"KxLinkPacketNextKind"}, [&] {
    if (kind == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    kx::LinkPacket* found = nullptr;
    KxLinkResult result = Live(packet, found);
    kx::DecodedCell cell;
    if (result == KX_LINK_OK) {
      result = CellAtCursor(*found, cell);
    }
    if (result == KX_LINK_OK) {
      *kind = static_cast<int32_t>(cell.tag);
    }
    return result;
  });
}

KxLinkResult KxLinkPacketSkip(KxLinkPacket* packet) {
  return WithPacket("KxLinkPacketSkip", packet, [&](kx::LinkPacket& found) {
    kx::DecodedCell cell;
    const KxLinkResult result = CellAtCursor(found, cell);
    if (result == KX_LINK_OK) {
      found.cursor += cell.size;
    }
    return result;
  });
}

KxLinkResult KxLinkPacketPosition(const KxLinkPacket* packet, size_t* offset, size_t* size) {
  return WithPacket("KxLinkPacketPosition", packet, [&](const kx::LinkPacket& found) {
    if (offset == nullptr || size == nullptr) {
      return KX_LINK_NULL_ARGUMENT;
    }
    *offset = found.cursor;
    *size = found.content->bytes.size();
    return KX_LINK_OK;
  });
}

KxLinkResult KxLinkPacketRewind(KxLinkPacket* packet) {
  return WithPacket("KxLinkPacketRewind", packet, [&](kx::LinkPacket& found) {
    found.cursor = 0;
    return KX_LINK_OK;
  });
}
