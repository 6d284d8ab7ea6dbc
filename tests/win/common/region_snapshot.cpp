#include "region_snapshot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "channel/object_names.h"
#include "channel/scoped_handle.h"
#include "region/agent_registry.h"
#include "region/check_region.h"
#include "region/message_queue.h"
#include "region/region_walk.h"
#include "region_fixture.h"

namespace kx::test {

namespace {

constexpr DWORD kMutexWaitMilliseconds = 10000;

}  // namespace

RegionSnapshot::RegionSnapshot(const std::wstring& regionName) {
  const wchar_t* name = regionName.c_str();
  ScopedHandle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE,
                                FormatObjectName(name, kMutexSuffix).c_str()));
  ScopedHandle mapping(
      OpenFileMappingW(FILE_MAP_READ, FALSE, FormatObjectName(name, kMappingSuffix).c_str()));
  if (!mutex || !mapping) {
    return;
  }
  const void* view = MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    return;
  }
  const DWORD waited = WaitForSingleObject(mutex.Get(), kMutexWaitMilliseconds);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    bytes_.resize(static_cast<size_t>(kRegionSize));
    std::memcpy(bytes_.data(), view, bytes_.size());
    ReleaseMutex(mutex.Get());
  }
  UnmapViewOfFile(view);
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

bool RegionSnapshot::Addressed(RegionOffset node, int32_t check) const {
  return CheckMessageOffset(View(), node, check);
}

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

std::wstring OwnRegionName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string("kxft.") + info->test_suite_name() + "." + info->name();
  name.resize(std::min<size_t>(name.size(), 63));
  return std::wstring(name.begin(), name.end());
}

}  // namespace kx::test
