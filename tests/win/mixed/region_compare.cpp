#include "region_compare.h"

#include "region/layout.h"
#include "win32/region_snapshot.h"

namespace kx::test {

namespace {

constexpr size_t kOffsetsShown = 16;
constexpr uint32_t kCopyWaitMilliseconds = 10000;

}  // namespace

std::vector<uint8_t> RegionBytes(const std::wstring& region) {
  return TakeRegionSnapshot(region, kCopyWaitMilliseconds).bytes;
}

std::vector<int64_t> WindowFields(const RegionSnapshot& region,
                                  const std::vector<std::string>& agents) {
  std::vector<int64_t> fields;
  for (const std::string& agent : agents) {
    const RegionOffset record = region.AgentRecord(agent);
    fields.push_back(record == 0 ? 0 : int64_t{record} + kRecordWindow);
  }
  return fields;
}

std::vector<int64_t> DifferencesOutside(const std::vector<uint8_t>& one,
                                        const std::vector<uint8_t>& other,
                                        const std::vector<int64_t>& windowFields) {
  std::vector<bool> masked(one.size(), false);
  for (const int64_t field : windowFields) {
    for (int64_t at = field; at < field + 8 && at < static_cast<int64_t>(masked.size()); ++at) {
      masked[static_cast<size_t>(at)] = true;
    }
  }
  std::vector<int64_t> differences;
  for (size_t at = 0; at < one.size() || at < other.size(); ++at) {
    const bool outside = at >= one.size() || at >= other.size();
    if (outside || (!masked[at] && one[at] != other[at])) {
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
