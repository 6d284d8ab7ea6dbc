// Packets of kxlink.dll: every kind written and read back, texts read as
// UTF-8 and UTF-16 whatever their length in either, received packets read
// only, handles refused once they name nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link_fixture.h"

namespace kx::test {
namespace {

// Writes one value of each kind, then reads them in the same order, because a packet has a single
// read position that each successful read moves past the value it took.
TEST(LinkPacket, EveryKindReadsBackInOrder) {
  OwnedLinkPacket packet;
  KxLinkPacket* p = packet.get();
  const uint16_t wide[] = {0x4E2D, 0x6587};
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketSetCommand(p, 300));
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteInt32(p, -7));
  // The value needs 41 bits, so a path that narrowed it to 32 bits would read back 0.
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteInt64(p, int64_t{1} << 40));
  // The length is passed explicitly because the text holds a NUL: measured as a C string it would
  // end after one byte instead of three.
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteText(p, "a\0b", 3));
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteWideUtf16(p, wide, 2));

  int32_t kind = 0;
  int32_t small = 0;
  int64_t large = 0;
  EXPECT_EQ(300, CommandOf(p));
  // Asking for the kind does not consume the value, so the typed read after it still finds the -7.
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketNextKind(p, &kind));
  EXPECT_EQ(KX_LINK_KIND_INT32, kind);
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadInt32(p, &small));
  EXPECT_EQ(-7, small);
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadInt64(p, &large));
  EXPECT_EQ(int64_t{1} << 40, large);
  char bytes[4];
  size_t needed = 0;
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadText(p, bytes, sizeof bytes, &needed));
  // The size reported includes the terminating NUL: 3 bytes of text and 1 more, which exactly
  // fills the buffer.
  EXPECT_EQ(4u, needed);
  // Both strings are built with a length, since a plain C string comparison would stop at the
  // embedded NUL and miss a lost "b".
  EXPECT_EQ(std::string("a\0b", 3), std::string(bytes, 3));
  // Two characters of three UTF-8 bytes each: 7 bytes with the NUL.
  char utf8[7];
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadWideUtf8(p, utf8, sizeof utf8, &needed));
  EXPECT_EQ(7u, needed);
  EXPECT_STREQ("\xe4\xb8\xad\xe6\x96\x87", utf8);
  EXPECT_EQ(KX_LINK_END_OF_PACKET, KxLinkPacketNextKind(p, &kind));

  // Rewinding moves only the read position, so the first value can be read a second time.
  // Clearing, below, drops the values and the command as well.
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketRewind(p));
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadInt32(p, &small));
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketClear(p));
  EXPECT_EQ(KX_LINK_INVALID_COMMAND, CommandOf(p));
  EXPECT_EQ(KX_LINK_END_OF_PACKET, KxLinkPacketNextKind(p, &kind));
}

TEST(LinkPacket, WideTextsGoInAsUtf8AndComeOutAsUtf16) {
  OwnedLinkPacket packet;
  // A character outside the 16-bit range (4 bytes), a space, "caf" and a two-byte letter: 10 bytes
  // in UTF-8. In UTF-16 the first becomes a surrogate pair and the last a single unit, so 2 + 1 +
  // 3 + 1 units and the NUL make 8.
  const std::string text = "\xf0\x9f\x98\x80 caf\xc3\xa9";
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteWideUtf8(packet.get(), text.data(), text.size()));
  size_t needed = 0;
  // A null buffer of size 0 asks for the size. The call fails but still sets the count, in 16-bit
  // units, and leaves the read position alone, so the same text can be read next.
  EXPECT_EQ(KX_LINK_BUFFER_TOO_SMALL, KxLinkPacketReadWideUtf16(packet.get(), nullptr, 0, &needed));
  // Must stop the test on a mismatch, as the buffer below is sized from this count.
  ASSERT_EQ(8u, needed);
  std::vector<uint16_t> units(needed);
  EXPECT_EQ(KX_LINK_OK,
            KxLinkPacketReadWideUtf16(packet.get(), units.data(), units.size(), &needed));
  const std::vector<uint16_t> expected = {0xD83D, 0xDE00, ' ', 'c', 'a', 'f', 0xE9, 0};
  EXPECT_EQ(expected, units);
}

