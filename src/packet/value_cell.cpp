/*
 * Turns a value into its cell and a cell back into a value, with one layout shared by three
 * functions: EncodedCellSize tells the room needed, EncodeValueCell fills it and DecodeValueCell
 * reads it. A text cell is the tag, a 4-byte length, the characters and one terminator unit, so a
 * change of layout has to be made in all three. Decoding copies no text; it gives a pointer into
 * the caller's data.
 */
#include "packet/value_cell.h"

#include <cstring>

namespace kx {

size_t EncodedCellSize(const CellValue& value) {
  switch (value.tag) {
    case ValueTag::kNarrowText:
      // Tag 1, length 4 and terminator 1 make the 6: "abc" takes 9 bytes.
      return static_cast<size_t>(value.textLength) + 6;
    case ValueTag::kInt32:
      return 5;
    case ValueTag::kInt64:
      return 9;
    case ValueTag::kWideText:
      return 2 * static_cast<size_t>(value.textLength) + 7;
    default:
      return 1;
  }
}

namespace {

// Writes a length-prefixed text with its terminator of `unit` bytes.
size_t EncodeText(const CellValue& value, size_t unit, uint8_t* dest, size_t capacity) {
  // A negative length describes no text; refusing it keeps the copy below
  // from running off the source.
  if (capacity < 5 || value.textLength < 0) {
    return 0;
  }
  StoreI32(dest + 1, value.textLength);
  const size_t bytes = unit * static_cast<size_t>(value.textLength);
  const size_t total = bytes + 5 + unit;
  if (capacity < total) {
    return 0;
  }
  // An empty text may come with a null pointer, which memcpy must not be given even for 0 bytes.
  if (bytes != 0) {
    std::memcpy(dest + 5, value.text, bytes);
  }
  std::memset(dest + 5 + bytes, 0, unit);
  return total;
}

}  // namespace

size_t EncodeValueCell(const CellValue& value, uint8_t* dest, size_t capacity) {
  if (capacity == 0) {
    return 0;
  }
  dest[0] = static_cast<uint8_t>(value.tag);
  switch (value.tag) {
    case ValueTag::kEmpty:
      return 1;
    case ValueTag::kNarrowText:
      return EncodeText(value, 1, dest, capacity);
    case ValueTag::kInt32:
      if (capacity < 5) {
        return 0;
      }
      StoreI32(dest + 1, static_cast<int32_t>(value.number));
      return 5;
    case ValueTag::kInt64:
      if (capacity < 9) {
        return 0;
      }
      StoreI64(dest + 1, value.number);
      return 9;
    case ValueTag::kWideText:
      return EncodeText(value, 2, dest, capacity);
    default:
      return 0;
  }
}

namespace {

// A text cell: length field, `unit`-byte characters and one terminator unit.
bool DecodeText(const uint8_t* data, size_t pos, size_t end, size_t unit, DecodedCell& out) {
  // The caller has tested pos < end, so this subtraction cannot wrap.
  if (end - pos < 5) {
    return false;
  }
  const int32_t count = LoadI32(data + pos + 1);
  if (count < 0) {
    return false;
  }
  // Summed in 64 bits: a wide count of 2147483647 gives 4294967301, which in 32 bits would wrap to
  // 5 and pass the test below.
  const uint64_t size = 5 + unit * static_cast<uint64_t>(count) + unit;
  if (size > end - pos) {
    return false;
  }
  out.size = static_cast<size_t>(size);
  out.text = data + pos + 5;
  out.textLength = count;
  return true;
}

}  // namespace

bool DecodeValueCell(const uint8_t* data, size_t pos, size_t end, DecodedCell& out) {
  if (pos >= end) {
    return false;
  }
  // Clears what an earlier cell left, so a number cell carries no text pointer. After a false
  // return `out` may already hold the new tag.
  out = DecodedCell{};
  out.tag = static_cast<ValueTag>(data[pos]);
  switch (out.tag) {
    case ValueTag::kEmpty:
      out.size = 1;
      return true;
    case ValueTag::kNarrowText:
      return DecodeText(data, pos, end, 1, out);
    case ValueTag::kInt32:
      if (end - pos < 5) {
        return false;
      }
      out.size = 5;
      out.number = LoadI32(data + pos + 1);
      return true;
    case ValueTag::kInt64:
      if (end - pos < 9) {
        return false;
      }
      out.size = 9;
      out.number = LoadI64(data + pos + 1);
      return true;
    case ValueTag::kWideText:
      return DecodeText(data, pos, end, 2, out);
    default:
      return false;
  }
}

}  // namespace kx
