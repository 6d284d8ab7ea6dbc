// The families of benchmark cases that kxbench runs, each in interleaved
// rounds of its own, each adding its ratios to the run's table.
#pragma once

#include "bench_cases.h"
#include "ratio_table.h"
#include "round_timer.h"

namespace kx::bench {

struct Targets {
  BaselineTarget bare;
  ChannelTarget channel;
};

// Request and post at growing payloads against the protocol's floor (the
// platform calls and the two copies a message needs) and WM_COPYDATA.
void PayloadFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios);
// The same against the floor alone, at the sizes where the floor has a
// target: without WM_COPYDATA and the cases that explain the copies.
void PayloadFloorFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios);
// Small posts against bare posts with the mutex pairs they need.
void PostRateFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios);
// Request and post by name with 1, 10 and 100 agents registered.
void AgentsFamily(const TimingPlan& plan, RatioTable& ratios);
// Posts with 0, 100 and 10,000 posts already queued at the addressee.
void QueueFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios);
// The store through the exports at 10, 1,000 and 10,000 keys.
void StoreFamily(const TimingPlan& plan, RatioTable& ratios);
// Listing the agents through kxlink.dll on a crafted registry against an
// honest one of the same size.
void WalksFamily(const TimingPlan& plan, RatioTable& ratios);
// Request, post and store set of a game idle and while other processes
// flood the IM client or loop store sets, against the same calls made of
// bare platform calls under the same loads; fairness between contenders.
void ContentionFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios);

}  // namespace kx::bench
