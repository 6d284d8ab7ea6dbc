// The packet exports, bound by ordinal as callers bind them.
//
// White-box: this test is built by the same compiler, with the same headers
// and the same C++ runtime layout as kxagent.dll, so a Packet* handed out by
// the DLL is a KxPacket (a kx::Packet) whose fields the test may look at, and
// into which it may place cells that no export can write.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "kx_ordinals.h"
#include "owned_packet.h"

namespace {

using kx::test::Kx;
using kx::test::PacketHandle;
using Bytes = std::vector<uint8_t>;

// The ANSI code page the wide-text expectations are written for; the test
// prefix runs with it unless the host's locale says otherwise.
constexpr UINT kWesternCodePage = 1252;

TEST(PacketExportsTest, EveryOrdinalIsBoundAndNoMore) {
  for (int ordinal = 1; ordinal <= kx::test::kOrdinalCount; ++ordinal) {
    EXPECT_NE(kx::test::KxOrdinal(ordinal), nullptr) << "ordinal " << ordinal;
  }
  EXPECT_EQ(kx::test::KxOrdinal(0), nullptr);
  EXPECT_EQ(kx::test::KxOrdinal(50), nullptr);
}

TEST(PacketExportsTest, TwoOrdinalFunctionsReachOneAddress) {
  const int pairs[][2] = {{15, 16}, {17, 18}, {21, 22}, {23, 24},
                          {29, 30}, {31, 32}, {35, 36}, {37, 38}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(kx::test::KxOrdinal(pair[0]), kx::test::KxOrdinal(pair[1]))
        << "ordinals " << pair[0] << " and " << pair[1];
  }
}

TEST(PacketExportsTest, NewPacketAndCommand) {
  PacketHandle packet;
  ASSERT_NE(packet.get(), nullptr);
  EXPECT_EQ(Kx().PacketGetCommand(packet.get()), static_cast<int32_t>(0xDEADBEEF));
  EXPECT_EQ(Kx().PacketReadInt32(packet.get()), 0);
  EXPECT_TRUE(packet.bytes().empty());

  Kx().PacketWriteInt32(packet.get(), 1);
  Kx().PacketReadInt32(packet.get());
  Kx().PacketSetCommand(packet.get(), 7);
  EXPECT_EQ(Kx().PacketGetCommand(packet.get()), 7);
  EXPECT_EQ(packet.bytes(), (Bytes{0x02, 0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(packet.body().readPos, 5u);
}

TEST(PacketExportsTest, WritersAppendTheCellsOfTheirKind) {
  PacketHandle packet;
  Kx().PacketWriteInt32(packet.get(), 7);
  Kx().PacketWriteString(packet.get(), "hi");
  Kx().PacketWriteInt32_16(packet.get(), -1);
  Kx().PacketWriteInt64(packet.get(), -2);
  Kx().PacketWriteInt64_18(packet.get(), 0x0102030405060708);
  Kx().PacketWriteString(packet.get(), nullptr);
  Kx().PacketWriteWideString(packet.get(), "abc");
  Kx().PacketWriteWideString(packet.get(), nullptr);
  Kx().PacketWriteWideString(packet.get(), "");
  const Bytes expected = {
      0x02, 0x07, 0x00, 0x00, 0x00,                                            // 7
      0x01, 0x02, 0x00, 0x00, 0x00, 0x68, 0x69, 0x00,                          // "hi"
      0x02, 0xFF, 0xFF, 0xFF, 0xFF,                                            // -1
      0x03, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,                    // -2
      0x03, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,                    //
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00,                                      // null
      0x04, 0x03, 0x00, 0x00, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00, 0x00,  // L"abc"
      0x00,                                                                    //
      0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                // null
      0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                // ""
  };
  EXPECT_EQ(packet.bytes(), expected);
  EXPECT_EQ(Kx().PacketGetCommand(packet.get()), static_cast<int32_t>(0xDEADBEEF));
  EXPECT_EQ(packet.body().readPos, 0u);

  EXPECT_EQ(Kx().PacketReadInt32(packet.get()), 7);
  EXPECT_STREQ(Kx().PacketReadString(packet.get()), "hi");
  EXPECT_EQ(Kx().PacketReadInt32_22(packet.get()), -1);
  EXPECT_EQ(Kx().PacketReadInt64(packet.get()), -2);
  EXPECT_EQ(Kx().PacketReadInt64_24(packet.get()), 0x0102030405060708);
  EXPECT_STREQ(Kx().PacketReadString(packet.get()), "");
  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "abc");
  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "");
  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "");
  EXPECT_EQ(packet.body().readPos, expected.size());
  EXPECT_STREQ(Kx().PacketReadString(packet.get()), "");
  EXPECT_EQ(packet.body().readPos, expected.size());
}

TEST(PacketExportsTest, IntegerReadersLeaveOtherKindsAndTextReadersSkipThem) {
  PacketHandle packet;
  Kx().PacketWriteInt32(packet.get(), 5);
  Kx().PacketWriteString(packet.get(), "narrow");
  Kx().PacketWriteWideString(packet.get(), "wide");
  Kx().PacketWriteInt32(packet.get(), 6);
  Kx().PacketWriteInt32(packet.get(), 8);

  EXPECT_EQ(Kx().PacketReadInt64(packet.get()), 0);
  EXPECT_EQ(packet.body().readPos, 0u);
  EXPECT_EQ(Kx().PacketReadInt32(packet.get()), 5);
  EXPECT_EQ(Kx().PacketReadInt32(packet.get()), 0);
  EXPECT_EQ(Kx().PacketReadInt64(packet.get()), 0);
  EXPECT_EQ(packet.body().readPos, 5u);
  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "");  // consumes "narrow"
  EXPECT_STREQ(Kx().PacketReadString(packet.get()), "");      // consumes L"wide"
  EXPECT_STREQ(Kx().PacketReadString(packet.get()), "");      // consumes 6
  EXPECT_EQ(Kx().PacketReadInt32(packet.get()), 8);
}

