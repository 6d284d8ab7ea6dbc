#include "region_probe.h"

#include "channel/object_names.h"
#include "region/agent_names.h"
#include "region/agent_registry.h"
#include "region/block_words.h"
#include "region/check_region.h"
#include "region/region_view.h"
#include "region/region_walk.h"

namespace kx::test {

// Holds the region's mutex for one scope.
class RegionProbe::Held {
 public:
  explicit Held(HANDLE mutex) : mutex_(mutex) { WaitForSingleObject(mutex_, INFINITE); }
  ~Held() { ReleaseMutex(mutex_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  HANDLE mutex_;
};

namespace {

RegionView ViewOf(uint8_t* base) {
  return RegionView(base, base == nullptr ? 0 : kRegionSize);
}

int64_t QueueLength(const RegionView& region, RegionOffset head) {
  int64_t count = 0;
  WalkQueue(region, head, [&](const QueueNodeInfo&) {
    ++count;
    return true;
  });
  return count;
}

}  // namespace

RegionProbe::RegionProbe(bool writable) : writable_(writable) {
  const DWORD access = writable ? FILE_MAP_WRITE : FILE_MAP_READ;
  const std::wstring center = kCenterNameWide.data();
  mutex_.Reset(
      OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, (center + kMutexSuffix).c_str()));
  mapping_.Reset(OpenFileMappingW(access, FALSE, (center + kMappingSuffix).c_str()));
  if (mutex_ && mapping_) {
    view_ = static_cast<uint8_t*>(MapViewOfFile(mapping_.Get(), access, 0, 0, 0));
  }
}

RegionProbe::~RegionProbe() {
  if (view_ != nullptr) {
    UnmapViewOfFile(view_);
  }
}

RegionOffset RegionProbe::AgentNode(const std::string& name) {
  if (!Opened()) {
    return 0;
  }
  Held held(mutex_.Get());
  return FindAgentNode(ViewOf(view_), name.c_str());
}

uint64_t RegionProbe::AgentWindow(const std::string& name) {
  if (!Opened()) {
    return 0;
  }
  Held held(mutex_.Get());
  const RegionView region = ViewOf(view_);
  return kx::AgentWindow(region, FindAgentNode(region, name.c_str()));
}

QueueDepths RegionProbe::Queues(const std::string& name) {
  if (!Opened()) {
    return {};
  }
  Held held(mutex_.Get());
  const RegionView region = ViewOf(view_);
  const RegionOffset record = ResolveAgentRecord(region, FindAgentNode(region, name.c_str()));
  if (record == 0) {
    return {};
  }
  return {QueueLength(region, PostQueueOf(record)), QueueLength(region, DirectQueueOf(record))};
}

BlockUse RegionProbe::Blocks() {
  BlockUse use;
  if (!Opened()) {
    return use;
  }
  Held held(mutex_.Get());
  const RegionView region = ViewOf(view_);
  int64_t block = kHeadSentinel;
  for (int64_t step = 0; block < kTailSentinel && step < region.MaxWalkSteps(); ++step) {
    const int32_t tag = SizeTag(region, block);
    const int64_t size = tag & kSizeMask;
    if (size < 8) {
      break;
    }
    if ((tag & kInUseBit) != 0) {
      ++use.blocks;
      use.bytes += size;
    }
    block += size;
  }
  return use;
}

std::string RegionProbe::Violation() {
  if (!Opened()) {
    return "region not open";
  }
  Held held(mutex_.Get());
  return CheckRegion(ViewOf(view_)).violation;
}

bool RegionProbe::Change(const std::function<void(RegionView&)>& change) {
  if (!Opened() || !writable_) {
    return false;
  }
  Held held(mutex_.Get());
  RegionView region = ViewOf(view_);
  change(region);
  return true;
}

}  // namespace kx::test
