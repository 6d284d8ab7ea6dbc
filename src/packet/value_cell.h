// The typed value encoding shared by packets, queued messages, the shared
// store and the wake message: a one-byte tag followed by the value's bytes,
// little-endian, unaligned. This is a wire format read by other processes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx {

enum class ValueTag : uint8_t {
  kEmpty = 0,
  kNarrowText = 1,
  kInt32 = 2,
  kInt64 = 3,
  kWideText = 4,
};

// A value to encode: a tag with either a number (kInt32, kInt64) or a text
// with its length (bytes for kNarrowText, UTF-16 units for kWideText).
struct CellValue {
  ValueTag tag = ValueTag::kEmpty;
  int64_t number = 0;
  const void* text = nullptr;
  int32_t textLength = 0;

  static CellValue Int32(int32_t v) { return {ValueTag::kInt32, v, nullptr, 0}; }
  static CellValue Int64(int64_t v) { return {ValueTag::kInt64, v, nullptr, 0}; }
  static CellValue Narrow(const char* s, int32_t n) { return {ValueTag::kNarrowText, 0, s, n}; }
  static CellValue Wide(const char16_t* s, int32_t m) { return {ValueTag::kWideText, 0, s, m}; }
};

// A complete cell found by DecodeValueCell. For texts, `text` points into the
// decoded data and `textLength` counts bytes (kNarrowText) or UTF-16 units
// (kWideText).
struct DecodedCell {
  ValueTag tag = ValueTag::kEmpty;
  size_t size = 0;
  int64_t number = 0;
  const uint8_t* text = nullptr;
  int32_t textLength = 0;
};

// Total encoded size of a value: 1, n + 6, 5, 9 or 2m + 7. Any other tag
// counts 1, as the shared store sizes it.
size_t EncodedCellSize(const CellValue& value);

// Writes the cell into [dest, dest + capacity). Returns the cell's size, or 0
// when it does not fit or the tag is unknown; bytes written before the test
// that failed stay in the destination but form no cell.
size_t EncodeValueCell(const CellValue& value, uint8_t* dest, size_t capacity);

// Looks for a complete cell at `pos` in data[0, end). Never reads outside
// [pos, end). Returns false for no cell: end of data, unknown tag, negative
// length, or a cell whose last byte would lie at or past `end`.
bool DecodeValueCell(const uint8_t* data, size_t pos, size_t end, DecodedCell& out);

// Little-endian helpers for unaligned fields.
inline int32_t LoadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}
inline int64_t LoadI64(const uint8_t* p) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(LoadI32(p))) |
                              static_cast<uint64_t>(static_cast<uint32_t>(LoadI32(p + 4))) << 32);
}
inline void StoreI32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
inline void StoreI64(uint8_t* p, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  StoreI32(p, static_cast<int32_t>(static_cast<uint32_t>(u)));
  StoreI32(p + 4, static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
}

}  // namespace kx
