// kxbench [round seconds] [rounds]: measures the message path against the
// platform calls it cannot avoid, in one run, and prints each ratio next to
// its target. Needs kxbench_peer.exe beside it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "bench_names.h"
#include "channel/scoped_handle.h"
#include "export_cases.h"
#include "lock/recursive_shared_lock.h"
#include "peer_process.h"
#include "region/agent_registry.h"
#include "round_timer.h"

namespace kx::bench {

namespace {

constexpr size_t kSmallPayloads[] = {0, 64, 4096};
constexpr size_t kLargePayloads[] = {64 << 10, 256 << 10, 1 << 20};
// Posts go in batches that the region holds comfortably while the peer
// drains them.
constexpr int64_t kSmallPostBatch = 256;
constexpr size_t kQueuedBytesPerBatch = 2 << 20;

int64_t PostBatch(size_t bytes) {
  const auto fitting = static_cast<int64_t>(kQueuedBytesPerBatch / (bytes + 1));
  return fitting < 1 ? 1 : (fitting < kSmallPostBatch ? fitting : kSmallPostBatch);
}

std::string SizeText(size_t bytes) {
  if (bytes >= (1 << 20)) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes >= (1 << 10)) {
    return std::to_string(bytes >> 10) + " KiB";
  }
  return std::to_string(bytes) + " B";
}

// The ratios of the run with their targets, printed together at the end.
class RatioTable {
 public:
  // A cost ratio (ours / baseline) that must stay at or below `limit`.
  void Cost(const std::string& name, double ratio, double limit) {
    Add(name, ratio, "<=", limit, ratio <= limit);
  }
  // A ratio without a target that explains others, such as what the
  // protocol's own platform calls cost against a baseline.
  void Note(const std::string& name, double ratio) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-44s %6.3f  (no target)", name.c_str(), ratio);
    lines_.push_back(line);
  }
  // A rate ratio (ours / baseline) that must reach `floor`.
  void Rate(const std::string& name, double ratio, double floor) {
    Add(name, ratio, ">=", floor, ratio >= floor);
  }

  void Print() const {
    std::printf("\nratios (median over the rounds of each round's ratio)\n");
    for (const std::string& line : lines_) {
      std::printf("%s\n", line.c_str());
    }
    std::printf("\n%d of the ratios missed their targets\n", misses_);
  }

 private:
  void Add(const std::string& name, double ratio, const char* relation, double target, bool pass) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-44s %6.3f  target %s %.2f  %s", name.c_str(), ratio,
                  relation, target, pass ? "PASS" : "MISS");
    lines_.push_back(line);
    misses_ += pass ? 0 : 1;
  }

  std::vector<std::string> lines_;
  int misses_ = 0;
};

struct Targets {
  BaselineTarget bare;
  ChannelTarget channel;
};

RegionOffset FindPeer(AgentChannel& channel) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), kBenchPeerAgent);
}

void RequestsUpTo4KiB(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  std::printf("\nrequest with reply, up to 4 KiB\n");
  CaseGroup group;
  group.Add("mutex wait/release pair", MutexPair(to.bare));
  group.Add("bare SendMessageW round trip", BareRoundTrip(to.bare));
  const size_t baseline = group.Add("bare SendMessageW + 4 mutex pairs", BareRequest(to.bare));
  std::vector<size_t> channel;
  std::vector<size_t> exported;
  for (size_t bytes : kSmallPayloads) {
    channel.push_back(
        group.Add("channel Send " + SizeText(bytes), ChannelRequest(to.channel, bytes)));
    exported.push_back(group.Add("AgentSendToIm " + SizeText(bytes), ExportRequest(bytes)));
  }
  group.Run(plan);
  for (size_t i = 0; i < std::size(kSmallPayloads); ++i) {
    const std::string size = SizeText(kSmallPayloads[i]);
    ratios.Cost("1 request " + size + " channel / bare", group.MedianRatio(channel[i], baseline),
                1.10);
    ratios.Cost("1 request " + size + " export / bare", group.MedianRatio(exported[i], baseline),
                1.10);
  }
}

