// What the region reports to the trace: the events of registration and the
// reasons its operations fail for, noted where they find out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region_builder.h"
#include "trace/trace_sink.h"

namespace kx::test {
namespace {

// Flattens each event to one string of kind, name and count. Subject and peer are joined without a
// space, so an event that names the agent in either of them, with the other empty, gives the same
// text.
class RecordingSink : public TraceSink {
 public:
  void Write(const TraceEvent& event) noexcept override {
    std::string text = std::to_string(static_cast<int>(event.kind)) + " " +
                       std::string(event.subject) + std::string(event.peer) + " " +
                       std::to_string(event.count);
    events.push_back(text);
  }
  void SetAgentName(std::string_view) noexcept override {}
  std::vector<std::string> events;
};

// Must build the same format as RecordingSink::Write, because whole strings are compared.
std::string Event(TraceEventKind kind, const std::string& name, int64_t count) {
  return std::to_string(static_cast<int>(kind)) + " " + name + " " + std::to_string(count);
}

class RegionTraceTest : public ::testing::Test, protected RegionBuilder {
 protected:
  void SetUp() override {
    InstallTraceSink(&sink_);
    ClearFailureNote();
  }
  // The sink is a member of the fixture, so it is uninstalled before the fixture is destroyed;
  // otherwise the trace would keep a dangling pointer.
  void TearDown() override { InstallTraceSink(nullptr); }

  void PostEmpty(RegionOffset node, int count) {
    for (int i = 0; i < count; ++i) {
      Post(node, Packet{});
    }
  }

  RecordingSink sink_;
};

TEST_F(RegionTraceTest, ATakeoverAndAnUnregistrationCountTheNodesTheyDrop) {
  const RegionOffset dead = Agent("kx_im_name_", 0x10);
  PostEmpty(dead, 3);
  // With no live windows the name's holder counts as gone, so the next registration takes the name
  // over instead of being refused.
  windows.live.clear();
  const RegionOffset again = Agent("kx_im_name_", 0x20);
  PostEmpty(again, 2);
  UnregisterAgent(r.view(), again, windows);
  // The whole list is compared, so order counts: the takeover precedes the purge of the three
  // nodes it drops, and neither the first registration nor the posts leave an event.
  const std::vector<std::string> expected = {
      Event(TraceEventKind::kTakeover, "kx_im_name_", 0),
      Event(TraceEventKind::kPurge, "kx_im_name_", 3),
      Event(TraceEventKind::kPurge, "kx_im_name_", 2),
  };
  EXPECT_EQ(expected, sink_.events);
}

TEST_F(RegionTraceTest, ALiveHolderIsNotedAndWoken) {
  Agent("kx_im_name_", 0x10);
  RegionOffset node = 0;
  EXPECT_EQ(ConnectResult::kNameHeld, RegisterAgent(r.view(), "kx_im_name_", windows, node));
  const FailureNote note = TakeFailureNote();
  EXPECT_EQ(TraceReason::kNameHeld, note.reason);
  // The value is the 0x10 that the holder was registered with, not an offset.
  EXPECT_EQ(0x10, note.value);
  const std::vector<std::string> expected = {Event(TraceEventKind::kSent, "kx_im_name_", 0)};
  EXPECT_EQ(expected, sink_.events);
}

TEST_F(RegionTraceTest, EachRefusalNotesItsReasonAndOffset) {
  const RegionOffset node = Agent("kx_im_name_", 0x10);
  const RegionOffset head = PostQueueOf(ResolveAgentRecord(r.view(), node));
  struct Case {
    const char* name;
    std::function<void()> fail;
    TraceReason reason;
    // Either the bytes asked for or the offset refused. A full region reports the packet's size
    // plus 24 bytes for the node's own words.
    int64_t value;
  };
  // One byte more than the whole region is refused for its size, whereas half the region fits
  // once, and the second such post fails for lack of room.
  Packet huge;
  huge.bytes.resize(kRegionSize + 1);
  Packet large;
  large.bytes.resize(kRegionSize / 2);
  const Case cases[] = {
      {"region full",
       [&] {
         ASSERT_NE(0, EnqueueMessage(r.view(), head, 0, large));
         EXPECT_EQ(0, EnqueueMessage(r.view(), head, 0, large));
       },
       TraceReason::kRegionFull, kRegionSize / 2 + 24},
      {"packet too large", [&] { EXPECT_EQ(0, EnqueueMessage(r.view(), head, 0, huge)); },
       TraceReason::kPacketTooLarge, kRegionSize + 1},
      {"record", [&] { EXPECT_EQ(0, ResolveAgentRecord(r.view(), node + 4)); },
       TraceReason::kRecordRefused, node + 4},
      {"offset", [&] { EXPECT_FALSE(CheckMessageOffset(r.view(), 4096, 7)); },
       TraceReason::kOffsetRefused, 4096},
      {"queue", [&] { EXPECT_EQ(0, EnqueueMessage(r.view(), 8, 0, Packet{})); },
       TraceReason::kQueueRefused, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearFailureNote();
    c.fail();
    const FailureNote note = TakeFailureNote();
    EXPECT_EQ(c.reason, note.reason);
    EXPECT_EQ(c.value, note.value);
  }
}

}  // namespace
}  // namespace kx::test
