// A private copy of an existing region, taken read-only, for the programs
// that look at what the agents left (kxinspect, the tests). The region is
// never created, mapped writable or written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kx {

struct RegionSnapshot {
  enum class Outcome {
    kCopied,    // under the region's mutex
    kUnlocked,  // without it: see `note`
    kNoRegion,  // no mapping of that name exists: no agent is running
    kFailed,    // see `note`
  };
  Outcome outcome = Outcome::kFailed;
  std::vector<uint8_t> bytes;
  std::string note;
};

// Opens "<region>::shm" with FILE_MAP_READ and "<region>::mtx" for waiting,
// and copies the mapping while holding the mutex, waiting at most
// `waitMilliseconds` for it.
RegionSnapshot TakeRegionSnapshot(const std::wstring& regionName, uint32_t waitMilliseconds);

}  // namespace kx
