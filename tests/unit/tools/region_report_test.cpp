/*
 * Builds a small region in memory, inspects it through a fake window system and checks the
 * resulting report, both as data and in its text and JSON forms. The fixture tallies the blocks
 * its own calls should allocate, so the allocator figures can be compared with an independent
 * count. Several tests then overwrite links, tags or records directly in the region, to show that
 * the inspection ends, keeps what it read before the damage and notes what broke. The watch test
 * compares two reports of the same region taken before and after a change.
 */
#include "region_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "crafted_region.h"
#include "fake_window_system.h"
#include "region/agent_registry.h"
#include "region/allocator.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"
#include "report_json.h"
#include "report_text.h"
#include "report_watch.h"

namespace kx {
namespace {

// The size a block takes for an n-byte payload: n plus 8 bytes of overhead, rounded up to a
// multiple of 8. For n = 4 that is 19 & ~7 = 16, and for n = 9 it is 24 & ~7 = 24.
int64_t BlockSize(int64_t n) {
  return (n + 15) & ~int64_t{7};
}

// A region with two agents (one alive, one whose window is gone), queued
// messages and one store entry of each kind; it remembers how many bytes in
// how many blocks it allocated.
class InspectedRegion : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeRegion(view_);
    windows_.owner = {77, "C:\\Games\\im client.exe"};
    im_ = Register("kx_im_name_", 0x10042);
    // Only this window is entered as live; 0x20077 never is, which makes the second agent the dead
    // one.
    windows_.live.insert(0x10042);
    game_ = Register("kx_vngame_old_name_", 0x20077);
    Packet post;
    post.command = 3;
    post.WriteInt32(1);
    // Two posts for one agent and one direct message for the other give each queue kind a distinct
    // depth to look for.
    for (int i = 0; i < 2; ++i) {
      Enqueue(Record(im_) + kRecordPostQueue, 0, post);
    }
    Enqueue(Record(game_) + kRecordDirectQueue, game_, Packet{});
    Store("score", CellValue::Int32(5));
    Store("big", CellValue::Int64(-2));
    Store("title", CellValue::Narrow("hi there", 8));
    Store("wide", CellValue::Wide(u"\u263a", 1));
  }

  // Writes the window into the record by hand, because the registration call is not given one. A
  // new name costs three blocks: its text with the terminator, the tree node and the agent record.
  RegionOffset Register(const char* name, uint64_t window) {
    RegionOffset node = 0;
    EXPECT_EQ(RegisterAgent(view_, name, windows_, node), ConnectResult::kConnected);
    view_.SetU64(Record(node) + kRecordWindow, window);
    Count(std::strlen(name) + 1);
    Count(kNameNodeSize);
    Count(kAgentRecordSize);
    return node;
  }
  // A failed ASSERT leaves only this helper, not the calling test, and skips the count. A message
  // is one block holding the queue header and the packet bytes.
  void Enqueue(RegionOffset head, int32_t check, const Packet& packet) {
    ASSERT_NE(EnqueueMessage(view_, head, check, packet), 0);
    Count(static_cast<int64_t>(packet.bytes.size()) + kQueuePayload);
  }
  // The three counted blocks, key text, node and encoded value, hold for a key that is not in the
  // store yet. Storing over an existing key would need a different tally.
  void Store(const char* key, const CellValue& value) {
    ASSERT_TRUE(StoreSet(view_, key, value));
    Count(std::strlen(key) + 1);
    Count(kNameNodeSize);
    Count(static_cast<int64_t>(EncodedCellSize(value)));
  }
  void Count(int64_t n) {
    usedBytes_ += BlockSize(n);
    ++usedBlocks_;
  }
  RegionOffset Record(RegionOffset node) { return ResolveAgentRecord(view_, node); }
  // Registration is handed the same fake, so the records of what was asked are cleared first;
  // afterwards they describe this one inspection.
  RegionReport Inspect() {
    windows_.asked.clear();
    windows_.ownersAsked.clear();
    return InspectRegion(view_, windows_);
  }
  // The block that holds a payload offset.
  RegionOffset BlockOf(RegionOffset payload) { return payload - kBlockPayload; }

