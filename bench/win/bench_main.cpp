// kxbench [round seconds] [rounds] [family]: measures the message path
// against the platform calls it cannot avoid, in one run, and prints each
// ratio next to its target; with a family's name, that family alone. Needs
// kxbench_peer.exe and kxbench_load.exe beside it.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>

#include "bench_names.h"
#include "export_cases.h"
#include "families.h"
#include "link_cases.h"
#include "lock/recursive_shared_lock.h"
#include "peer_process.h"
#include "region/agent_registry.h"
#include "win32/scoped_handle.h"

namespace kx::bench {

namespace {

RegionOffset FindPeer(AgentChannel& channel) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), kBenchPeerAgent);
}

struct Family {
  const char* name;
  void (*run)(const TimingPlan& plan, const Targets& to, RatioTable& ratios);
};

const Family kFamilies[] = {
    {"payload", PayloadFamily},
    {"post-rate", PostRateFamily},
    {"agents", [](const TimingPlan& plan, const Targets&,
                  RatioTable& ratios) { AgentsFamily(plan, ratios); }},
    {"queue", QueueFamily},
    {"store",
     [](const TimingPlan& plan, const Targets&, RatioTable& ratios) { StoreFamily(plan, ratios); }},
    {"walks",
     [](const TimingPlan& plan, const Targets&, RatioTable& ratios) { WalksFamily(plan, ratios); }},
    {"contention", ContentionFamily},
};

bool KnownFamily(const std::string& name) {
  return name.empty() || std::any_of(std::begin(kFamilies), std::end(kFamilies),
                                     [&name](const Family& family) { return name == family.name; });
}

int Run(const TimingPlan& plan, const std::string& only) {
  PeerProcess peer;
  Require(peer.Start(), "the peer process did not start");
  const ScopedHandle mutex(CreateMutexW(nullptr, FALSE, kBaselineMutex));
  const ScopedHandle batchEnd(CreateEventW(nullptr, FALSE, FALSE, kBatchEvent));
  Require(mutex && batchEnd, "baseline mutex and event");
  auto channel = AgentChannel::Open(kBenchRegion, kBenchGameAgent, nullptr);
  Require(channel->IsOpen(), "AgentChannel::Open");
  const RegionOffset peerNode = FindPeer(*channel);
  Require(peerNode != 0, "the peer agent is not registered");
  Require(ConnectGame(), "the game did not connect, or the IM stand-in is not alive");
  Require(OpenLinkAgent(), "the kxlink.dll agent did not open");

  const Targets to{{peer.Sink(), mutex.Get(), batchEnd.Get()},
                   {channel.get(), peerNode, batchEnd.Get()}};
  std::printf("median of %d interleaved rounds of %.2f s per case\n", plan.rounds,
              plan.roundSeconds);
  RatioTable ratios;
  for (const Family& family : kFamilies) {
    if (only.empty() || only == family.name) {
      family.run(plan, to, ratios);
    }
  }
  ratios.Print();
  return 0;
}

}  // namespace

}  // namespace kx::bench

int main(int argc, char** argv) {
  kx::bench::TimingPlan plan;
  if (argc > 1) {
    plan.roundSeconds = std::atof(argv[1]);
  }
  if (argc > 2) {
    plan.rounds = std::atoi(argv[2]);
  }
  const std::string only = argc > 3 ? argv[3] : "";
  if (plan.roundSeconds <= 0 || plan.rounds <= 0 || argc > 4 || !kx::bench::KnownFamily(only)) {
    std::fprintf(stderr,
                 "usage: kxbench [round seconds > 0] [rounds > 0] "
                 "[payload|post-rate|agents|queue|store|walks|contention]\n");
    return 2;
  }
  try {
    return kx::bench::Run(plan, only);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kxbench: %s failed\n", failure.what());
    return 1;
  }
}
