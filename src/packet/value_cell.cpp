#include "packet/value_cell.h"

#include <cstring>

namespace kx {

size_t EncodedCellSize(const CellValue& value) {
  switch (value.tag) {
    case 1:
      return static_cast<size_t>(value.textLength) + 6;
    case 2:
      return 5;
    case 3:
      return 9;
    case 4:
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
  dest[0] = value.tag;
  switch (value.tag) {
    case 0:
      return 1;
    case 1:
      return EncodeText(value, 1, dest, capacity);
    case 2:
      if (capacity < 5) {
        return 0;
      }
      StoreI32(dest + 1, static_cast<int32_t>(value.number));
      return 5;
    case 3:
      if (capacity < 9) {
        return 0;
      }
      StoreI64(dest + 1, value.number);
      return 9;
    case 4:
      return EncodeText(value, 2, dest, capacity);
    default:
      return 0;
  }
}

namespace {

// A text cell: length field, `unit`-byte characters and one terminator unit.
bool DecodeText(const uint8_t* data, size_t pos, size_t end, size_t unit, DecodedCell& out) {
  if (end - pos < 5) {
    return false;
  }
  const int32_t count = LoadI32(data + pos + 1);
  if (count < 0) {
    return false;
  }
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
  out = DecodedCell{};
  out.tag = data[pos];
  switch (out.tag) {
    case 0:
      out.size = 1;
      return true;
    case 1:
      return DecodeText(data, pos, end, 1, out);
    case 2:
      if (end - pos < 5) {
        return false;
      }
      out.size = 5;
      out.number = LoadI32(data + pos + 1);
      return true;
    case 3:
      if (end - pos < 9) {
        return false;
      }
      out.size = 9;
      out.number = LoadI64(data + pos + 1);
      return true;
    case 4:
      return DecodeText(data, pos, end, 2, out);
    default:
      return false;
  }
}

}  // namespace kx
