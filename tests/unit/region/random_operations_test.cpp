// Thousands of mixed region operations from fixed seeds, checked against a
// plain in-process model and against CheckRegion along the way; releasing
// everything at the end must give back the initial image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fake_window_system.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region/shared_store.h"
#include "region_fixture.h"
#include "sound_region.h"

namespace kx::test {
namespace {

// A block allocated directly, outside store and registry. Its payload holds one repeated byte, so
// a write by some other operation shows up as a byte that differs from fill.
struct RawBlock {
  RegionOffset payload;
  int64_t length;
  uint8_t fill;
};

// The expected value of a store key. Fields the tag does not use stay 0 or empty, and VerifyModel
// compares them too.
struct ModelValue {
  ValueTag tag;
  int64_t number;
  std::string narrow;
  std::u16string wide;
};

// Posts are kept in the order they were queued, with the oldest at the front.
struct ModelAgent {
  RegionOffset node;
  std::deque<Packet> posts;
};

// Applies random operations to a region and, when they succeed, to plain containers that say what
// the region should hold. An operation may fail because the region is full; the model then stays
// as it was, and so must the region's contents.
class RandomRun {
 public:
  explicit RandomRun(uint32_t seed) : rng_(seed) {}

  // Setting a value gets two of the eight draws and the other operations one, so the store tends
  // to fill up despite the removals.
  void Step() {
    switch (Pick(8)) {
      case 0:
        AllocateRaw();
        break;
      case 1:
        FreeRaw();
        break;
      case 2:
      case 3:
        SetValue();
        break;
      case 4:
        RemoveValue();
        break;
      case 5:
        RegisterOrUnregister();
        break;
      case 6:
        Post();
        break;
      default:
        TakeOldestPost();
        break;
    }
  }

  // Looks up what the model holds, so it would not notice an extra entry in the region; that shows
  // in the final image. Posts are compared when TakeOldestPost removes them.
  void VerifyModel() {
    for (const auto& [key, expected] : store_) {
      const auto actual = StoreLookup(r_.view(), key.c_str());
      ASSERT_TRUE(actual.has_value()) << key;
      EXPECT_EQ(actual->tag, expected.tag) << key;
      EXPECT_EQ(actual->number, expected.number) << key;
      EXPECT_EQ(actual->narrow, expected.narrow) << key;
      EXPECT_EQ(actual->wide, expected.wide) << key;
    }
    for (const RawBlock& block : raw_) {
      const uint8_t* bytes = r_.view().Span(block.payload, block.length);
      ASSERT_NE(bytes, nullptr);
      const uint8_t* end = bytes + block.length;
      const uint8_t* changed = std::find_if(bytes, end, [&](uint8_t b) { return b != block.fill; });
      ASSERT_EQ(changed, end) << "block " << block.payload << " was overwritten";
    }
  }

  void ReleaseEverything() {
    while (!raw_.empty()) {
      FreeRaw();
    }
    while (!store_.empty()) {
      ASSERT_TRUE(StoreRemove(r_.view(), store_.begin()->first.c_str()));
      store_.erase(store_.begin());
    }
    // Posts still queued are not taken out first: UnregisterAgent has to release them with the
    // record, or the final image would differ from the initial one.
    for (auto& [name, agent] : agents_) {
      UnregisterAgent(r_.view(), agent.node, windows_);
    }
    agents_.clear();
  }

  RegionFixture& region() { return r_; }

 private:
  // Returns 0 to n - 1. n must not be 0, since n - 1 would wrap to the largest size_t; callers
  // that pick from a container check first that it is not empty. The standard does not fix how the
  // distribution uses the generator, so a seed may give another run with another standard library.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  // Keys share prefixes and use bytes on both sides of 0x80.
  std::string RandomKey() {
    // A character array without a terminator, so sizeof is the number of letters. With keys of one
    // to four letters, repeats are frequent enough to exercise replacing and removing.
    static const char kAlphabet[] = {'a', 'b', 'k', '_', '\x41', '\x7F', '\x80', '\xE4', '\xFF'};
    std::string key;
    const size_t length = 1 + Pick(4);
    for (size_t i = 0; i < length; ++i) {
      key.push_back(kAlphabet[Pick(sizeof(kAlphabet))]);
    }
    return key;
  }

  // Two blocks of the largest length fit into the region of about 8.4 million bytes, a third does
  // not.
  int64_t RandomLength() {
    // Mostly small, sometimes large enough to fill the region.
    return Pick(20) == 0 ? static_cast<int64_t>(1 + Pick(3'000'000))
                         : static_cast<int64_t>(1 + Pick(300));
  }

  void AllocateRaw() {
    const int64_t length = RandomLength();
    const RegionOffset payload = AllocateBlock(r_.view(), length);
    if (payload == 0) {
      return;
    }
    const auto fill = static_cast<uint8_t>(Pick(256));
    std::memset(r_.view().Span(payload, length), fill, static_cast<size_t>(length));
    raw_.push_back({payload, length, fill});
  }

