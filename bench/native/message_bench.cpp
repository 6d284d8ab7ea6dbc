// The region work of the message path alone, as the work grows: a post and
// a request by name with 1, 10 and 100 agents registered, and a post and a
// dequeue with 0, 100 and 10,000 posts already queued.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "agent/agent_names.h"
#include "bench_keys.h"
#include "bench_registry.h"
#include "region/agent_registry.h"
#include "region/message_queue.h"

namespace kx::bench {

namespace {

constexpr int64_t kAgentCounts[] = {1, 10, 100};
constexpr int64_t kQueueDepths[] = {0, 100, 10000};
constexpr int64_t kQueueBatch = 100;
constexpr const char* kAddressee = kImAgentName;

// Records without windows: the region work needs no window system.
class NoWindows : public WindowSystemPort {
 public:
  bool IsWindow(uint64_t) override { return false; }
  void BringToForeground(uint64_t) override {}
  bool PostWake(uint64_t, RegionOffset) override { return false; }
  void DestroyAgentWindow(uint64_t) override {}
};

RegionOffset Register(RegionView& region, const std::string& name) {
  NoWindows windows;
  RegionOffset node = 0;
  return RegisterAgent(region, name.c_str(), windows, node) == ConnectResult::kConnected ? node : 0;
}

// The sender and `count` other agents, the addressee among them, registered
// in a shuffled order.
struct Registry {
  RegionOffset sender = 0;
  RegionOffset addressee = 0;
};

Registry RegisterShuffled(RegionView& region, int64_t count) {
  const std::string sender = GameAgentName("bench");
  std::vector<std::string> names{sender, kAddressee};
  for (int64_t i = 1; i < count; ++i) {
    names.push_back(GameAgentName(std::to_string(i)));
  }
  std::shuffle(names.begin(), names.end(), std::mt19937(20261223));
  Registry registry;
  for (const std::string& name : names) {
    const RegionOffset node = Register(region, name);
    if (name == sender) {
      registry.sender = node;
    } else if (name == kAddressee) {
      registry.addressee = node;
    }
  }
  return registry;
}

RegionOffset PostQueue(const RegionView& region, RegionOffset node) {
  return PostQueueOf(ResolveAgentRecord(region, node));
}

RegionOffset DirectQueue(const RegionView& region, RegionOffset node) {
  return DirectQueueOf(ResolveAgentRecord(region, node));
}

Packet SmallPacket() {
  Packet packet;
  packet.command = 1;
  packet.WriteInt32(7);
  return packet;
}

// A post as the sender makes it (look the addressee up by name, queue to
// its record) and as the addressee takes it (its oldest post, into a new
// packet).
bool PostAndTake(RegionView& region, RegionOffset self, const Packet& packet) {
  const RegionOffset addressee = FindAgentNode(region, kAddressee);
  if (addressee == 0 || EnqueueMessage(region, PostQueue(region, addressee), 0, packet) == 0) {
    return false;
  }
  const RegionOffset head = PostQueue(region, self);
  Packet received;
  return DequeueMessage(region, OldestMessage(region, head), &received) != 0;
}

// A request and its reply: queued by name, taken by its offset, answered
// into the sender's direct queue, taken by the sender.
bool RequestAndReply(RegionView& region, const Registry& registry, const Packet& packet,
                     Packet& reply) {
  const RegionOffset addressee = FindAgentNode(region, kAddressee);
  const RegionOffset request =
      EnqueueMessage(region, DirectQueue(region, addressee), addressee, packet);
  Packet received;
  if (!CheckMessageOffset(region, request, registry.addressee) ||
      DequeueMessage(region, request, &received) == 0) {
    return false;
  }
  const RegionOffset answer =
      EnqueueMessage(region, DirectQueue(region, registry.sender), registry.sender, received);
  return CheckMessageOffset(region, answer, registry.sender) &&
         DequeueMessage(region, answer, &reply) != 0;
}

void AgentsPost(benchmark::State& state, int64_t count) {
  ScratchRegion region;
  const Registry registry = RegisterShuffled(region.View(), count);
  const Packet packet = SmallPacket();
  for (auto _ : state) {
    if (!PostAndTake(region.View(), registry.addressee, packet)) {
      state.SkipWithError("post failed");
      return;
    }
  }
}

void AgentsRequest(benchmark::State& state, int64_t count) {
  ScratchRegion region;
  const Registry registry = RegisterShuffled(region.View(), count);
  const Packet packet = SmallPacket();
  Packet reply;
  for (auto _ : state) {
    if (!RequestAndReply(region.View(), registry, packet, reply)) {
      state.SkipWithError("request failed");
      return;
    }
  }
}

// Before every batch the addressee's post queue holds `depth` posts; the
// batch queues kQueueBatch more and takes as many of the oldest. Only the
// half named by `timeDequeues` is timed: an iteration is a batch of posts or
// a batch of dequeues.
void QueueBatches(benchmark::State& state, int64_t depth, bool timeDequeues) {
  ScratchRegion region;
  RegionView& view = region.View();
  const Registry registry = RegisterShuffled(view, 1);
  const RegionOffset head = PostQueue(view, registry.addressee);
  const Packet packet = SmallPacket();
  for (int64_t i = 0; i < depth; ++i) {
    if (EnqueueMessage(view, head, 0, packet) == 0) {
      state.SkipWithError("EnqueueMessage failed");
      return;
    }
  }
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    for (int64_t i = 0; i < kQueueBatch; ++i) {
      const RegionOffset addressee = FindAgentNode(view, kAddressee);
      benchmark::DoNotOptimize(EnqueueMessage(view, PostQueue(view, addressee), 0, packet));
    }
    const Clock::time_point queued = Clock::now();
    for (int64_t i = 0; i < kQueueBatch; ++i) {
      Packet received;
      const RegionOffset own = PostQueue(view, registry.addressee);
      benchmark::DoNotOptimize(DequeueMessage(view, OldestMessage(view, own), &received));
    }
    const Clock::time_point taken = Clock::now();
    const auto timed = timeDequeues ? taken - queued : queued - start;
    state.SetIterationTime(std::chrono::duration<double>(timed).count());
  }
}

}  // namespace

void RegisterMessageBenchmarks() {
  for (int64_t count : kAgentCounts) {
    const std::string suffix = "/" + std::to_string(count);
    Repeated(benchmark::RegisterBenchmark(("agents/post" + suffix).c_str(), AgentsPost, count));
    Repeated(
        benchmark::RegisterBenchmark(("agents/request" + suffix).c_str(), AgentsRequest, count));
  }
  for (int64_t depth : kQueueDepths) {
    const std::string suffix = "/" + std::to_string(depth);
    Repeated(
        benchmark::RegisterBenchmark(("queue/post" + suffix).c_str(), QueueBatches, depth, false))
        ->UseManualTime();
    Repeated(
        benchmark::RegisterBenchmark(("queue/dequeue" + suffix).c_str(), QueueBatches, depth, true))
        ->UseManualTime();
  }
}

}  // namespace kx::bench
