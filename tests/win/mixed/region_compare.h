// Comparing the region bytes that two runs of one sequence left, apart from
// the fields that must differ between processes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "region/layout.h"

namespace kx::test {

// The bytes of the named region, copied under its mutex; empty when it
// cannot be copied.
std::vector<uint8_t> RegionBytes(const std::wstring& region);

// Clears, in a copy of a region, the window field of each named agent's
// record (8 bytes at offset 8 of the record, as src/region/layout.h lays it
// out): the one field that differs between two processes that run the same
// sequence, for the region holds no process id and no time. The field is
// cleared through the registry's own operation. The records' offsets come
// back, 0 for an agent that is not registered.
std::vector<RegionOffset> ClearWindowFields(std::vector<uint8_t>& bytes,
                                            const std::vector<std::string>& agents);

// The offsets at which two regions differ.
std::vector<int64_t> Differences(const std::vector<uint8_t>& one,
                                 const std::vector<uint8_t>& other);

// "<n> bytes differ, the first at: <offsets>" for a failure message.
std::string DescribeDifferences(const std::vector<int64_t>& offsets);

}  // namespace kx::test
