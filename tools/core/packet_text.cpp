/*
 * Converts between the tools' typed values and packet cells in both directions: AppendValue writes
 * one value to a packet, and FormatCells decodes a byte range cell by cell, with FormatCell
 * wording each one.
 */
#include "packet_text.h"

#include <string>

namespace kx {

void AppendValue(Packet& packet, const TypedValue& value) {
  switch (value.tag) {
    case ValueKind::kEmpty: {
      // An empty value is a single zero byte, appended directly rather than through one of the
      // Write methods.
      const uint8_t emptyCell = 0;
      packet.bytes.append(reinterpret_cast<const char*>(&emptyCell), 1);
      return;
    }
    case ValueKind::kNarrowText:
      packet.WriteNarrow(value.narrow);
      return;
    case ValueKind::kInt32:
      // The value keeps its number in a wider type, so this narrows it; the number must already
      // fit in 32 bits.
      packet.WriteInt32(static_cast<int32_t>(value.number));
      return;
    case ValueKind::kInt64:
      packet.WriteInt64(value.number);
      return;
    case ValueKind::kWideText:
      packet.WriteWide(value.wide);
      return;
  }
}

std::string FormatCell(const DecodedCell& cell) {
  switch (cell.tag) {
    case ValueTag::kEmpty:
      return "empty";
    case ValueTag::kNarrowText:
      return "str:" + FormatNarrowText(std::string_view(reinterpret_cast<const char*>(cell.text),
                                                        static_cast<size_t>(cell.textLength)));
    case ValueTag::kInt32:
    case ValueTag::kInt64:
      return ValueKindName(KindOfTag(cell.tag)) + ":" + std::to_string(cell.number);
    case ValueTag::kWideText:
      return "wstr:" + FormatWideText(CopyWideUnits(cell.text, cell.textLength));
    default:
      return ValueKindName(KindOfTag(cell.tag));
  }
}

std::string FormatCells(const uint8_t* data, size_t size) {
  std::string out;
  size_t pos = 0;
  DecodedCell cell;
  // A failed decode leaves pos at the start of the damaged cell. If 6 of 10 bytes decode, the rest
  // is reported as 4 bytes at offset 6.
  while (pos < size && DecodeValueCell(data, pos, size, cell)) {
    out += out.empty() ? "" : " ";
    out += FormatCell(cell);
    pos += cell.size;
  }
  if (pos < size) {
    out += out.empty() ? "" : " ";
    out += FormatUndecodable(size - pos, pos);
  }
  return out;
}

}  // namespace kx
