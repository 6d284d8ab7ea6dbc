// kxbench [round seconds] [rounds] [families] [peer program]: measures the
// message path against the platform calls it cannot avoid, in one run, and
// prints each ratio next to its target; with families' names (a comma
// between two), those families alone ("all": every one but payload-floor,
// whose rows payload holds). Needs kxbench_peer.exe and kxbench_load.exe
// beside it, or the peer program named, which may be built for the other
// architecture: the floor is then measured between the two architectures,
// and every ratio's name says which they are.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

// The registry is read under the region lock, which is released on return, so the offset outlives
// the hold and relies on the peer's agent staying registered for the run. Run takes 0 to mean that
// no such agent exists.
RegionOffset FindPeer(AgentChannel& channel) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), kBenchPeerAgent);
}

struct Family {
  const char* name;
  void (*run)(const TimingPlan& plan, const Targets& to, RatioTable& ratios);
  // False for a family whose rows another one holds as well.
  bool inAll = true;
};

const Family kFamilies[] = {
    {"payload", PayloadFamily},
    {"payload-floor", PayloadFloorFamily, false},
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
  return std::any_of(std::begin(kFamilies), std::end(kFamilies),
                     [&name](const Family& family) { return name == family.name; });
}

// The families named, none for all; false when one is unknown.
bool ParseFamilies(const std::string& list, std::vector<std::string>& names) {
  if (list.empty() || list == "all") {
    return true;
  }
  std::istringstream items(list);
  std::string name;
  while (std::getline(items, name, ',')) {
    if (!KnownFamily(name)) {
      return false;
    }
    names.push_back(name);
  }
  return !names.empty();
}

bool Chosen(const std::vector<std::string>& names, const Family& family) {
  return names.empty() ? family.inAll
                       : std::find(names.begin(), names.end(), family.name) != names.end();
}

// Empty when both ends are x64, as the rows have always been named.
std::string ArchitecturesSuffix(const PeerProcess& peer) {
  const bool selfX86 = sizeof(void*) == 4;
  if (!selfX86 && !peer.IsX86()) {
    return "";
  }
  return std::string(" (") + (selfX86 ? "x86" : "x64") + " to " + (peer.IsX86() ? "x86" : "x64") +
         ")";
}

std::wstring Wide(const char* text) {
  std::wstring wide(MAX_PATH, L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), MAX_PATH);
  Require(length > 0, "the peer program's path");
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

struct Options {
  TimingPlan plan;
  std::vector<std::string> families;
  std::wstring peerProgram;
};

int Run(const Options& options) {
  PeerProcess peer;
  Require(options.peerProgram.empty() ? peer.Start() : peer.Start(options.peerProgram),
          "the peer process did not start");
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
  const std::string suffix = ArchitecturesSuffix(peer);
  std::printf("median of %d interleaved rounds of %.2f s per case%s\n", options.plan.rounds,
              options.plan.roundSeconds, suffix.c_str());
  RatioTable ratios(suffix);
  for (const Family& family : kFamilies) {
    if (Chosen(options.families, family)) {
      family.run(options.plan, to, ratios);
    }
  }
  ratios.Print();
  return 0;
}

}  // namespace

}  // namespace kx::bench

int main(int argc, char** argv) {
  kx::bench::Options options;
  if (argc > 1) {
    options.plan.roundSeconds = std::atof(argv[1]);
  }
  if (argc > 2) {
    options.plan.rounds = std::atoi(argv[2]);
  }
  const bool known = kx::bench::ParseFamilies(argc > 3 ? argv[3] : "", options.families);
  if (options.plan.roundSeconds <= 0 || options.plan.rounds <= 0 || argc > 5 || !known) {
    std::fprintf(stderr,
                 "usage: kxbench [round seconds > 0] [rounds > 0] "
                 "[all | families, a comma between two: payload, payload-floor, post-rate, "
                 "agents, queue, store, walks, contention] [peer program]\n");
    return 2;
  }
  try {
    if (argc > 4) {
      options.peerProgram = kx::bench::Wide(argv[4]);
    }
    return kx::bench::Run(options);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "kxbench: %s failed\n", failure.what());
    return 1;
  }
}