TEST(PacketExportsTest, ReadersStopAtADamagedCell) {
  PacketHandle packet;
  Kx().PacketWriteInt32(packet.get(), 1);
  const Bytes damaged = {0x02, 0x01, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x41};
  packet.body().bytes.assign(damaged.begin(), damaged.end());
  EXPECT_EQ(Kx().PacketReadInt32(packet.get()), 1);
  EXPECT_STREQ(Kx().PacketReadString(packet.get()), "");
  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "");
  EXPECT_EQ(Kx().PacketReadInt64(packet.get()), 0);
  EXPECT_EQ(packet.body().readPos, 5u);
}

TEST(PacketExportsTest, NarrowTextPointsIntoThePacketAndStaysValid) {
  PacketHandle packet;
  Kx().PacketWriteString(packet.get(), "first");
  Kx().PacketWriteString(packet.get(), "second");
  const char* first = Kx().PacketReadString(packet.get());
  const char* second = Kx().PacketReadString(packet.get());
  Kx().PacketReadString(packet.get());
  Kx().PacketReadWideString(packet.get());
  EXPECT_EQ(first, packet.body().bytes.data() + 5);
  EXPECT_STREQ(first, "first");
  EXPECT_STREQ(second, "second");
}

TEST(PacketExportsTest, NullPacketsAreHarmless) {
  const auto& kx = Kx();
  kx.PacketDestroy(nullptr);
  kx.PacketSetCommand(nullptr, 7);
  kx.PacketWriteInt32(nullptr, 1);
  kx.PacketWriteInt64(nullptr, 1);
  kx.PacketWriteString(nullptr, "x");
  kx.PacketWriteWideString(nullptr, "x");
  EXPECT_EQ(kx.PacketGetCommand(nullptr), 0);
  EXPECT_EQ(kx.PacketReadInt32(nullptr), 0);
  EXPECT_EQ(kx.PacketReadInt64(nullptr), 0);
  EXPECT_STREQ(kx.PacketReadWideString(nullptr), "");

  // The empty string for a null packet is the constant one that a read of a
  // value of another kind returns too.
  PacketHandle packet;
  kx.PacketWriteInt32(packet.get(), 1);
  const char* empty = kx.PacketReadString(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(kx.PacketReadString(packet.get()), empty);
}

TEST(PacketExportsTest, WideTextResultIsReplacedOnlyByTheNextWideRead) {
  PacketHandle packet;
  Kx().PacketWriteWideString(packet.get(), "abc");
  Kx().PacketWriteWideString(packet.get(), "xyz");
  Kx().PacketWriteString(packet.get(), "narrow");
  const char* first = Kx().PacketReadWideString(packet.get());
  ASSERT_STREQ(first, "abc");

  PacketHandle other;
  Kx().PacketWriteString(other.get(), "other");
  Kx().PacketReadString(other.get());
  Kx().PacketReadInt32(packet.get());
  Kx().LauncherGetExePath();
  Kx().SharedValueGetWideString("key");
  EXPECT_STREQ(first, "abc");

  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "xyz");
  EXPECT_STREQ(first, "xyz");
  // A narrow cell and a null packet both empty the same buffer.
  EXPECT_EQ(Kx().PacketReadWideString(packet.get()), first);
  EXPECT_STREQ(first, "");
  Kx().PacketWriteWideString(packet.get(), "abc");
  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "abc");
  EXPECT_EQ(Kx().PacketReadWideString(nullptr), first);
  EXPECT_STREQ(first, "");
}

