#include "region_compare.h"

#include "region/agent_registry.h"
#include "win32/region_snapshot.h"

namespace kx::test {

namespace {

constexpr size_t kOffsetsShown = 16;
constexpr uint32_t kCopyWaitMilliseconds = 10000;

}  // namespace

std::vector<uint8_t> RegionBytes(const std::wstring& region) {
  return TakeRegionSnapshot(region, kCopyWaitMilliseconds).bytes;
}

std::vector<RegionOffset> ClearWindowFields(std::vector<uint8_t>& bytes,
                                            const std::vector<std::string>& agents) {
  RegionView region(bytes.data(), bytes.size());
  std::vector<RegionOffset> records;
  for (const std::string& agent : agents) {
    const RegionOffset record = ResolveAgentRecord(region, FindAgentNode(region, agent.c_str()));
    if (record != 0) {
      PublishRecordWindow(region, record, 0);
    }
    records.push_back(record);
  }
  return records;
}

std::vector<int64_t> Differences(const std::vector<uint8_t>& one,
                                 const std::vector<uint8_t>& other) {
  std::vector<int64_t> differences;
  for (size_t at = 0; at < one.size() || at < other.size(); ++at) {
    if (at >= one.size() || at >= other.size() || one[at] != other[at]) {
      differences.push_back(static_cast<int64_t>(at));
    }
  }
  return differences;
}

std::string DescribeDifferences(const std::vector<int64_t>& offsets) {
  std::string text = std::to_string(offsets.size()) + " bytes differ, the first at:";
  for (size_t i = 0; i < offsets.size() && i < kOffsetsShown; ++i) {
    text += " " + std::to_string(offsets[i]);
  }
  return text;
}

}  // namespace kx::test
