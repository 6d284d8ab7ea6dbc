/*
 * Checks what registering, resolving and unregistering an agent name do to the shared region and
 * what they ask of the window system. A test registers a name, writes a window into the record it
 * gets, and then registers again or unregisters. The fake window system's set of live windows
 * decides the outcome: a live holder keeps its name and is woken, while a dead or missing window
 * lets the newcomer take the record over. Several tests compare whole canonical images or run
 * IsSoundRegion, so that leaked blocks and broken links show up too.
 */
#include "region/agent_registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "fake_window_system.h"
#include "region/message_queue.h"
#include "region/region_walk.h"
#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

// Counts by visiting the queue's messages; the visitor returns true to keep the walk going. The
// head is no message, so an empty queue gives 0.
int QueueDepth(const RegionView& view, RegionOffset head) {
  int depth = 0;
  WalkQueue(view, head, [&](const QueueNodeInfo&) {
    ++depth;
    return true;
  });
  return depth;
}

class RegistryTest : public ::testing::Test {
 protected:
  ConnectResult Register(const char* name, RegionOffset& node) {
    return RegisterAgent(r.view(), name, windows, node);
  }
  RegionOffset RecordOf(RegionOffset node) { return ResolveAgentRecord(r.view(), node); }
  // Registration leaves the window 0, so tests write it here. This alone does not make the window
  // live: it must also be in windows.live.
  void SetWindow(RegionOffset node, uint64_t window) {
    r.view().SetU64(RecordOf(node) + kRecordWindow, window);
  }

  RegionFixture r;
  FakeWindowSystem windows;
};

