// The store against Boost.Interprocess named objects in a managed heap
// segment: setting n fresh keys and removing them again, and looking n keys
// up, with keys inserted in shuffled and in sorted order (sorted insertion
// is the worst case of our unbalanced name tree).
#include <benchmark/benchmark.h>

#include <boost/interprocess/managed_heap_memory.hpp>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "bench_registry.h"
#include "region/shared_store.h"

namespace kx::bench {

namespace {

constexpr int64_t kCounts[] = {10, 100, 1000};

using Segment = boost::interprocess::managed_heap_memory;

bool OurSetAll(RegionView& region, const std::vector<std::string>& keys) {
  int32_t value = 0;
  for (const std::string& key : keys) {
    if (!StoreSet(region, key.c_str(), CellValue::Int32(++value))) {
      return false;
    }
  }
  return true;
}

void BoostSetAll(Segment& segment, const std::vector<std::string>& keys) {
  int32_t value = 0;
  for (const std::string& key : keys) {
    *segment.find_or_construct<int32_t>(key.c_str())() = ++value;
  }
}

void OurSetRemove(benchmark::State& state, int64_t count, KeyOrder order) {
  ScratchRegion region;
  const std::vector<std::string> keys = MakeKeys(count, order);
  for (auto _ : state) {
    if (!OurSetAll(region.View(), keys)) {
      state.SkipWithError("StoreSet failed");
      return;
    }
    for (const std::string& key : keys) {
      benchmark::DoNotOptimize(StoreRemove(region.View(), key.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BoostSetRemove(benchmark::State& state, int64_t count, KeyOrder order) {
  Segment segment(kSegmentSize);
  const std::vector<std::string> keys = MakeKeys(count, order);
  for (auto _ : state) {
    BoostSetAll(segment, keys);
    for (const std::string& key : keys) {
      benchmark::DoNotOptimize(segment.destroy<int32_t>(key.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void OurLookup(benchmark::State& state, int64_t count, KeyOrder order) {
  ScratchRegion region;
  const std::vector<std::string> keys = MakeKeys(count, order);
  if (!OurSetAll(region.View(), keys)) {
    state.SkipWithError("StoreSet failed");
    return;
  }
  for (auto _ : state) {
    for (const std::string& key : keys) {
      auto value = StoreLookup(region.View(), key.c_str());
      benchmark::DoNotOptimize(value);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BoostLookup(benchmark::State& state, int64_t count, KeyOrder order) {
  Segment segment(kSegmentSize);
  const std::vector<std::string> keys = MakeKeys(count, order);
  BoostSetAll(segment, keys);
  for (auto _ : state) {
    for (const std::string& key : keys) {
      benchmark::DoNotOptimize(segment.find<int32_t>(key.c_str()).first);
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

void RegisterStoreBenchmarks() {
  for (KeyOrder order : {KeyOrder::kShuffled, KeyOrder::kSorted}) {
    for (int64_t count : kCounts) {
      const std::string suffix =
          std::string("/") + KeyOrderName(order) + "/" + std::to_string(count);
      Repeated(benchmark::RegisterBenchmark(("store_set_remove/ours" + suffix).c_str(),
                                            OurSetRemove, count, order));
      Repeated(benchmark::RegisterBenchmark(("store_set_remove/boost" + suffix).c_str(),
                                            BoostSetRemove, count, order));
      Repeated(benchmark::RegisterBenchmark(("store_lookup/ours" + suffix).c_str(), OurLookup,
                                            count, order));
      Repeated(benchmark::RegisterBenchmark(("store_lookup/boost" + suffix).c_str(), BoostLookup,
                                            count, order));
    }
  }
}

}  // namespace kx::bench
