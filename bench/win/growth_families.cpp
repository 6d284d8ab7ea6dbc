/*
 * Times how the cost of requests, posts and store calls changes as the registered agents, the
 * queued posts or the stored keys grow. Each family adds its cases for all sizes to one CaseGroup,
 * runs the group once, and then hands the results to AgainstFirst, which sets the larger sizes
 * against the first. Case indexes and ratio names are collected in parallel vectors in the order
 * of the size list, so the smallest size has to stay first in each list.
 */
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_names.h"
#include "families.h"
#include "growth_names.h"
#include "kxagent.h"
#include "region/agent_registry.h"
#include "region/shared_store.h"

namespace kx::bench {

namespace {

constexpr int64_t kPostBatch = 256;
constexpr double kAgentsLimit = 1.2;
constexpr double kQueueLimit = 1.2;
// A random tree's average depth grows from about 4 at 10 keys to about 18
// at 10,000: each step may cost no more than at 10 keys.
constexpr double kStoreLimit = 6.0;

// Walks the registry under the channel's lock and returns the offset after letting go of it.
// Callers take 0 to mean that no such agent is registered.
RegionOffset FindNode(AgentChannel& channel, const char* name) {
  LockGuard guard(channel.Lock());
  return FindAgentNode(channel.Region(), name);
}

// Adds, for each case after the first, its ratio to the first.
void AgainstFirst(const CaseGroup& group, const std::vector<size_t>& cases,
                  const std::vector<std::string>& names, double limit, RatioTable& ratios) {
  // Entry 0 is the base of every ratio, so the loop starts at 1 and the name collected at index 0
  // is not used.
  for (size_t i = 1; i < cases.size(); ++i) {
    ratios.Cost(names[i], group.MedianRatio(cases[i], cases[0]), limit);
  }
}

}  // namespace

void AgentsFamily(const TimingPlan& plan, RatioTable& ratios) {
  std::printf("\nagents registered (request and post by name)\n");
  // The channels stay open until the group has run, and holding them by pointer keeps each at its
  // address while the vector grows.
  std::vector<std::unique_ptr<AgentChannel>> senders;
  CaseGroup group;
  std::vector<size_t> requests;
  std::vector<size_t> posts;
  std::vector<std::string> requestNames;
  std::vector<std::string> postNames;
  // Auto-reset and initially unsignalled: one wait consumes the end of one batch, so the next
  // batch can't take it for its own.
  HANDLE batchEnd = CreateEventW(nullptr, FALSE, FALSE, kBatchEvent);
  Require(batchEnd != nullptr, "batch event");
  for (int count : kAgentCounts) {
    senders.push_back(AgentChannel::Open(AgentsRegion(count).c_str(), kAgentsSender, nullptr));
    Require(senders.back()->IsOpen(), "AgentChannel::Open");
    Require(FindNode(*senders.back(), kAgentsAddressee) != 0, "the addressee is not registered");
    const std::string agents = std::to_string(count) + " agents";
    requests.push_back(
        group.Add("request by name, " + agents, RequestByName(*senders.back(), kAgentsAddressee)));
    posts.push_back(
        group.Add("post by name, " + agents,
                  PostsByName(*senders.back(), kAgentsAddressee, kPostBatch, batchEnd)));
    requestNames.push_back("agents request " + agents + " / 1 agent");
    postNames.push_back("agents post " + agents + " / 1 agent");
  }
  group.Run(plan);
  AgainstFirst(group, requests, requestNames, kAgentsLimit, ratios);
  AgainstFirst(group, posts, postNames, kAgentsLimit, ratios);
  CloseHandle(batchEnd);
}

void QueueFamily(const TimingPlan& plan, const Targets& to, RatioTable& ratios) {
  std::printf("\nqueue depth (posts already queued at the addressee)\n");
  CaseGroup group;
  std::vector<size_t> posts;
  std::vector<std::string> names;
  for (int depth : kQueueDepths) {
    // A copy of the channel target in which just the peer is exchanged, so that the posts go to
    // the agent whose queue holds `depth` posts.
    ChannelTarget target = to.channel;
    target.peer = FindNode(*target.channel, QueueAgent(depth).c_str());
    Require(target.peer != 0, "the queue addressee is not registered");
    const std::string queued = std::to_string(depth) + " queued";
    posts.push_back(group.Add("post with " + queued, ChannelPosts(target, 0, kQueueBatch)));
    names.push_back("queue post and dequeue " + queued + " / empty");
  }
  group.Run(plan);
  AgainstFirst(group, posts, names, kQueueLimit, ratios);
}

namespace {

// MakeStoreKeys takes entry 2 as the number of keys to make, so the largest size has to stay
// there, or ResizeStore would index past the keys.
constexpr int kStoreSizes[] = {10, 1000, 10000};
constexpr int kProbes = 16;

// Padding to five digits makes text order equal number order: 7 gives "kxbench_00007". The largest
// number used is 19999, so the width holds.
std::string StoreKey(int index) {
  char key[24];
  std::snprintf(key, sizeof key, "kxbench_%05d", index);
  return key;
}

// The store's keys (even numbers) and the probes set and removed again
// (odd numbers, so that they fall between the keys), each shuffled.
struct StoreKeys {
  std::vector<std::string> keys;
  std::vector<std::string> probes;
};

std::shared_ptr<StoreKeys> MakeStoreKeys() {
  auto made = std::make_shared<StoreKeys>();
  std::vector<int> numbers(static_cast<size_t>(kStoreSizes[2]));
  for (size_t i = 0; i < numbers.size(); ++i) {
    numbers[i] = static_cast<int>(2 * i);
  }
  // The fixed seed gives one build the same key order and the same probes in every run, which
  // keeps runs comparable.
  std::mt19937 generator(20261223);
  std::shuffle(numbers.begin(), numbers.end(), generator);
  for (int number : numbers) {
    made->keys.push_back(StoreKey(number));
  }
  for (int i = 0; i < kProbes; ++i) {
    // With 10,000 numbers the remainder is 0 to 9999, so probes are odd numbers from 1 to 19999. A
    // number may be drawn twice, which does no harm because a probe is removed again before the
    // next is set.
    made->probes.push_back(StoreKey(2 * static_cast<int>(generator() % numbers.size()) + 1));
  }
  return made;
}

// Brings the store to the first `size` keys, set in their shuffled order,
// in one hold of the lock.
void ResizeStore(AgentChannel& keeper, const StoreKeys& keys, int size) {
  LockGuard guard(keeper.Lock());
  // All keys are removed, present or not, and not just the surplus ones: the store is then
  // refilled in the same shuffled order each time, whatever size it had before. The result of a
  // removal is ignored for that reason.
  for (const std::string& key : keys.keys) {
    StoreRemove(keeper.Region(), key.c_str());
  }
  for (int i = 0; i < size; ++i) {
    Require(
        StoreSet(keeper.Region(), keys.keys[static_cast<size_t>(i)].c_str(), CellValue::Int32(i)),
        "StoreSet");
  }
}

struct StoreCase {
  std::shared_ptr<StoreKeys> keys;
  int size = 0;
  // A StoreCase is copied into each step, but the copies share this counter, so the get, replace
  // and insert steps of one size advance it together. At size 10, Key() starting from 0 visits
  // indexes 1, 2 and so on to 9, then 0.
  std::shared_ptr<int> next = std::make_shared<int>(0);

