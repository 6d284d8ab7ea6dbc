/*
 * Checks how Packet lays out its tagged cells and how its readers move through them. Writers
 * append at the end and readers start at readPos, independently of each other, so a test can build
 * a packet, set the cursor by hand and see what a reader makes of that spot. The rules for
 * matching, foreign and broken cells stand in one table, ReadCases, which a single test walks with
 * a new packet for each row. Bytes that no writer produces are put in through Fill.
 */
#include "packet/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kx {
namespace {

using Bytes = std::vector<uint8_t>;

// Turns the packet's chars into unsigned bytes, so that a value such as 0xE9 compares equal to the
// literal even where char is signed.
Bytes BytesOf(const Packet& packet) {
  return Bytes(packet.bytes.begin(), packet.bytes.end());
}

// Replaces the bytes but leaves the command and the cursor as they are; a test that wants another
// starting point sets readPos itself.
void Fill(Packet& packet, const Bytes& bytes) {
  packet.AssignContent(packet.command, bytes.data(), bytes.size());
}

TEST(PacketTest, NewPacketIsEmptyWithInvalidCommand) {
  Packet packet;
  EXPECT_EQ(packet.command, static_cast<int32_t>(0xDEADBEEF));
  // The same 32 bits read as a signed number: 3735928559 - 4294967296 = -559038737.
  EXPECT_EQ(packet.command, -559038737);
  EXPECT_TRUE(packet.bytes.empty());
  EXPECT_EQ(packet.readPos, 0u);
  EXPECT_EQ(packet.ReadInt32(), 0);
  EXPECT_EQ(packet.readPos, 0u);
}

TEST(PacketTest, WritersAppendExactCellBytesAndLeaveCommandAndCursor) {
  Packet packet;
  packet.command = 7;
  // A cursor away from 0 shows that the writers neither write at it nor move it.
  packet.readPos = 3;
  packet.WriteInt32(7);
  packet.WriteNarrow("hi");
  packet.WriteInt64(-2);
  packet.WriteNarrow({});
  packet.WriteWide(u"abc");
  packet.WriteWide({});
  // Each cell is a tag byte and then its value, lowest byte first. Text has a 4-byte length before
  // it and a zero after it that the length doesn't count. Wide text counts units, not bytes, and
  // ends in a 2-byte zero: u"abc" takes 1 + 4 + 6 + 2 = 13 bytes.
  const Bytes expected = {
      0x02, 0x07, 0x00, 0x00, 0x00,                                            // 7
      0x01, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00,                          // hi
      0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                    // -2
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                                      // ""
      0x04, 0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00,  // abc
      0x00,                                                                    //
      0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                // u""
  };
  EXPECT_EQ(BytesOf(packet), expected);
  EXPECT_EQ(packet.command, 7);
  EXPECT_EQ(packet.readPos, 3u);
}

TEST(PacketTest, NarrowTextIsWrittenByteForByte) {
  Packet packet;
  const std::string text = "\xE9\xFF\x01";
  packet.WriteNarrow(text);
  EXPECT_EQ(BytesOf(packet), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0xE9, 0xFF, 0x01, 0x00}));
}

TEST(PacketTest, ValuesReadBackInTheOrderWritten) {
  Packet packet;
  packet.WriteInt32(7);
  packet.WriteNarrow("hi");
  packet.WriteInt64(INT64_MIN);
  packet.WriteWide(u"\u00E9z");
  EXPECT_EQ(packet.ReadInt32(), 7);
  EXPECT_STREQ(packet.ReadNarrow(), "hi");
  EXPECT_EQ(packet.ReadInt64(), INT64_MIN);
  const WideTextRef wide = packet.ReadWide();
  EXPECT_EQ(CopyWideUnits(wide.units, wide.count), u"\u00E9z");
  EXPECT_EQ(packet.readPos, packet.bytes.size());
  // All cells are used up, so the reader gives the empty text and the cursor stays at the end.
  EXPECT_STREQ(packet.ReadNarrow(), "");
  EXPECT_EQ(packet.readPos, packet.bytes.size());
}

enum class Reader { kInt32, kInt64, kNarrow, kWide };

