// The message callers build and read: a command id and a sequence of value
// cells appended in order and read back through a forward-only cursor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "packet/value_cell.h"

namespace kx {

inline constexpr int32_t kInvalidCommand = static_cast<int32_t>(0xDEADBEEF);

// The constant empty text that narrow readers return when there is no text:
// one object for the whole program (a literal may differ between files).
inline constexpr char kEmptyText[] = "";

// A wide text found in a cell: `units` points at `count` UTF-16 units, stored
// little-endian and unaligned inside the packet's bytes.
struct WideTextRef {
  const uint8_t* units = nullptr;
  int32_t count = 0;
};

class Packet {
 public:
  int32_t command = kInvalidCommand;
  // The encoded cells back to back. std::string keeps a 0 byte after its last
  // byte, so a text pointer into the last cell never leads out of storage.
  std::string bytes;
  uint64_t readPos = 0;

  // Writers grow `bytes` by exactly one cell. On allocation failure they
  // throw std::bad_alloc and leave the packet as it was.
  void WriteInt32(int32_t value);
  void WriteInt64(int64_t value);
  void WriteNarrow(std::string_view text);
  void WriteWide(std::u16string_view units);

  // Integer readers consume only a complete cell of their own kind and
  // return 0 otherwise, leaving the cursor.
  int32_t ReadInt32();
  int64_t ReadInt64();
  // Text readers consume any complete cell; they return the text of a cell of
  // their kind and the empty text for any other kind. The narrow text points
  // into `bytes` and stays valid until the bytes change.
  const char* ReadNarrow();
  WideTextRef ReadWide();

  // Replaces command and bytes with those of a transfer; the cursor stays.
  void AssignContent(int32_t newCommand, const uint8_t* data, size_t length);
  // Back to the state of a new packet: kInvalidCommand, no bytes, cursor 0.
  void Reset();

 private:
  void Append(const CellValue& value);
  // The complete cell at the cursor, if any.
  bool CellAtCursor(DecodedCell& cell) const;
};

// Copies `count` little-endian UTF-16 units out of unaligned cell storage,
// stopping at the first 0 unit.
std::u16string CopyWideUnits(const uint8_t* units, int32_t count);

}  // namespace kx