struct WideCase {
  const char* label;
  const char* narrowBefore;  // a narrow cell first: its length sets the wide cell's alignment
  std::u16string units;
  std::string ansi;
};

TEST(PacketExportsTest, WideTextCrossesTheAnsiCodePage) {
  if (GetACP() != kWesternCodePage) {
    GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not " << kWesternCodePage;
  }
  PacketHandle packet;
  Kx().PacketWriteWideString(packet.get(), "caf\xE9 \x80");
  EXPECT_EQ(packet.bytes(), (Bytes{0x04, 0x06, 0x00, 0x00, 0x00, 0x63, 0x00, 0x61, 0x00, 0x66, 0x00,
                                   0xE9, 0x00, 0x20, 0x00, 0xAC, 0x20, 0x00, 0x00}));
  EXPECT_STREQ(Kx().PacketReadWideString(packet.get()), "caf\xE9 \x80");

  const std::u16string longText(300, u'\u4E2D');
  const std::vector<WideCase> cases = {
      {"even offset", "", u"\u00E9\u4E2D!", "\xE9 !"},
      {"odd offset", "x", u"\u00E9\u4E2D!", "\xE9 !"},
      {"odd offset, long", "x", longText, std::string(300, ' ')},
      {"stops at the first 0 unit", "", std::u16string(u"a\0b", 3), "a"},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.label);
    PacketHandle cells;
    Kx().PacketWriteString(cells.get(), c.narrowBefore);
    cells.body().WriteWide(c.units);
    Kx().PacketReadString(cells.get());
    EXPECT_EQ(std::string(Kx().PacketReadWideString(cells.get())), c.ansi);
    EXPECT_EQ(cells.body().readPos, cells.body().bytes.size());
  }
}

// Runs in a process of its own (see the next test): calls that need no agent,
// made before any other export, leave the library usable and unconnected.
TEST(FirstCallsTest, DISABLED_InAFreshProcess) {
  const auto& kx = Kx();
  Packet* packet = kx.PacketCreate();
  ASSERT_NE(packet, nullptr);
  kx.PacketDestroy(packet);
  EXPECT_NE(kx.LauncherGetExePath(), nullptr);
  kx.AgentPumpMessage();
  EXPECT_FALSE(kx.AgentIsConnected());
  EXPECT_STREQ(kx.AgentGetName(), "");
}

TEST(FirstCallsTest, PacketLauncherAndPumpCallsFirstAreHarmless) {
  kx::test::ChildProcess fresh(
      L"packet_boundary_test",
      L"--gtest_also_run_disabled_tests --gtest_filter=FirstCallsTest.DISABLED_InAFreshProcess");
  ASSERT_TRUE(fresh.Started()) << "error " << fresh.StartError();
  EXPECT_EQ(fresh.Finish(), 0) << fresh.Output();
  // A filter that matches nothing passes too; the case must have run.
  EXPECT_NE(fresh.Output().find("[  PASSED  ] 1 test."), std::string::npos) << fresh.Output();
}

}  // namespace
