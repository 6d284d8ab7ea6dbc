#include "region_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "region/agent_registry.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region/region_walk.h"
#include "win32/region_snapshot.h"

namespace kx::test {

namespace {

constexpr uint32_t kMutexWaitMilliseconds = 10000;

}  // namespace

RegionSnapshot::RegionSnapshot(const std::wstring& regionName) {
  kx::RegionSnapshot copy = TakeRegionSnapshot(regionName, kMutexWaitMilliseconds);
  // Only a copy made under the mutex shows a state that the agents left.
  if (copy.outcome == kx::RegionSnapshot::Outcome::kCopied && copy.bytes.size() == kRegionSize) {
    bytes_ = std::move(copy.bytes);
  }
}

RegionView RegionSnapshot::View() const {
  return RegionView(bytes_.data(), bytes_.size());
}

std::string RegionSnapshot::Violation() const {
  if (!Taken()) {
    return "no region";
  }
  const RegionCheckResult result = CheckRegion(View());
  return result.ok ? "" : result.violation;
}

RegionOffset RegionSnapshot::AgentNode(const std::string& name) const {
  return Taken() ? FindAgentNode(View(), name.c_str()) : 0;
}

RegionOffset RegionSnapshot::AgentRecord(const std::string& name) const {
  return Taken() ? ResolveAgentRecord(View(), AgentNode(name)) : 0;
}

uint64_t RegionSnapshot::AgentWindow(const std::string& name) const {
  const RegionOffset record = AgentRecord(name);
  return record == 0 ? 0 : RecordWindow(View(), record);
}

RegionOffset RegionSnapshot::NameBlock(RegionOffset node) const {
  return AgentNameBlock(View(), node);
}

// An empty list can mean an empty queue, no record for the agent or no copy at all, and QueueDepth
// turns each into 0; check Taken() where the difference matters.
std::vector<RegionOffset> RegionSnapshot::Queue(const std::string& name, QueueKind kind) const {
  std::vector<RegionOffset> nodes;
  const RegionOffset record = AgentRecord(name);
  if (record == 0) {
    return nodes;
  }
  const RegionOffset head = kind == QueueKind::kPost ? PostQueueOf(record) : DirectQueueOf(record);
  WalkQueue(View(), head, [&](const QueueNodeInfo& node) {
    nodes.push_back(static_cast<RegionOffset>(node.offset));
    return true;
  });
  return nodes;
}

int64_t RegionSnapshot::QueueDepth(const std::string& name, QueueKind kind) const {
  return static_cast<int64_t>(Queue(name, kind).size());
}

BlockUse RegionSnapshot::Blocks() const {
  return Taken() ? UsedBlocks(View()) : BlockUse{};
}

bool RegionSnapshot::Addressed(RegionOffset node, int32_t check) const {
  return CheckMessageOffset(View(), node, check);
}

// Matches strictly inside a block, because its offset is where the header starts. A block at 100
// of size 64 holds payloads 101 to 163; 100 is its header and 164 lies past its end. Without a
// match the default BlockInfo comes back, and BlockSize and InUse report its values.
BlockInfo RegionSnapshot::BlockHolding(RegionOffset payload) const {
  BlockInfo found;
  WalkBlocks(View(), [&](const BlockInfo& block) {
    if (block.offset < payload && payload < block.offset + block.size) {
      found = block;
      return false;
    }
    return true;
  });
  return found;
}

int64_t RegionSnapshot::BlockSize(RegionOffset payload) const {
  return BlockHolding(payload).size;
}

bool RegionSnapshot::InUse(RegionOffset payload) const {
  return BlockHolding(payload).inUse;
}

std::vector<uint8_t> RegionSnapshot::Canonical() const {
  return CanonicalImage(bytes_);
}

// Needs a running test, since gtest has no current test info outside one. The prefix "kxft."
// leaves 58 of the 63 characters for suite, dot and test, so names must differ within those to get
// separate regions.
std::wstring OwnRegionName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("kxft.") + info->test_suite_name() + "." + info->name();
  name.resize(std::min<size_t>(name.size(), 63));
  return std::wstring(name.begin(), name.end());
}

}  // namespace kx::test
