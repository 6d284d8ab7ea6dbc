#include "win32/region_snapshot.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "region/layout.h"
#include "win32/object_names.h"
#include "win32/scoped_handle.h"

namespace kx {

namespace {

std::string ErrorText(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

// Copies the whole view, at most one region's size.
bool CopyView(HANDLE mapping, std::vector<uint8_t>& bytes, std::string& note) {
  const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (view == nullptr) {
    note = ErrorText("the region could not be mapped");
    return false;
  }
  MEMORY_BASIC_INFORMATION info{};
  const size_t size = VirtualQuery(view, &info, sizeof info) == sizeof info
                          ? std::min<size_t>(info.RegionSize, kRegionSize)
                          : 0;
  bytes.assign(static_cast<const uint8_t*>(view), static_cast<const uint8_t*>(view) + size);
  UnmapViewOfFile(view);
  return true;
}

}  // namespace

RegionSnapshot TakeRegionSnapshot(const std::wstring& regionName, uint32_t waitMilliseconds) {
  RegionSnapshot snapshot;
  const ScopedHandle mapping(OpenFileMappingW(
      FILE_MAP_READ, FALSE, FormatObjectName(regionName.c_str(), kMappingSuffix).c_str()));
  if (!mapping) {
    const bool absent = GetLastError() == ERROR_FILE_NOT_FOUND;
    snapshot.outcome =
        absent ? RegionSnapshot::Outcome::kNoRegion : RegionSnapshot::Outcome::kFailed;
    snapshot.note = absent ? "no agent is running (the region does not exist)"
                           : ErrorText("the region could not be opened");
    return snapshot;
  }
  // Waiting needs SYNCHRONIZE, giving the mutex back MUTEX_MODIFY_STATE.
  const ScopedHandle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE,
                                      FormatObjectName(regionName.c_str(), kMutexSuffix).c_str()));
  DWORD wait = WAIT_FAILED;
  if (!mutex) {
    snapshot.note = ErrorText("the region's mutex could not be opened; copied without it");
  } else {
    wait = WaitForSingleObject(mutex.Get(), waitMilliseconds);
    if (wait == WAIT_TIMEOUT) {
      snapshot.note = "the region's mutex was not free within " + std::to_string(waitMilliseconds) +
                      " ms; copied without it";
    } else if (wait == WAIT_ABANDONED) {
      snapshot.note =
          "a process ended while holding the region's mutex; its last change may "
          "be incomplete";
    } else if (wait != WAIT_OBJECT_0) {
      snapshot.note = ErrorText("waiting for the region's mutex failed; copied without it");
    }
  }
  const bool locked = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  const bool copied = CopyView(mapping.Get(), snapshot.bytes, snapshot.note);
  if (locked) {
    ReleaseMutex(mutex.Get());
  }
  snapshot.outcome = !copied  ? RegionSnapshot::Outcome::kFailed
                     : locked ? RegionSnapshot::Outcome::kCopied
                              : RegionSnapshot::Outcome::kUnlocked;
  return snapshot;
}

}  // namespace kx
