/*
 * Checks the byte form of tagged value cells in both directions. One table pairs byte sequences
 * with the value they encode, or with nothing when they hold no cell. A single test decodes and
 * encodes its rows, then repeats both with every shorter length. The remaining tests cover what
 * the table cannot express: positions at or past the end, terminators that are not zero, and
 * values the encoder must refuse.
 */
#include "packet/value_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace kx {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr char16_t kWideA[] = u"A";
constexpr char16_t kWideXyz[] = u"xyz";

// One row per byte sequence: a complete cell with the value it encodes, or
// bytes that hold no cell at all.
struct CellCase {
  const char* label;
  Bytes bytes;
  // With nullopt, decoding must fail and the row takes no part in the encoding and truncation
  // checks.
  std::optional<CellValue> value;
};

// Numbers are stored low byte first: 0x00 0x00 0x00 0x80 after tag 2 is 0x80000000, which is
// INT32_MIN.
const std::vector<CellCase>& CellCases() {
  static const std::vector<CellCase> cases = {
      {"empty", {0x00}, CellValue{}},
      {"int32 5", {0x02, 0x05, 0x00, 0x00, 0x00}, CellValue::Int32(5)},
      {"int32 min", {0x02, 0x00, 0x00, 0x00, 0x80}, CellValue::Int32(INT32_MIN)},
      {"int64 -2", {0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, CellValue::Int64(-2)},
      {"int64 high word",
       {0x03, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00},
       CellValue::Int64(0x0000000200000001)},
      {"narrow abc",
       {0x01, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00},
       CellValue::Narrow("abc", 3)},
      {"narrow empty", {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, CellValue::Narrow("", 0)},
      {"wide empty", {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, CellValue::Wide(u"", 0)},
      {"wide A",
       {0x04, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00},
       CellValue::Wide(kWideA, 1)},
      {"wide xyz",
       {0x04, 0x03, 0x00, 0x00, 0x00, 0x78, 0x00, 0x79, 0x00, 0x7A, 0x00, 0x00, 0x00},
       CellValue::Wide(kWideXyz, 3)},
      {"int32 cut short", {0x02, 0x05, 0x00, 0x00}, std::nullopt},
      {"tag 5", {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, std::nullopt},
      {"tag 255", {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}, std::nullopt},
      {"narrow length -1", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, std::nullopt},
      {"wide count -1", {0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}, std::nullopt},
      // Lengths whose size wraps 32-bit arithmetic round to a small size.
      {"narrow length max", {0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00}, std::nullopt},
      {"wide count max", {0x04, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00}, std::nullopt},
      {"wide count 2^31 / 2", {0x04, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00}, std::nullopt},
      {"narrow length past end",
       {0x01, 0x04, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00},
       std::nullopt},
  };
  return cases;
}

// Size of the text without its terminator: 3 for narrow "abc", 6 for wide "xyz". The length must
// not be negative, as the cast to size_t would make it huge.
size_t PayloadBytes(const CellValue& value) {
  return static_cast<size_t>(value.textLength) * (value.tag == ValueTag::kWideText ? 2 : 1);
}

// Decodes `bytes` placed after a few bytes of other data in a buffer of
// exactly that size, so that the sanitizers catch any read outside
// [pos, end). A found text is given as its offset from the cell's start.
struct Decoded {
  bool found = false;
  DecodedCell cell;
  // Stays -1 when no cell is found or the cell has no text.
  ptrdiff_t textOffset = -1;
};

Decoded DecodeAfterPrefix(const Bytes& bytes) {
  constexpr size_t kPrefix = 3;
  // The filler is itself the int32 tag, so reading from the buffer's start instead of pos shows
  // up: the "int32 5" row would give 0x05020202.
  Bytes data(kPrefix + bytes.size(), 0x02);
  std::copy(bytes.begin(), bytes.end(), data.begin() + kPrefix);
  Decoded result;
  result.found = DecodeValueCell(data.data(), kPrefix, data.size(), result.cell);
  if (result.found && result.cell.text != nullptr) {
    result.textOffset = result.cell.text - (data.data() + kPrefix);
    // The buffer dies on return, so the text is moved to the same offset in the caller's bytes,
    // which must outlive the result.
    result.cell.text = bytes.data() + result.textOffset;
  }
  return result;
}

TEST(ValueCellTest, TableOfCellsDecodesEncodesAndRejectsTruncation) {
  for (const CellCase& c : CellCases()) {
    SCOPED_TRACE(c.label);
    const Decoded decoded = DecodeAfterPrefix(c.bytes);
    // A mismatch ends the whole test, because the checks below rely on the decoded cell.
    ASSERT_EQ(decoded.found, c.value.has_value());
    if (!c.value) {
      continue;
    }
    const CellValue& value = *c.value;
    const DecodedCell& cell = decoded.cell;
    EXPECT_EQ(cell.tag, value.tag);
    // For "narrow abc" this is 1 tag byte, 4 length bytes, 3 characters and 1 terminator, 9 in
    // all.
    EXPECT_EQ(cell.size, c.bytes.size());
    EXPECT_EQ(EncodedCellSize(value), c.bytes.size());
    if (value.tag == ValueTag::kInt32 || value.tag == ValueTag::kInt64) {
      EXPECT_EQ(cell.number, value.number);
    }
    if (value.tag == ValueTag::kNarrowText || value.tag == ValueTag::kWideText) {
      // Text starts behind the tag byte and the four-byte length.
      EXPECT_EQ(decoded.textOffset, 5);
      EXPECT_EQ(cell.textLength, value.textLength);
      EXPECT_EQ(std::memcmp(cell.text, value.text, PayloadBytes(value)), 0);
    }

    // Exactly the cell's bytes, and nothing written past the capacity.
    Bytes out(c.bytes.size() + 4, 0xCC);
    EXPECT_EQ(EncodeValueCell(value, out.data(), c.bytes.size()), c.bytes.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + c.bytes.size()), c.bytes);
    EXPECT_EQ(Bytes(out.begin() + c.bytes.size(), out.end()), Bytes(4, 0xCC));

    // Every proper prefix must be refused, the empty one included; a five-byte int32 cell is tried
    // with 0 to 4 bytes.
    for (size_t length = 0; length < c.bytes.size(); ++length) {
      SCOPED_TRACE("first " + std::to_string(length) + " bytes");
      const Bytes prefix(c.bytes.begin(), c.bytes.begin() + length);
      EXPECT_FALSE(DecodeAfterPrefix(prefix).found);

      Bytes small(c.bytes.size(), 0xCC);
      EXPECT_EQ(EncodeValueCell(value, small.data(), length), 0u);
      // Only bytes from the stated capacity onwards must be untouched; what a refused encoding
      // leaves below it is not checked.
      EXPECT_EQ(Bytes(small.begin() + length, small.end()), Bytes(c.bytes.size() - length, 0xCC));
    }
  }
}

TEST(ValueCellTest, DecodingAtOrPastTheEndFindsNoCell) {
  const Bytes data = {0x02, 0x05, 0x00, 0x00, 0x00};
  DecodedCell cell;
  EXPECT_FALSE(DecodeValueCell(data.data(), 5, 5, cell));
  // An unsigned end minus pos would wrap round here, 5 - 6 becoming a huge remainder, so the
  // position has to be checked against the end.
  EXPECT_FALSE(DecodeValueCell(data.data(), 6, 5, cell));
  // The end bounds the cell even when the buffer goes on.
  EXPECT_FALSE(DecodeValueCell(data.data(), 0, 4, cell));
  EXPECT_TRUE(DecodeValueCell(data.data(), 0, 5, cell));
}

// Both cells carry 0x7A where the terminator belongs. Those bytes still count towards the size, 1
// + 4 + 1 + 1 = 7 and 1 + 4 + 2 + 2 = 9, but not towards textLength.
TEST(ValueCellTest, TerminatorValueIsNotTested) {
  const Bytes narrow = {0x01, 0x01, 0x00, 0x00, 0x00, 0x41, 0x7A};
  const Bytes wide = {0x04, 0x01, 0x00, 0x00, 0x00, 0x41, 0x00, 0x7A, 0x7A};
  DecodedCell cell;
  ASSERT_TRUE(DecodeValueCell(narrow.data(), 0, narrow.size(), cell));
  EXPECT_EQ(cell.size, 7u);
  EXPECT_EQ(cell.textLength, 1);
  ASSERT_TRUE(DecodeValueCell(wide.data(), 0, wide.size(), cell));
  EXPECT_EQ(cell.size, 9u);
  EXPECT_EQ(cell.textLength, 1);
}

TEST(ValueCellTest, EncodingRefusesUnknownTagsAndNegativeLengths) {
  const CellValue refused[] = {
      CellValue{static_cast<ValueTag>(5), 0, nullptr, 0},
      CellValue{static_cast<ValueTag>(255), 0, nullptr, 0},
      CellValue::Narrow("abc", -1),
      CellValue::Wide(kWideXyz, -1),
  };
  for (const CellValue& value : refused) {
    SCOPED_TRACE(static_cast<int>(value.tag));
    // Far more room than these values could need, so a result of 0 comes from the value and not
    // from the capacity.
    Bytes out(64, 0xCC);
    EXPECT_EQ(EncodeValueCell(value, out.data(), out.size()), 0u);
  }
  // An unknown tag still counts as its one tag byte, so a nonzero size does not mean that the
  // value can be encoded.
  EXPECT_EQ(EncodedCellSize(CellValue{static_cast<ValueTag>(5), 0, nullptr, 0}), 1u);
}

}  // namespace
}  // namespace kx