TEST(LinkPacket, AReceivedPacketIsReadOnlyAndStaysTheLibrarys) {
  LinkAgent agent;
  ASSERT_EQ(KX_LINK_OK, agent.Open("kx_link_packet_agent", "kx_link_packet_region"));
  std::vector<KxLinkResult> results;
  // Records the results here and compares them after the request has returned. The order of the
  // pushes is the order of the expected list.
  agent.onRequest = [&](const KxLinkMessage& message) {
    results.push_back(KxLinkPacketWriteInt32(message.packet, 1));
    results.push_back(KxLinkPacketDestroy(message.packet));
    results.push_back(KxLinkPacketWriteInt32(message.reply, 5));
  };
  OwnedLinkPacket request(1, "");
  OwnedLinkPacket reply;
  // The agent addresses itself, and its handler has run by the time this returns, so neither the
  // results nor the reply needs pumping first.
  ASSERT_EQ(KX_LINK_OK,
            KxLinkRequest(agent.get(), "kx_link_packet_agent", request.get(), reply.get(), 1000));
  EXPECT_EQ((std::vector<KxLinkResult>{KX_LINK_READ_ONLY, KX_LINK_INVALID_ARGUMENT, KX_LINK_OK}),
            results);
  int32_t value = 0;
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadInt32(reply.get(), &value));
  EXPECT_EQ(5, value);
}

// No call reads through a handle: a destroyed packet, whatever took its
// place since, a callback's packets once it returned, a freed list and a
// value that never was a handle are all refused.
TEST(LinkPacket, HandlesThatNoLongerNameAPacketOrAListAreRefused) {
  KxLinkPacket* destroyed = nullptr;
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketCreate(&destroyed));
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketDestroy(destroyed));
  // Created right after the destruction so that it may take over the freed place. The old handle
  // must not reach it, which the check of command 7 at the end confirms.
  OwnedLinkPacket successor(7, "");
  LinkAgent agent;
  ASSERT_EQ(KX_LINK_OK, agent.Open("kx_link_packet_agent", "kx_link_packet_region"));
  KxLinkPacket* received = nullptr;
  KxLinkPacket* replied = nullptr;
  // Lets both handles escape the callback on purpose; they name packets only while it runs.
  agent.onRequest = [&](const KxLinkMessage& message) {
    received = message.packet;
    replied = message.reply;
  };
  OwnedLinkPacket request(1, "");
  OwnedLinkPacket reply;
  ASSERT_EQ(KX_LINK_OK,
            KxLinkRequest(agent.get(), "kx_link_packet_agent", request.get(), reply.get(), 1000));
  KxLinkList* freed = nullptr;
  ASSERT_EQ(KX_LINK_OK, KxLinkListAgents(agent.get(), &freed));
  ASSERT_EQ(KX_LINK_OK, KxLinkListFree(freed));
  // An arbitrary non-null number; the test itself never dereferences it.
  auto* const forged = reinterpret_cast<KxLinkPacket*>(uintptr_t{0x12345});
  int32_t command = 0;
  size_t count = 0;
  struct Case {
    const char* what;
    std::function<KxLinkResult()> call;
  };
  const Case cases[] = {
      {"read a destroyed packet", [&] { return KxLinkPacketGetCommand(destroyed, &command); }},
      {"destroy a packet twice", [&] { return KxLinkPacketDestroy(destroyed); }},
      {"post a destroyed packet",
       [&] { return KxLinkPost(agent.get(), "kx_link_packet_agent", destroyed); }},
      {"read a received packet after its callback",
       [&] { return KxLinkPacketGetCommand(received, &command); }},
      {"write a reply after its callback", [&] { return KxLinkPacketWriteInt32(replied, 1); }},
      {"count a freed list", [&] { return KxLinkListCount(freed, &count); }},
      {"free a list twice", [&] { return KxLinkListFree(freed); }},
      {"read a made-up packet", [&] { return KxLinkPacketGetCommand(forged, &command); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KX_LINK_CLOSED_HANDLE, c.call()) << c.what;
  }
  EXPECT_EQ(7, CommandOf(successor.get()));
}