// What one reader returns and how far it moves the cursor, for the cell at
// the start of the bytes.
struct ReadCase {
  const char* label;
  Bytes bytes;
  Reader reader;
  int64_t number;      // integer readers
  std::string narrow;  // text readers: the narrow text, or the wide text's ASCII units
  uint64_t advance;
};

// The integer readers move only over a cell of their own kind. The text readers also step over a
// whole cell of another kind and return empty text: the wide cell read as narrow moves the cursor
// by 1 + 4 + 4 + 2 = 11. A cut cell or an unknown tag has no length to step over, so the cursor
// stays.
std::vector<ReadCase> ReadCases() {
  const Bytes int32 = {0x02, 0x07, 0x00, 0x00, 0x00};
  const Bytes int64 = {0x03, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const Bytes narrow = {0x01, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00};
  const Bytes wide = {0x04, 0x02, 0x00, 0x00, 0x00, 0x68, 0x00, 0x69, 0x00, 0x00, 0x00};
  const Bytes empty = {0x00};
  const Bytes truncated = {0x02, 0x07, 0x00, 0x00};
  const Bytes badTag = {0x07, 0x07, 0x00, 0x00, 0x00};
  return {
      {"int32 by int32", int32, Reader::kInt32, 7, "", 5},
      {"int64 by int32", int64, Reader::kInt32, 0, "", 0},
      {"narrow by int32", narrow, Reader::kInt32, 0, "", 0},
      {"empty by int32", empty, Reader::kInt32, 0, "", 0},
      {"truncated by int32", truncated, Reader::kInt32, 0, "", 0},
      {"int64 by int64", int64, Reader::kInt64, 9, "", 9},
      {"int32 by int64", int32, Reader::kInt64, 0, "", 0},
      {"wide by int64", wide, Reader::kInt64, 0, "", 0},
      {"narrow by narrow", narrow, Reader::kNarrow, 0, "hi", 8},
      {"int32 by narrow", int32, Reader::kNarrow, 0, "", 5},
      {"wide by narrow", wide, Reader::kNarrow, 0, "", 11},
      {"empty by narrow", empty, Reader::kNarrow, 0, "", 1},
      {"truncated by narrow", truncated, Reader::kNarrow, 0, "", 0},
      {"bad tag by narrow", badTag, Reader::kNarrow, 0, "", 0},
      {"nothing by narrow", {}, Reader::kNarrow, 0, "", 0},
      {"wide by wide", wide, Reader::kWide, 0, "hi", 11},
      {"narrow by wide", narrow, Reader::kWide, 0, "", 8},
      {"int64 by wide", int64, Reader::kWide, 0, "", 9},
      {"truncated by wide", truncated, Reader::kWide, 0, "", 0},
      {"bad tag by wide", badTag, Reader::kWide, 0, "", 0},
  };
}

TEST(PacketTest, ReadersFollowTheCursorRules) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.label);
    Packet packet;
    Fill(packet, c.bytes);
    switch (c.reader) {
      case Reader::kInt32:
        EXPECT_EQ(packet.ReadInt32(), c.number);
        break;
      case Reader::kInt64:
        EXPECT_EQ(packet.ReadInt64(), c.number);
        break;
      case Reader::kNarrow:
        EXPECT_EQ(std::string(packet.ReadNarrow()), c.narrow);
        break;
      case Reader::kWide: {
        const WideTextRef text = packet.ReadWide();
        const std::u16string units = CopyWideUnits(text.units, text.count);
        // Each unit is narrowed to a char, which keeps its value only because the table's wide
        // texts are ASCII.
        EXPECT_EQ(std::string(units.begin(), units.end()), c.narrow);
        break;
      }
    }
    EXPECT_EQ(packet.readPos, c.advance);
  }
}

TEST(PacketTest, EmptyTextIsTheConstantEmptyString) {
  Packet packet;
  packet.WriteInt32(1);
  // Compares addresses, not characters. The first read steps over the integer and the second finds
  // the end, and both give the same constant.
  EXPECT_EQ(packet.ReadNarrow(), kEmptyText);
  EXPECT_EQ(packet.ReadNarrow(), kEmptyText);
}

