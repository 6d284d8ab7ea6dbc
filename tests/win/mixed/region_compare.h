// Comparing the region bytes that two runs of one sequence left, apart from
// the fields that must differ between processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "region_snapshot.h"

namespace kx::test {

// The bytes of the named region, copied under its mutex; empty when it
// cannot be copied.
std::vector<uint8_t> RegionBytes(const std::wstring& region);

// The window field (kRecordWindow) of each named agent's record: 0 for an
// agent that is not registered.
std::vector<int64_t> WindowFields(const RegionSnapshot& region,
                                  const std::vector<std::string>& agents);

// The offsets at which two regions differ outside the eight bytes at each
// of `windowFields`.
std::vector<int64_t> DifferencesOutside(const std::vector<uint8_t>& one,
                                        const std::vector<uint8_t>& other,
                                        const std::vector<int64_t>& windowFields);

// "<n> bytes differ, the first at: <offsets>" for a failure message.
std::string DescribeDifferences(const std::vector<int64_t>& offsets);

}  // namespace kx::test