  // Has to be declared before view_, whose initializer takes this buffer's address and size.
  // Resizing the vector later would leave the view pointing at old memory.
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(kRegionSize);
  RegionView view_{bytes_.data(), bytes_.size()};
  test::FakeWindowSystem windows_;
  RegionOffset im_ = 0;
  RegionOffset game_ = 0;
  // These totals only grow. A test that removes something has to subtract the released blocks
  // itself.
  int64_t usedBytes_ = 0;
  int64_t usedBlocks_ = 0;
};

TEST_F(InspectedRegion, ListsAgentsInNameOrderWithWindowsLivenessAndQueueDepths) {
  const RegionReport report = Inspect();
  ASSERT_EQ(report.agents.size(), 2u);
  const AgentReport& im = report.agents[0];
  const AgentReport& game = report.agents[1];
  EXPECT_EQ(im.name, "kx_im_name_");
  EXPECT_EQ(im.node, im_);
  EXPECT_EQ(im.record, Record(im_));
  EXPECT_EQ(im.window, 0x10042u);
  EXPECT_TRUE(im.alive);
  EXPECT_EQ(im.ownerProcessId, 77u);
  EXPECT_EQ(im.postQueue.depth, 2);
  EXPECT_EQ(im.directQueue.depth, 0);
  EXPECT_EQ(game.name, "kx_vngame_old_name_");
  EXPECT_EQ(game.node, game_);
  EXPECT_EQ(game.window, 0x20077u);
  EXPECT_FALSE(game.alive);
  EXPECT_EQ(game.ownerProcessId, 0u) << "a dead window has no owner to ask";
  EXPECT_EQ(game.postQueue.depth, 0);
  EXPECT_EQ(game.directQueue.depth, 1);
  EXPECT_TRUE(im.postQueue.intact && game.directQueue.intact);
  EXPECT_TRUE(report.notes.empty()) << report.notes.front();
}

