/*
 * Gives the tests a second way into the region, independent of the library's exports. The
 * constructor opens the existing mutex and mapping by name and creates neither, and Opened()
 * guards what follows: the queries then answer with zeros or an error text. Queries build a new
 * snapshot from the center name, while Change works on the probe's own view. An open probe also
 * keeps the mapping object alive.
 */
#include "region_probe.h"

#include "agent/agent_names.h"
#include "win32/object_names.h"

namespace kx::test {

namespace {

const std::wstring& CenterName() {
  static const std::wstring name(kCenterNameWide.data());
  return name;
}

// Holds the region's mutex for one scope.
class HeldMutex {
 public:
  // If the previous owner died holding the mutex, the wait still grants ownership, so the release
  // in the destructor stays matched.
  explicit HeldMutex(HANDLE mutex) : mutex_(mutex) { WaitForSingleObject(mutex_, INFINITE); }
  ~HeldMutex() { ReleaseMutex(mutex_); }
  HeldMutex(const HeldMutex&) = delete;
  HeldMutex& operator=(const HeldMutex&) = delete;

 private:
  HANDLE mutex_;
};

}  // namespace

RegionProbe::RegionProbe(bool writable) : writable_(writable) {
  const DWORD access = writable ? FILE_MAP_WRITE : FILE_MAP_READ;
  const wchar_t* center = CenterName().c_str();
  mutex_.Reset(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE,
                          FormatObjectName(center, kMutexSuffix).c_str()));
  mapping_.Reset(OpenFileMappingW(access, FALSE, FormatObjectName(center, kMappingSuffix).c_str()));
  // With either object missing, view_ stays null and the probe counts as not open.
  if (mutex_ && mapping_) {
    view_ = static_cast<uint8_t*>(MapViewOfFile(mapping_.Get(), access, 0, 0, 0));
  }
}

RegionProbe::~RegionProbe() {
  if (view_ != nullptr) {
    UnmapViewOfFile(view_);
  }
}

RegionSnapshot RegionProbe::Snapshot() const {
  return RegionSnapshot(CenterName());
}

RegionOffset RegionProbe::AgentNode(const std::string& name) {
  return Opened() ? Snapshot().AgentNode(name) : 0;
}

uint64_t RegionProbe::AgentWindow(const std::string& name) {
  return Opened() ? Snapshot().AgentWindow(name) : 0;
}

QueueDepths RegionProbe::Queues(const std::string& name) {
  if (!Opened()) {
    return {};
  }
  // Both depths come from one snapshot, so they describe the same moment.
  const RegionSnapshot snapshot = Snapshot();
  return {snapshot.QueueDepth(name, QueueKind::kPost),
          snapshot.QueueDepth(name, QueueKind::kDirect)};
}

BlockUse RegionProbe::Blocks() {
  return Opened() ? Snapshot().Blocks() : BlockUse{};
}

std::string RegionProbe::Violation() {
  return Opened() ? Snapshot().Violation() : "region not open";
}

bool RegionProbe::Change(const std::function<void(RegionView&)>& change) {
  if (!Opened() || !writable_) {
    return false;
  }
  HeldMutex held(mutex_.Get());
  RegionView region(view_, static_cast<size_t>(kRegionSize));
  change(region);
  return true;
}

}  // namespace kx::test
