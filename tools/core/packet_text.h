// The tools' notation (value_text.h) over the library's packets and cells:
// what kxinspect prints of the region and what the tests' stand-ins send
// and answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "packet/packet.h"
#include "packet/value_cell.h"
#include "value_text.h"

namespace kx {

// ValueKind numbers the kinds as the wire's tags do.
constexpr ValueKind KindOfTag(ValueTag tag) {
  return static_cast<ValueKind>(tag);
}
static_assert(KindOfTag(ValueTag::kEmpty) == ValueKind::kEmpty &&
              KindOfTag(ValueTag::kNarrowText) == ValueKind::kNarrowText &&
              KindOfTag(ValueTag::kInt32) == ValueKind::kInt32 &&
              KindOfTag(ValueTag::kInt64) == ValueKind::kInt64 &&
              KindOfTag(ValueTag::kWideText) == ValueKind::kWideText);

void AppendValue(Packet& packet, const TypedValue& value);

// One decoded cell in the notation.
std::string FormatCell(const DecodedCell& cell);

// Every cell of data[0, size) in the notation, separated by spaces. A damaged
// or truncated cell ends the decoding: the cells before it are printed and the
// rest is marked as `<undecodable N bytes at offset P>`.
std::string FormatCells(const uint8_t* data, size_t size);

}  // namespace kx