TEST(PacketTest, ReadersStartAtTheCursorInsideTheBytes) {
  Packet packet;
  packet.WriteInt32(1);
  packet.WriteInt32(2);
  packet.readPos = 5;
  EXPECT_EQ(packet.ReadInt32(), 2);
  // A cursor inside a cell reads what is there: 01 starts a narrow text whose
  // length runs past the end, so nothing is consumed.
  packet.readPos = 1;
  // The four bytes after the 01 are 00 00 00 02, the last being the next cell's tag. As a length
  // that is 33554432, in a packet of 10 bytes.
  EXPECT_STREQ(packet.ReadNarrow(), "");
  EXPECT_EQ(packet.readPos, 1u);
}

TEST(PacketTest, CursorPastTheBytesStaysWhereItIs) {
  Packet packet;
  packet.WriteInt32(1);
  packet.readPos = 100;
  EXPECT_EQ(packet.ReadInt32(), 0);
  EXPECT_EQ(packet.ReadInt64(), 0);
  EXPECT_STREQ(packet.ReadNarrow(), "");
  EXPECT_EQ(packet.ReadWide().units, nullptr);
  EXPECT_EQ(packet.readPos, 100u);
}

TEST(PacketTest, ReplyReplacesCommandAndBytesButKeepsTheCursor) {
  Packet request;
  request.WriteInt32(1);
  request.WriteInt32(2);
  Packet reply;
  reply.WriteInt32(10);
  // Moves the cursor to 5, past the only cell. After the content is replaced, the same 5 is the
  // start of the second cell, so the next read gives 2 and not 1.
  EXPECT_EQ(reply.ReadInt32(), 10);
  reply.AssignContent(42, reinterpret_cast<const uint8_t*>(request.bytes.data()),
                      request.bytes.size());
  EXPECT_EQ(reply.command, 42);
  EXPECT_EQ(reply.bytes, request.bytes);
  EXPECT_EQ(reply.readPos, 5u);
  EXPECT_EQ(reply.ReadInt32(), 2);
}

TEST(PacketTest, ResetGivesANewPacketsState) {
  Packet packet;
  packet.command = 3;
  packet.WriteInt32(1);
  packet.ReadInt32();
  packet.Reset();
  EXPECT_EQ(packet.command, kInvalidCommand);
  EXPECT_TRUE(packet.bytes.empty());
  EXPECT_EQ(packet.readPos, 0u);
}

TEST(PacketTest, NarrowTextPointerSurvivesFurtherReads) {
  Packet packet;
  packet.WriteNarrow("first");
  packet.WriteNarrow("second");
  packet.WriteInt32(3);
  const char* first = packet.ReadNarrow();
  const char* second = packet.ReadNarrow();
  packet.ReadInt32();
  packet.ReadNarrow();
  // The text starts after the tag and the 4-byte length, and the pointer leads into the packet's
  // own bytes, not to a copy. Reading leaves it valid; a write may move the bytes and end that.
  EXPECT_EQ(first, packet.bytes.data() + 5);
  EXPECT_STREQ(first, "first");
  EXPECT_STREQ(second, "second");
}

TEST(PacketTest, WideTextIsReadUnalignedAndStopsAtTheFirstZeroUnit) {
  Packet packet;
  packet.WriteInt32(0);
  // Count 3, units 'a', 0, 'b': a reader takes the units before the first 0.
  Fill(packet,
       {0x00, 0x04, 0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00, 0x00, 0x00});
  packet.readPos = 1;
  const WideTextRef text = packet.ReadWide();
  // The reader reports the stored count of 3 unchanged; it is CopyWideUnits that stops at the zero
  // unit and gives one character.
  EXPECT_EQ(text.count, 3);
  // The cell starts at 1, after the empty cell, and its units follow 5 bytes later.
  EXPECT_EQ(text.units, reinterpret_cast<const uint8_t*>(packet.bytes.data()) + 6);
  EXPECT_EQ(CopyWideUnits(text.units, text.count), u"a");
  EXPECT_EQ(CopyWideUnits(text.units, 0), u"");
}

}  // namespace
}  // namespace kx
