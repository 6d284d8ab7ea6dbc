/*
 * Opens one channel to the region and answers each Read by finding the IM client's record,
 * counting its queued posts and then adding up the region's free blocks.
 */
#include "region_observer.h"

#include "agent/agent_names.h"
#include "measured_step.h"
#include "region/agent_registry.h"
#include "region/region_walk.h"

namespace kx::bench {

RegionObserver::RegionObserver()
    : channel_(AgentChannel::Open(kCenterNameWide.data(), "kxbench_contention_observer", nullptr)) {
  Require(channel_->IsOpen(), "AgentChannel::Open");
}

RegionReading RegionObserver::Read() {
  // Held over both walks, so the two figures describe the same moment.
  LockGuard guard(channel_->Lock());
  const RegionView& region = channel_->Region();
  const RegionOffset record = ResolveAgentRecord(region, FindAgentNode(region, kImAgentName));
  Require(record != 0, "the IM client is not registered");
  RegionReading reading;
  const WalkResult queue = WalkQueue(region, PostQueueOf(record), [&reading](const auto&) {
    ++reading.imQueuedPosts;
    return true;
  });
  const WalkResult blocks = WalkBlocks(region, [&reading](const BlockInfo& block) {
    reading.freeBytes += block.inUse ? 0 : block.size;
    return true;
  });
  // A walk that ended early would leave its total too low to report.
  Require(queue.status == WalkStatus::kComplete && blocks.status == WalkStatus::kComplete,
          "walking the region");
  return reading;
}

}  // namespace kx::bench