  const char* Key() const { return keys->keys[static_cast<size_t>(++*next % size)].c_str(); }
  const char* Probe() const { return keys->probes[static_cast<size_t>(++*next % kProbes)].c_str(); }
};

MeasuredStep StoreGet(const StoreCase& store) {
  return {[store] { SharedValueGetInt32(store.Key()); }, 1};
}

MeasuredStep StoreReplace(const StoreCase& store) {
  return {[store] { SharedValueSetInt32(store.Key(), *store.next); }, 1};
}

MeasuredStep StoreInsertRemove(const StoreCase& store) {
  return {[store] {
            // Taken once, because Probe() advances the counter and a second call would name
            // another key. Removing the probe again leaves the store at its size.
            const char* probe = store.Probe();
            SharedValueSetInt32(probe, 1);
            Require(SharedValueRemove(probe), "SharedValueRemove");
          },
          1};
}

}  // namespace

void StoreFamily(const TimingPlan& plan, RatioTable& ratios) {
  std::printf("\nstore size (through the exports, shuffled keys)\n");
  auto keeper = AgentChannel::Open(kCenterNameWide.data(), "kxbench_store_keeper", nullptr);
  Require(keeper->IsOpen(), "AgentChannel::Open");
  const std::shared_ptr<StoreKeys> keys = MakeStoreKeys();
  CaseGroup group;
  std::vector<size_t> gets;
  std::vector<size_t> replaces;
  std::vector<size_t> inserts;
  std::vector<std::string> names[3];
  for (int size : kStoreSizes) {
    const StoreCase store{keys, size};
    const std::string at = std::to_string(size) + " keys";
    // Captures `keeper` by reference, which holds because the group runs before this function
    // returns.
    auto resize = [&keeper, keys, size] { ResizeStore(*keeper, *keys, size); };
    MeasuredStep get = StoreGet(store);
    MeasuredStep replace = StoreReplace(store);
    MeasuredStep insert = StoreInsertRemove(store);
    // The cases of all sizes work on one store, so each step has to bring it to its own size
    // before its round.
    get.prepare = replace.prepare = insert.prepare = resize;
    gets.push_back(group.Add("get at " + at, get));
    replaces.push_back(group.Add("set (replace) at " + at, replace));
    inserts.push_back(group.Add("set new key + remove at " + at, insert));
    names[0].push_back("store export get " + at + " / 10 keys");
    names[1].push_back("store export set (replace) " + at + " / 10 keys");
    names[2].push_back("store export set new + remove " + at + " / 10 keys");
  }
  group.Run(plan);
  AgainstFirst(group, gets, names[0], kStoreLimit, ratios);
  AgainstFirst(group, replaces, names[1], kStoreLimit, ratios);
  AgainstFirst(group, inserts, names[2], kStoreLimit, ratios);
  // At size 0 the refill loop does nothing, so this leaves none of the family's keys in the store.
  ResizeStore(*keeper, *keys, 0);
}

}  // namespace kx::bench