TEST_F(RegistryTest, FirstRegistrationBuildsNodeAndRecord) {
  RegionOffset node = 0;
  ASSERT_EQ(Register("kx_im_name_", node), ConnectResult::kConnected);
  EXPECT_EQ(FindAgentNode(r.view(), "kx_im_name_"), node);
  EXPECT_EQ(r.Word(node + kNodeParent), kAgentRoot);
  EXPECT_EQ(r.Word(node + kNodeValueLength), 56);
  const RegionOffset record = r.Word(node + kNodeValue);
  const uint8_t magic[8] = {0x00, 0xFF, 0x5F, 0x61, 0x67, 0x74, 0x5F, 0xFF};
  EXPECT_EQ(std::memcmp(r.bytes().data() + record, magic, 8), 0);
  EXPECT_EQ(r.view().U64(record + kRecordWindow), 0u);
  // An empty queue is a head whose two links hold its own offset, not 0.
  for (int32_t head : {record + kRecordPostQueue, record + kRecordDirectQueue}) {
    EXPECT_EQ(r.Word(head + kQueuePrev), head);
    EXPECT_EQ(r.Word(head + kQueueNext), head);
  }
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST_F(RegistryTest, LiveHolderIsWokenAndKeepsTheName) {
  RegionOffset node = 0;
  ASSERT_EQ(Register("kx_vngame_a_name_", node), ConnectResult::kConnected);
  SetWindow(node, 0x1234);
  windows.live.insert(0x1234);
  const RegionOffset record = RecordOf(node);
  RegionOffset second = 0;
  EXPECT_EQ(Register("kx_vngame_a_name_", second), ConnectResult::kNameHeld);
  // A refused caller is left with 0, not with the holder's node.
  EXPECT_EQ(second, 0);
  EXPECT_EQ(RecordOf(node), record);
  EXPECT_EQ(windows.foreground, (std::vector<uint64_t>{0x1234}));
  // The holder may take the foreground before it learns of the wake.
  EXPECT_EQ(windows.wakesBeforeForeground, (std::vector<size_t>{0}));
  ASSERT_EQ(windows.wakes.size(), 1u);
  EXPECT_EQ(windows.wakes[0].window, 0x1234u);
  const RegionOffset wake = windows.wakes[0].node;
  // The wake travels through the direct queue; the post queue stays untouched.
  EXPECT_EQ(QueueDepth(r.view(), record + kRecordDirectQueue), 1);
  EXPECT_EQ(QueueDepth(r.view(), record + kRecordPostQueue), 0);
  EXPECT_TRUE(CheckMessageOffset(r.view(), wake, 0));
  Packet out;
  ASSERT_EQ(DequeueMessage(r.view(), wake, &out), wake);
  EXPECT_EQ(out.command, 0);
  // The length 7 is needed because the literal contains zero bytes: built from the pointer alone,
  // the string would end after its first byte.
  EXPECT_EQ(out.bytes, std::string("\x04\0\0\0\0\0\0", 7));
}

TEST_F(RegistryTest, RefusedWakeIsTakenBack) {
  RegionOffset node = 0;
  ASSERT_EQ(Register("agent", node), ConnectResult::kConnected);
  SetWindow(node, 7);
  windows.live.insert(7);
  windows.acceptWakes = false;
  RegionOffset second = 0;
  EXPECT_EQ(Register("agent", second), ConnectResult::kNameHeld);
  // The wake was attempted, so its message had been queued; after the refusal it must be unlinked
  // again, which leaves depth 0.
  EXPECT_EQ(windows.wakes.size(), 1u);
  EXPECT_EQ(QueueDepth(r.view(), RecordOf(node) + kRecordDirectQueue), 0);
  EXPECT_TRUE(IsSoundRegion(r.view()));
}

TEST_F(RegistryTest, DeadOrMissingWindowIsTakenOverWithEmptyQueues) {
  // 0 stands for no window at all; 0x99 is set in the record but never added to windows.live.
  for (uint64_t window : {uint64_t{0}, uint64_t{0x99}}) {
    RegionFixture fresh;
    // Starts each pass from a new region, so that the second does not meet the agent left by the
    // first.
    r = fresh;
    RegionOffset node = 0;
    ASSERT_EQ(Register("agent", node), ConnectResult::kConnected);
    SetWindow(node, window);
    const RegionOffset record = RecordOf(node);
    Packet p;
    p.WriteInt32(1);
    EXPECT_NE(0, EnqueueMessage(r.view(), record + kRecordPostQueue, 0, p));
    EXPECT_NE(0, EnqueueMessage(r.view(), record + kRecordDirectQueue, node, p));
    RegionOffset again = 0;
    EXPECT_EQ(Register("agent", again), ConnectResult::kConnected) << window;
    // A takeover reuses the same node and record and resets their contents: window 0, both queues
    // empty.
    EXPECT_EQ(again, node);
    EXPECT_EQ(RecordOf(again), record);
    EXPECT_EQ(r.view().U64(record + kRecordWindow), 0u);
    EXPECT_EQ(QueueDepth(r.view(), record + kRecordPostQueue), 0);
    EXPECT_EQ(QueueDepth(r.view(), record + kRecordDirectQueue), 0);
    EXPECT_TRUE(windows.wakes.empty());
    EXPECT_TRUE(IsSoundRegion(r.view()));
  }
}

TEST_F(RegistryTest, FullRegionLeavesNoTraceOfTheName) {
  // Room for the key (16) and node (32) blocks, not for the 64-byte record.
  EXPECT_NE(0, AllocateBlock(r.view(), 8388488 - 48 - 40));
  // Taken after the filler block, which is part of the state to restore. Of the space left, 48
  // bytes cover key and node, and the other 40 are too few for the record's 64.
  const std::vector<uint8_t> before = CanonicalImage(r.bytes());
  RegionOffset node = 0;
  EXPECT_EQ(Register("abc", node), ConnectResult::kFailed);
  EXPECT_EQ(FindAgentNode(r.view(), "abc"), 0);
  EXPECT_TRUE(CanonicalImage(r.bytes()) == before);
}

TEST_F(RegistryTest, UnregisterReleasesEverythingAndClosesALiveWindow) {
  RegionOffset node = 0;
  ASSERT_EQ(Register("agent", node), ConnectResult::kConnected);
  SetWindow(node, 5);
  windows.live.insert(5);
  Packet p;
  p.WriteNarrow("pending");
  EXPECT_NE(0, EnqueueMessage(r.view(), RecordOf(node) + kRecordPostQueue, 0, p));
  EXPECT_NE(0, EnqueueMessage(r.view(), RecordOf(node) + kRecordDirectQueue, node, p));
  UnregisterAgent(r.view(), node, windows);
  EXPECT_EQ(windows.destroyed, (std::vector<uint64_t>{5}));
  EXPECT_EQ(FindAgentNode(r.view(), "agent"), 0);
  // Equality with the initial image means that key, node, record and both pending messages were
  // released.
  EXPECT_TRUE(CanonicalImage(r.bytes()) == InitialImage());
}

TEST_F(RegistryTest, UnregisterLeavesDeadWindowsAlone) {
  RegionOffset node = 0;
  ASSERT_EQ(Register("agent", node), ConnectResult::kConnected);
  // Window 5 is not in windows.live, so unregistering must free the blocks without a destroy call.
  SetWindow(node, 5);
  UnregisterAgent(r.view(), node, windows);
  EXPECT_TRUE(windows.destroyed.empty());
  EXPECT_TRUE(CanonicalImage(r.bytes()) == InitialImage());
}

// One way to alter a valid node or its record. Each refused row changes a single thing, so a
// failure points to the check concerned.
struct ResolveCase {
  const char* name;
  int32_t valueLength;  // stored valueLength
  int64_t value;        // stored value; -1 keeps the record
  bool keepMagic;
  bool resolves;
};

TEST_F(RegistryTest, ResolveRefusesEveryInvalidNode) {
  RegionOffset node = 0;
  ASSERT_EQ(Register("agent", node), ConnectResult::kConnected);
  const RegionOffset record = RecordOf(node);
  ASSERT_NE(record, 0);
  const std::vector<ResolveCase> cases = {
      {"valid", 56, -1, true, true},
      {"valueLength 55", 55, -1, true, false},
      {"value 0", 56, 0, true, false},
      {"value negative", 56, -64, true, false},
      {"value above regionSize - 56", 56, kRegionSize - 55, true, false},
      {"no magic", 56, -1, false, false},
  };
  for (const ResolveCase& c : cases) {
    // Each case damages its own copy, so no change carries over to the next.
    RegionFixture copy = r;
    copy.SetWord(node + kNodeValueLength, c.valueLength);
    // A record takes 56 bytes, so an offset of kRegionSize - 55 leaves one too few.
    copy.SetWord(node + kNodeValue, c.value == -1 ? record : static_cast<int32_t>(c.value));
    if (!c.keepMagic) {
      copy.SetWord(record, 0);
    }
    EXPECT_EQ(ResolveAgentRecord(copy.view(), node), c.resolves ? record : 0) << c.name;
  }
  // Here the node offset itself is bad: zero, negative, too close to the region's end, or far
  // beyond it. The low 32 bits of 2^40 are all zero, so the full 64-bit value has to be checked.
  for (int64_t bad : {int64_t{0}, int64_t{-56}, kRegionSize - 23, int64_t{1} << 40}) {
    EXPECT_EQ(ResolveAgentRecord(r.view(), bad), 0) << bad;
  }
}

}  // namespace
}  // namespace kx::test