  void FreeRaw() {
    if (raw_.empty()) {
      return;
    }
    // Blocks are released in random order, so free neighbours have to merge from either side.
    const size_t i = Pick(raw_.size());
    FreeBlock(r_.view(), raw_[i].payload);
    raw_.erase(raw_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void SetValue() {
    const std::string key = RandomKey();
    ModelValue value{static_cast<ValueTag>(1 + Pick(4)), 0, {}, {}};
    CellValue cell;
    switch (value.tag) {
      case ValueTag::kNarrowText:
        value.narrow.assign(static_cast<size_t>(Pick(40)), static_cast<char>('a' + Pick(26)));
        cell = CellValue::Narrow(value.narrow.data(), static_cast<int32_t>(value.narrow.size()));
        break;
      case ValueTag::kInt32:
        // The number is widened with its sign, so a negative 32-bit value must come back negative
        // in the 64-bit field.
        value.number = static_cast<int32_t>(rng_());
        cell = CellValue::Int32(static_cast<int32_t>(value.number));
        break;
      case ValueTag::kInt64:
        value.number = static_cast<int64_t>(rng_()) << 32 | rng_();
        cell = CellValue::Int64(value.number);
        break;
      default:
        value.wide.assign(static_cast<size_t>(Pick(20)), static_cast<char16_t>(0x400 + Pick(200)));
        cell = CellValue::Wide(value.wide.data(), static_cast<int32_t>(value.wide.size()));
        break;
    }
    // After a failed set the model keeps its old value, which means that a failed replacement must
    // leave the stored one readable.
    if (StoreSet(r_.view(), key.c_str(), cell)) {
      store_[key] = value;
    }
  }

  void RemoveValue() {
    const std::string key = RandomKey();
    // The key is often absent; the removal must report success exactly when the model had the key.
    EXPECT_EQ(StoreRemove(r_.view(), key.c_str()), store_.erase(key) == 1) << key;
  }

  // A known name is unregistered instead of being registered again, so a takeover cannot occur and
  // only kConnected or kFailed is expected. A failed registration must leave no node behind.
  void RegisterOrUnregister() {
    const std::string name = "agent_" + RandomKey();
    const auto it = agents_.find(name);
    if (it != agents_.end()) {
      UnregisterAgent(r_.view(), it->second.node, windows_);
      agents_.erase(it);
      EXPECT_EQ(FindAgentNode(r_.view(), name.c_str()), 0);
      return;
    }
    RegionOffset node = 0;
    const ConnectResult result = RegisterAgent(r_.view(), name.c_str(), windows_, node);
    if (result == ConnectResult::kConnected) {
      agents_[name] = {node, {}};
    } else {
      EXPECT_EQ(result, ConnectResult::kFailed);
      EXPECT_EQ(FindAgentNode(r_.view(), name.c_str()), 0);
    }
  }

  ModelAgent* RandomAgent() {
    if (agents_.empty()) {
      return nullptr;
    }
    auto it = agents_.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(Pick(agents_.size())));
    return &it->second;
  }

  void Post() {
    ModelAgent* agent = RandomAgent();
    if (agent == nullptr) {
      return;
    }
    Packet packet;
    packet.command = static_cast<int32_t>(rng_());
    for (size_t i = Pick(4); i > 0; --i) {
      packet.WriteInt32(static_cast<int32_t>(rng_()));
    }
    // The record is looked up from the node for this post; the model keeps only the node offset,
    // which must survive removals of other agents.
    const RegionOffset record = ResolveAgentRecord(r_.view(), agent->node);
    ASSERT_NE(record, 0);
    if (EnqueueMessage(r_.view(), record + kRecordPostQueue, 0, packet) != 0) {
      agent->posts.push_back(packet);
    }
  }

  void TakeOldestPost() {
    ModelAgent* agent = RandomAgent();
    if (agent == nullptr) {
      return;
    }
    const RegionOffset head = ResolveAgentRecord(r_.view(), agent->node) + kRecordPostQueue;
    // In an empty queue the next link of the head names the head itself, which is what the model's
    // empty list is checked against.
    const RegionOffset oldest = r_.Word(head + kQueueNext);
    if (agent->posts.empty()) {
      EXPECT_EQ(oldest, head);
      return;
    }
    Packet out;
    ASSERT_EQ(DequeueMessage(r_.view(), oldest, &out), oldest);
    EXPECT_EQ(out.command, agent->posts.front().command);
    EXPECT_EQ(out.bytes, agent->posts.front().bytes);
    agent->posts.pop_front();
  }

  // The one source of randomness: an added or dropped draw changes the operations that follow it.
  std::mt19937 rng_;
  RegionFixture r_;
  FakeWindowSystem windows_;
  std::vector<RawBlock> raw_;
  std::map<std::string, ModelValue> store_;
  std::map<std::string, ModelAgent> agents_;
};

class RandomOperations : public ::testing::TestWithParam<uint32_t> {};

// The soundness check runs 1000 times and the model comparison 20 times within the loop. The last
// index, 9999, gets neither, so the model is compared once more before the release empties it.
TEST_P(RandomOperations, KeepTheInvariantsAndReleaseToTheInitialImage) {
  RandomRun run(GetParam());
  for (int step = 0; step < 10000; ++step) {
    run.Step();
    if (step % 10 == 0) {
      ASSERT_TRUE(IsSoundRegion(run.region().view())) << "after step " << step;
    }
    if (step % 500 == 0) {
      run.VerifyModel();
    }
  }
  run.VerifyModel();
  run.ReleaseEverything();
  ASSERT_TRUE(IsSoundRegion(run.region().view()));
  EXPECT_TRUE(CanonicalImage(run.region().bytes()) == InitialImage());
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, RandomOperations, ::testing::Values(1u, 7u, 20261222u));

}  // namespace
}  // namespace kx::test