TEST_F(InspectedRegion, ListsStoreEntriesInKeyOrderWithTheirTypedValues) {
  const RegionReport report = Inspect();
  ASSERT_EQ(report.store.size(), 4u);
  // The keys were stored as score, big, title, wide, so this order can come only from sorting by
  // key.
  const char* expected[][2] = {{"big", "i64:-2"},
                               {"score", "i32:5"},
                               {"title", "str:\"hi there\""},
                               {"wide", "wstr:\u263a"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(report.store[i].key, expected[i][0]);
    ASSERT_TRUE(report.store[i].value) << expected[i][0];
    EXPECT_EQ(FormatTypedValue(*report.store[i].value), expected[i][1]);
  }
}

TEST_F(InspectedRegion, AllocatorFiguresCountEveryBlockTheContentsTook) {
  ASSERT_TRUE(StoreRemove(view_, "big"));
  const RegionReport report = Inspect();
  // "big" took the first store blocks; its three released blocks merge into
  // one free block between used ones.
  const int64_t released = BlockSize(4) + BlockSize(kNameNodeSize) + BlockSize(9);
  EXPECT_EQ(report.allocator.usedBytes, usedBytes_ - released);
  EXPECT_EQ(report.allocator.usedBlocks, usedBlocks_ - 3);
  EXPECT_EQ(report.allocator.freeBytes, kInitialFreeSize - report.allocator.usedBytes);
  EXPECT_EQ(report.allocator.freeBlocks, 2);
  // usedBytes_ still includes the removed entry, so this is the tail behind the last used block.
  // The hole left by "big" is the second free block and does not join the tail, as used blocks lie
  // between them.
  EXPECT_EQ(report.allocator.largestFreeBlock, kInitialFreeSize - usedBytes_);
  EXPECT_TRUE(report.allocator.intact);
  EXPECT_TRUE(report.check.ok) << report.check.violation;
}

TEST_F(InspectedRegion, AFooterThatDoesNotMatchIsReportedByTheCheck) {
  const RegionOffset cell = view_.I32(FindNode(view_, kStoreRoot, "score") + kNodeValue);
  const RegionOffset block = BlockOf(cell);
  const int32_t sizeTag = view_.I32(block + kBlockSizeTag);
  // The footer repeats the size tag and lies at the block's start plus its size, once the mask has
  // removed the flag bits. Only this copy is changed, so header and footer disagree by 8.
  view_.SetI32(block + (sizeTag & kSizeMask), sizeTag + 8);
  const RegionReport report = Inspect();
  EXPECT_FALSE(report.check.ok);
  EXPECT_FALSE(report.check.violation.empty());
  EXPECT_NE(FormatReportText(report).find("Check: FAILED: " + report.check.violation),
            std::string::npos);
}

TEST_F(InspectedRegion, CyclesAndWildLinksEndTheWalksWithNotes) {
  // The dead game's node (right child of the im node) links back up to the
  // im node, a store node's right link leaves the region, a queue loops on
  // itself without coming back to its head, and a block's size breaks the
  // tiling. What comes before each break is still reported.
  view_.SetI32(game_ + kNodeLeft, im_);
  // "wide" is the last key in order, so its right link is followed only after the four entries
  // have been listed.
  view_.SetI32(FindNode(view_, kStoreRoot, "wide") + kNodeRight, 0x7FFFFFF0);
  const RegionOffset head = Record(im_) + kRecordPostQueue;
  const RegionOffset first = view_.I32(head + kQueueNext);
  // The first message now follows itself, so a walk that waits to see the head again would never
  // end.
  view_.SetI32(first + kQueueNext, first);
  // With a size of 0, a walk from block to block cannot move forward.
  view_.SetI32(BlockOf(Record(game_)) + kBlockSizeTag, 0);

  const RegionReport report = Inspect();
  // The walk goes down the game node's left link before listing that node. There it meets the im
  // node again and stops, so only the im agent is reported.
  ASSERT_EQ(report.agents.size(), 1u);
  EXPECT_EQ(report.agents[0].name, "kx_im_name_");
  EXPECT_FALSE(report.agents[0].postQueue.intact);
  EXPECT_EQ(report.store.size(), 4u);
  EXPECT_FALSE(report.allocator.intact);
  EXPECT_FALSE(report.check.ok);
  const std::string text = FormatReportText(report);
  for (const char* what : {"the agent tree is broken", "the store tree is broken",
                           "the post queue of agent node", "the tiling of the block area"}) {
    EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
  }
}

TEST_F(InspectedRegion, NodesCraftedToNameOneRecordAskAboutItsWindowOnce) {
  // The crafted nodes share the im agent's record, so together with the two registered agents the
  // report has 2002 entries but only two distinct windows.
  ASSERT_EQ(crafted::NodesNamingOneRecord(view_, im_, 2000).size(), 2000u);
  const RegionReport report = Inspect();
  ASSERT_EQ(report.agents.size(), 2002u);
  // One question per window, however many nodes lead to it. The owner is asked for the live window
  // alone.
  EXPECT_EQ(windows_.asked, (std::map<uint64_t, int>{{0x10042, 1}, {0x20077, 1}}));
  EXPECT_EQ(windows_.ownersAsked, (std::map<uint64_t, int>{{0x10042, 1}}));
  for (const AgentReport& agent : report.agents) {
    EXPECT_EQ(agent.alive, agent.window == 0x10042u) << agent.node;
    EXPECT_EQ(agent.ownerProcessId, agent.alive ? 77u : 0u) << agent.node;
  }
}

TEST_F(InspectedRegion, TheQueueWalksOfAReportTogetherTakeAtMostTwoRegionWalks) {
  // The im agent's post queue loops without coming back to its head, and
  // three more nodes name its record: each walk of that queue runs until the
  // walk's own limit.
  const RegionOffset head = Record(im_) + kRecordPostQueue;
  const RegionOffset first = view_.I32(head + kQueueNext);
  // The second message is linked back to the first, forming a ring of two that leaves out the
  // head.
  view_.SetI32(view_.I32(first + kQueueNext) + kQueueNext, first);
  ASSERT_EQ(crafted::NodesNamingOneRecord(view_, im_, 3).size(), 3u);
  const RegionReport report = Inspect();
  ASSERT_EQ(report.agents.size(), 5u);
  int64_t steps = 0;
  for (const AgentReport& agent : report.agents) {
    steps += agent.postQueue.depth + agent.directQueue.depth;
  }
  // Four of the five nodes lead to the looping queue. With a limit for each walk alone, they could
  // take about four times MaxWalkSteps, so the bound of two holds only if the walks share one
  // budget.
  EXPECT_LE(steps, 2 * view_.MaxWalkSteps());
  EXPECT_FALSE(report.agents.back().postQueue.intact);
  EXPECT_NE(FormatReportText(report).find("took as many steps as two walks over the region"),
            std::string::npos);
}

TEST_F(InspectedRegion, AnAgentNodeWithoutAValidRecordIsShownAsSuch) {
  // Without its magic value the record no longer resolves, so the report gives it offset 0. The
  // node itself is still sound and keeps its place and name in the list.
  view_.SetU64(Record(game_) + kRecordMagic, 0);
  const RegionReport report = Inspect();
  ASSERT_EQ(report.agents.size(), 2u);
  EXPECT_EQ(report.agents[1].record, 0);
  EXPECT_NE(FormatReportText(report).find("kx_vngame_old_name_  node " + std::to_string(game_) +
                                          "  invalid record"),
            std::string::npos);
}

TEST_F(InspectedRegion, TextAndJsonCarryTheSameFigures) {
  const RegionReport report = Inspect();
  const std::string text = FormatReportText(report);
  const std::string json = FormatReportJson(report);
  const std::string im = std::to_string(im_);
  // The text form shortens the owner's path to its file name and prints the window in hexadecimal.
  EXPECT_NE(text.find("kx_im_name_  node " + im +
                      "  window 0x10042  alive  pid 77 im client.exe  post queue 2"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("window 0x20077  dead"), std::string::npos) << text;
  EXPECT_NE(text.find("score = i32:5"), std::string::npos) << text;
  EXPECT_NE(text.find("Check: ok"), std::string::npos) << text;
  // JSON has no hexadecimal numbers, so the window 0x10042 appears as 65536 + 66 = 65602.
  EXPECT_NE(json.find("{\"name\":\"kx_im_name_\",\"node\":" + im + ",\"record\":" +
                      std::to_string(Record(im_)) + ",\"window\":65602,\"alive\":true," +
                      "\"postQueue\":{\"depth\":2,\"intact\":true}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"key\":\"wide\",\"node\":"), std::string::npos) << json;
  // The value field escapes the character in ASCII, while the notation field carries it as raw
  // UTF-8.
  EXPECT_NE(json.find("\"kind\":\"wstr\",\"value\":\"\\u263a\",\"notation\":\"wstr:\u263a\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"usedBytes\":" + std::to_string(report.allocator.usedBytes)),
            std::string::npos);
  EXPECT_NE(json.find("\"check\":{\"ok\":true,\"violation\":null}"), std::string::npos);
}

// Scripts tell the two documents apart by "running" alone.
TEST_F(InspectedRegion, EveryJsonDocumentSaysWhetherARegionRuns) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(FormatReportJson(Inspect()).rfind("{\"running\":true,\"mappedSize\":", 0), 0u);
  EXPECT_EQ(FormatNoRegionJson(), "{\"running\":false}\n");
}

TEST_F(InspectedRegion, AWatchShowsTheOwnersAndWhatChangedSinceTheFrameBefore) {
  const RegionReport first = Inspect();
  Packet packet;
  packet.command = 4;
  // One more post raises the depth from 2 to 3. The direct queue stays at 0 and must still show
  // its change, as (0).
  Enqueue(PostQueueOf(Record(im_)), 0, packet);
  RegionReport second = Inspect();
  // Writes the differences into the second report; the first stays as it was, which the end of
  // this test relies on.
  CompareWithPreviousFrame(first, second);
  second.frame = 2;
  for (AgentReport& agent : second.agents) {
    if (agent.node == im_) {
      agent.ownerProcessId = 77;
      agent.ownerImage = "C:\\Games\\im client.exe";
    }
  }
  const int64_t grown = second.allocator.usedBytes - first.allocator.usedBytes;
  ASSERT_GT(grown, 0);
  EXPECT_EQ(grown, second.allocator.usedBytesDelta);

  const std::string text = FormatReportText(second);
  EXPECT_EQ(0u, text.find("Frame 2 (Ctrl-C ends)\n")) << text;
  // A watch that ends by itself after its frames does not need a Ctrl-C.
  second.frames = 10;
  EXPECT_EQ(0u, FormatReportText(second).find("Frame 2 of 10\n")) << FormatReportText(second);
  EXPECT_NE(text.find("alive  pid 77 im client.exe  post queue 3 (+1)  direct queue 0 (0)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("bytes used (+" + std::to_string(grown) + ") in "), std::string::npos)
      << text;
  const std::string json = FormatReportJson(second);
  // A backslash in the path is doubled once by JSON and again by the C++ literal, hence four here.
  EXPECT_NE(json.find("\"postQueue\":{\"depth\":3,\"intact\":true,\"delta\":1},"
                      "\"directQueue\":{\"depth\":0,\"intact\":true,\"delta\":0},"
                      "\"pid\":77,\"image\":\"C:\\\\Games\\\\im client.exe\""),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"usedBytesDelta\":" + std::to_string(grown)), std::string::npos) << json;
  EXPECT_NE(json.find(",\"frame\":2}"), std::string::npos) << json;
  // Outside a watch nothing of it is shown.
  const std::string single = FormatReportJson(first);
  // The first report was never compared with another and has no frame number, so neither field may
  // appear.
  EXPECT_EQ(std::string::npos, single.find("delta")) << single;
  EXPECT_EQ(std::string::npos, single.find("frame")) << single;
}

TEST(RegionReportOnGarbage, AnyImageGivesAReportWithoutFaults) {
  // Patterned garbage, a header whose links point everywhere, and a mapping
  // too short for the header.
  std::vector<uint8_t> image(1 << 16);
  // A fixed seed makes the garbage the same on each run, so a failure can be repeated. The
  // unsigned multiplication wraps by definition.
  uint32_t seed = 12345;
  for (uint8_t& b : image) {
    seed = seed * 1103515245 + 12345;
    b = static_cast<uint8_t>(seed >> 16);
  }
  const std::vector<std::vector<uint8_t>> images = {image, std::vector<uint8_t>(4096, 0xFF),
                                                    std::vector<uint8_t>(20, 0)};
  // Every window that a record names lives, in one process.
  struct AllLive : test::FakeWindowSystem {
    AllLive() { owner = {1, "x.exe"}; }
    bool IsWindow(uint64_t) override { return true; }
  } windows;
  // Each image is copied, because the loop writes into it before inspecting.
  for (std::vector<uint8_t> bytes : images) {
    RegionView view(bytes.data(), bytes.size());
    view.SetI32(kAgentRoot, 64);
    // The root names the node at offset 64 and that node's left link names itself, the shortest
    // possible cycle.
    view.SetI32(64 + kNodeLeft, 64);
    const RegionReport report = InspectRegion(view, windows);
    EXPECT_FALSE(report.check.ok);
    EXPECT_FALSE(FormatReportJson(report).empty());
  }
}

}  // namespace
}  // namespace kx