TEST(LinkPacket, AnEmptyValueIsSkippedAndThePositionCountsEveryByte) {
  OwnedLinkPacket packet;
  KxLinkPacket* p = packet.get();
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteInt32(p, 5));
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteEmpty(p));
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteText(p, "ab", 2));
  // Cells of 5, 1 and 2 + 6 bytes.
  struct Step {
    // Where the value's cell begins, counted from the start of the packet: 0, then 0 + 5, then 5 +
    // 1. The last cell ends at 6 + 8 = 14, the size expected at each step.
    size_t offset;
    int32_t kind;
  };
  const Step steps[] = {{0, KX_LINK_KIND_INT32}, {5, KX_LINK_KIND_EMPTY}, {6, KX_LINK_KIND_TEXT}};
  // Starts at a value no step expects, so a call that left it unset would show.
  size_t offset = 99;
  size_t size = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.offset);
    int32_t kind = -1;
    EXPECT_EQ(KX_LINK_OK, KxLinkPacketPosition(p, &offset, &size));
    EXPECT_EQ(step.offset, offset);
    EXPECT_EQ(14u, size);
    EXPECT_EQ(KX_LINK_OK, KxLinkPacketNextKind(p, &kind));
    EXPECT_EQ(step.kind, kind);
    // Skipping works on whatever kind comes next, the empty value included, and moves by its whole
    // cell.
    EXPECT_EQ(KX_LINK_OK, KxLinkPacketSkip(p));
  }
  EXPECT_EQ(KX_LINK_END_OF_PACKET, KxLinkPacketSkip(p));
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketPosition(p, &offset, &size));
  // A skip refused at the end does not move the position, which stays at 14, equal to the size.
  EXPECT_EQ(size, offset);
  // No typed reader takes an empty value.
  int32_t number = 0;
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketRewind(p));
  // Passes the number, leaving the empty value at offset 5 as the next one.
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketSkip(p));
  EXPECT_EQ(KX_LINK_WRONG_KIND, KxLinkPacketReadInt32(p, &number));
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketPosition(p, &offset, &size));
  // A read of the wrong kind consumes nothing, so the caller can still skip the value or ask for
  // its kind.
  EXPECT_EQ(5u, offset);
}

TEST(LinkPacket, ACopyTakesCommandAndValuesAlsoOfAReceivedPacket) {
  LinkAgent agent;
  ASSERT_EQ(KX_LINK_OK, agent.Open("kx_link_copy_agent", "kx_link_copy_region"));
  // Declared outside the callback because the received packet's handle ends with it, while this
  // copy is read afterwards.
  OwnedLinkPacket kept;
  std::vector<KxLinkResult> results;
  agent.onRequest = [&](const KxLinkMessage& message) {
    results.push_back(KxLinkPacketCopy(kept.get(), message.packet));
    results.push_back(KxLinkPacketCopy(message.reply, message.packet));
    // A received packet may be the source of a copy but not its target, hence the read-only result
    // expected third.
    results.push_back(KxLinkPacketCopy(message.packet, kept.get()));
  };
  OwnedLinkPacket request(9, "x");
  ASSERT_EQ(KX_LINK_OK, KxLinkPacketWriteInt32(request.get(), 7));
  OwnedLinkPacket reply;
  ASSERT_EQ(KX_LINK_OK,
            KxLinkRequest(agent.get(), "kx_link_copy_agent", request.get(), reply.get(), 1000));
  EXPECT_EQ((std::vector<KxLinkResult>{KX_LINK_OK, KX_LINK_OK, KX_LINK_READ_ONLY}), results);
  for (KxLinkPacket* copy : {kept.get(), reply.get()}) {
    int32_t number = 0;
    EXPECT_EQ(9, CommandOf(copy));
    EXPECT_EQ("x", FirstText(copy));
    // The number was written after the text, and reading the text has moved the position on to it.
    EXPECT_EQ(KX_LINK_OK, KxLinkPacketReadInt32(copy, &number));
    EXPECT_EQ(7, number);
  }
  // A copy, also one onto itself, reads from its first value again.
  size_t offset = 99;
  size_t size = 0;
  // The loop has read this packet to its end, so an offset of 0 afterwards comes from the copy
  // itself.
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketCopy(kept.get(), kept.get()));
  EXPECT_EQ(KX_LINK_OK, KxLinkPacketPosition(kept.get(), &offset, &size));
  EXPECT_EQ(0u, offset);
  // The text cell takes 1 + 6 bytes and the number 5, so copying a packet onto itself neither
  // loses nor doubles its values.
  EXPECT_EQ(12u, size);
}

}  // namespace
}  // namespace kx::test
