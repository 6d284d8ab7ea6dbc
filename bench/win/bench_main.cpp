// kxbench [round seconds] [rounds]: measures the message path against the
// platform calls it cannot avoid, in one run, and prints each ratio next to
// its target. Needs kxbench_peer.exe beside it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench_names.h"
#include "channel/scoped_handle.h"
#include "export_cases.h"
#include "families.h"
#include "link_cases.h"
#include "lock/recursive_shared_lock.h"
#include "peer_process.h"
#include "region/agent_registry.h"

namespace kx::bench {

namespace {

RegionOffset FindPeer(AgentChannel& channel) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), kBenchPeerAgent);
}

int Run(const TimingPlan& plan) {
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
  PayloadFamily(plan, to, ratios);
  PostRateFamily(plan, to, ratios);
  AgentsFamily(plan, ratios);
  QueueFamily(plan, to, ratios);
  StoreFamily(plan, ratios);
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
  if (plan.roundSeconds <= 0 || plan.rounds <= 0) {
    std::fprintf(stderr, "usage: kxbench [round seconds > 0] [rounds > 0]\n");
    return 2;
  }
  try {
    return kx::bench::Run(plan);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kxbench: %s failed\n", failure.what());
    return 1;
  }
}
