/*
 * Appends typed cells to the packet's byte string and reads them back in order through `readPos`.
 * The writers go through Append, which sizes and encodes a value with the value-cell functions;
 * the readers go through CellAtCursor and advance by the size it decoded. Writing does not move
 * the cursor, and reading does not change the bytes.
 */
#include "packet/packet.h"

#include <cstring>
#include <limits>
#include <new>

namespace kx {

namespace {

// Text lengths travel as signed 32-bit counts; a longer text cannot be
// encoded, so it is refused rather than written with a wrapped length.
constexpr size_t kMaxTextBytes = std::numeric_limits<int32_t>::max() - 7;

}  // namespace

// The resize comes before any write, so an allocation failure leaves the old cells intact.
// EncodedCellSize and EncodeValueCell must agree, since the encoder's result is not looked at.
void Packet::Append(const CellValue& value) {
  const size_t size = EncodedCellSize(value);
  const size_t old = bytes.size();
  bytes.resize(old + size);
  EncodeValueCell(value, reinterpret_cast<uint8_t*>(bytes.data()) + old, size);
}

void Packet::WriteInt32(int32_t value) {
  Append(CellValue::Int32(value));
}

void Packet::WriteInt64(int64_t value) {
  Append(CellValue::Int64(value));
}

void Packet::WriteNarrow(std::string_view text) {
  if (text.size() > kMaxTextBytes) {
    throw std::bad_alloc();
  }
  Append(CellValue::Narrow(text.data(), static_cast<int32_t>(text.size())));
}

void Packet::WriteWide(std::u16string_view units) {
  // At the limit of 1073741820 units the cell takes 2m + 7 = 2147483647 bytes, still a signed
  // 32-bit size.
  if (units.size() > kMaxTextBytes / 2) {
    throw std::bad_alloc();
  }
  Append(CellValue::Wide(units.data(), static_cast<int32_t>(units.size())));
}

bool Packet::CellAtCursor(DecodedCell& cell) const {
  // Compared in 64 bits, before the cast to size_t. The cursor can lie past the end, since
  // AssignContent may bring shorter bytes and keeps it.
  if (readPos >= bytes.size()) {
    return false;
  }
  return DecodeValueCell(reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<size_t>(readPos), bytes.size(), cell);
}

int32_t Packet::ReadInt32() {
  DecodedCell cell;
  if (!CellAtCursor(cell) || cell.tag != ValueTag::kInt32) {
    return 0;
  }
  readPos += cell.size;
  return static_cast<int32_t>(cell.number);
}

int64_t Packet::ReadInt64() {
  DecodedCell cell;
  if (!CellAtCursor(cell) || cell.tag != ValueTag::kInt64) {
    return 0;
  }
  readPos += cell.size;
  return cell.number;
}

const char* Packet::ReadNarrow() {
  DecodedCell cell;
  if (!CellAtCursor(cell)) {
    return kEmptyText;
  }
  readPos += cell.size;
  // The cell's own terminator ends the text; an embedded 0 ends it earlier,
  // which is what a reader of a NUL-terminated string sees anyway.
  return cell.tag == ValueTag::kNarrowText ? reinterpret_cast<const char*>(cell.text) : kEmptyText;
}

WideTextRef Packet::ReadWide() {
  DecodedCell cell;
  if (!CellAtCursor(cell)) {
    return {};
  }
  readPos += cell.size;
  if (cell.tag != ValueTag::kWideText) {
    return {};
  }
  return {cell.text, cell.textLength};
}

void Packet::AssignContent(int32_t newCommand, const uint8_t* data, size_t length) {
  // Assigned before the command: if this throws, the command keeps its old value.
  bytes.assign(reinterpret_cast<const char*>(data), length);
  command = newCommand;
}

void Packet::Reset() {
  command = kInvalidCommand;
  bytes.clear();
  readPos = 0;
}

std::u16string CopyWideUnits(const uint8_t* units, int32_t count) {
  std::u16string out;
  out.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // Built byte by byte because the source may be unaligned: 0x34 0x12 gives the unit 0x1234.
    const auto unit = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
    if (unit == 0) {
      break;
    }
    out.push_back(unit);
  }
  return out;
}

}  // namespace kx