void LargePayloads(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  for (size_t bytes : kLargePayloads) {
    const std::string size = SizeText(bytes);
    const int64_t batch = PostBatch(bytes);
    std::printf("\n%s\n", size.c_str());
    CaseGroup group;
    const size_t baseline = group.Add("WM_COPYDATA " + size, CopyData(to.bare, bytes));
    const size_t floor = group.Add("bare SendMessageW + 4 mutex pairs", BareRequest(to.bare));
    const size_t send = group.Add("channel Send " + size, ChannelRequest(to.channel, bytes));
    const size_t exportSend = group.Add("AgentSendToIm " + size, ExportRequest(bytes));
    const size_t post = group.Add("channel Post " + size, ChannelPosts(to.channel, bytes, batch));
    const size_t exportPost =
        group.Add("AgentPostToIm " + size, ExportPosts(bytes, batch, to.channel.batchEnd));
    group.Run(plan);
    ratios.Note("2 request " + size + " protocol floor / WM_COPYDATA",
                group.MedianRatio(floor, baseline));
    ratios.Cost("2 request " + size + " channel / WM_COPYDATA", group.MedianRatio(send, baseline),
                1.0);
    ratios.Cost("2 request " + size + " export / WM_COPYDATA",
                group.MedianRatio(exportSend, baseline), 1.0);
    ratios.Cost("2 post " + size + " channel / WM_COPYDATA", group.MedianRatio(post, baseline),
                1.0);
    ratios.Cost("2 post " + size + " export / WM_COPYDATA", group.MedianRatio(exportPost, baseline),
                1.0);
  }
}

void PostsUpTo4KiB(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  std::printf("\nposts, up to 4 KiB\n");
  CaseGroup group;
  const size_t baseline =
      group.Add("bare PostMessageW + 2 mutex pairs", BarePosts(to.bare, kSmallPostBatch));
  const size_t split =
      group.Add("bare PostMessageW + 1 pair each side", BareLockedPosts(to.bare, kSmallPostBatch));
  group.Add("bare PostMessageW under the pair + 1", BarePostsUnderLock(to.bare, kSmallPostBatch));
  std::vector<size_t> channel;
  std::vector<size_t> exported;
  for (size_t bytes : kSmallPayloads) {
    channel.push_back(group.Add("channel Post " + SizeText(bytes),
                                ChannelPosts(to.channel, bytes, kSmallPostBatch)));
    exported.push_back(group.Add("AgentPostToIm " + SizeText(bytes),
                                 ExportPosts(bytes, kSmallPostBatch, to.channel.batchEnd)));
  }
  group.Run(plan);
  // A rate ratio is the baseline's time per post over ours.
  for (size_t i = 0; i < std::size(kSmallPayloads); ++i) {
    const std::string size = SizeText(kSmallPayloads[i]);
    ratios.Rate("3 post rate " + size + " channel / bare", group.MedianRatio(baseline, channel[i]),
                0.90);
    ratios.Rate("3 post rate " + size + " export / bare", group.MedianRatio(baseline, exported[i]),
                0.90);
    ratios.Rate("3 post rate " + size + " channel / split bare",
                group.MedianRatio(split, channel[i]), 0.90);
    ratios.Rate("3 post rate " + size + " export / split bare",
                group.MedianRatio(split, exported[i]), 0.90);
  }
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

  const Targets to{{peer.Sink(), mutex.Get(), batchEnd.Get()},
                   {channel.get(), peerNode, batchEnd.Get()}};
  std::printf("median of %d interleaved rounds of %.2f s per case\n", plan.rounds,
              plan.roundSeconds);
  RatioTable ratios;
  RequestsUpTo4KiB(plan, to, ratios);
  LargePayloads(plan, to, ratios);
  PostsUpTo4KiB(plan, to, ratios);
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
