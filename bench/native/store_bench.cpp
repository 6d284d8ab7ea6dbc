// The store as it grows: get, set (replacing a value) and a new key set and
// removed again, at 10, 1,000 and 10,000 keys inserted in shuffled order,
// beside Boost.Interprocess named objects in a managed heap segment; and
// lookups in a store whose keys were inserted in sorted order, the worst
// case of our unbalanced name tree.
#include <benchmark/benchmark.h>

#include <boost/interprocess/managed_heap_memory.hpp>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "bench_registry.h"
#include "region/shared_store.h"

namespace kx::bench {

namespace {

constexpr int64_t kSizes[] = {10, 1000, 10000};
constexpr int64_t kProbes = 16;

using Segment = boost::interprocess::managed_heap_memory;

// The store's keys (the even-numbered ones, in `order`) and probes that
// fall between them (odd-numbered, shuffled): a probe set and removed again
// is a leaf on its way in and out, so the tree keeps its shape.
struct StoreKeys {
  std::vector<std::string> keys;
  std::vector<std::string> probes;
};

StoreKeys MakeStoreKeys(int64_t size, KeyOrder order) {
  const std::vector<std::string> all = MakeKeys(2 * size, KeyOrder::kSorted);
  StoreKeys made;
  for (int64_t i = 0; i < size; ++i) {
    made.keys.push_back(all[static_cast<size_t>(2 * i)]);
  }
  if (order == KeyOrder::kShuffled) {
    std::vector<std::string> shuffled;
    for (int64_t index : ShuffledIndices(size)) {
      shuffled.push_back(made.keys[static_cast<size_t>(index)]);
    }
    made.keys.swap(shuffled);
  }
  for (int64_t index : ShuffledIndices(size)) {
    if (static_cast<int64_t>(made.probes.size()) == kProbes) {
      break;
    }
    made.probes.push_back(all[static_cast<size_t>(2 * index + 1)]);
  }
  return made;
}

// Each iteration works on the next key of `keys`, round and round.
class KeyCycle {
 public:
  explicit KeyCycle(const std::vector<std::string>& keys) : keys_(keys) {}
  const char* Next() {
    next_ = next_ + 1 == keys_.size() ? 0 : next_ + 1;
    return keys_[next_].c_str();
  }

 private:
  const std::vector<std::string>& keys_;
  size_t next_ = 0;
};

enum class StoreOp { kGet, kReplace, kInsertRemove };

bool OurSetAll(RegionView& region, const std::vector<std::string>& keys) {
  int32_t value = 0;
  for (const std::string& key : keys) {
    if (!StoreSet(region, key.c_str(), CellValue::Int32(++value))) {
      return false;
    }
  }
  return true;
}

void Ours(benchmark::State& state, StoreOp op, int64_t size, KeyOrder order) {
  ScratchRegion region;
  RegionView& view = region.View();
  const StoreKeys keys = MakeStoreKeys(size, order);
  if (!OurSetAll(view, keys.keys)) {
    state.SkipWithError("StoreSet failed");
    return;
  }
  KeyCycle present(keys.keys);
  KeyCycle probes(keys.probes);
  int32_t value = 0;
  for (auto _ : state) {
    switch (op) {
      case StoreOp::kGet: {
        auto found = StoreLookup(view, present.Next());
        benchmark::DoNotOptimize(found);
        break;
      }
      case StoreOp::kReplace:
        benchmark::DoNotOptimize(StoreSet(view, present.Next(), CellValue::Int32(++value)));
        break;
      case StoreOp::kInsertRemove: {
        const char* probe = probes.Next();
        benchmark::DoNotOptimize(StoreSet(view, probe, CellValue::Int32(++value)));
        benchmark::DoNotOptimize(StoreRemove(view, probe));
        break;
      }
    }
  }
}

void Boost(benchmark::State& state, StoreOp op, int64_t size, KeyOrder order) {
  Segment segment(kSegmentSize);
  const StoreKeys keys = MakeStoreKeys(size, order);
  int32_t value = 0;
  for (const std::string& key : keys.keys) {
    *segment.find_or_construct<int32_t>(key.c_str())() = ++value;
  }
  KeyCycle present(keys.keys);
  KeyCycle probes(keys.probes);
  for (auto _ : state) {
    switch (op) {
      case StoreOp::kGet:
        benchmark::DoNotOptimize(segment.find<int32_t>(present.Next()).first);
        break;
      case StoreOp::kReplace:
        *segment.find_or_construct<int32_t>(present.Next())() = ++value;
        break;
      case StoreOp::kInsertRemove: {
        const char* probe = probes.Next();
        benchmark::DoNotOptimize(segment.construct<int32_t>(probe)(++value));
        benchmark::DoNotOptimize(segment.destroy<int32_t>(probe));
        break;
      }
    }
  }
}

const char* OpName(StoreOp op) {
  switch (op) {
    case StoreOp::kGet:
      return "get";
    case StoreOp::kReplace:
      return "set_replace";
    case StoreOp::kInsertRemove:
      return "set_new_remove";
  }
  return "";
}

}  // namespace

void RegisterStoreBenchmarks() {
  for (StoreOp op : {StoreOp::kGet, StoreOp::kReplace, StoreOp::kInsertRemove}) {
    for (int64_t size : kSizes) {
      const std::string suffix = std::string("/") + OpName(op) + "/" + std::to_string(size);
      Repeated(benchmark::RegisterBenchmark(("store/ours" + suffix).c_str(), Ours, op, size,
                                            KeyOrder::kShuffled));
      Repeated(benchmark::RegisterBenchmark(("store/boost" + suffix).c_str(), Boost, op, size,
                                            KeyOrder::kShuffled));
    }
  }
  for (int64_t size : kSizes) {
    Repeated(benchmark::RegisterBenchmark(("store_sorted/ours/get/" + std::to_string(size)).c_str(),
                                          Ours, StoreOp::kGet, size, KeyOrder::kSorted));
  }
}

}  // namespace kx::bench
