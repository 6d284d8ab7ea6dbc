// Allocating n blocks and freeing them again, in allocation order and in a
// shuffled order (which leaves a fragmented free list to walk), with our
// allocator and with a Boost.Interprocess managed heap segment.
#include <benchmark/benchmark.h>

#include <boost/interprocess/managed_heap_memory.hpp>
#include <string>
#include <vector>

#include "bench_keys.h"
#include "bench_registry.h"
#include "region/allocator.h"

namespace kx::bench {

namespace {

constexpr int64_t kBlockBytes = 64;
constexpr int64_t kCounts[] = {10, 100, 1000};

// The order in which the blocks are given back: `frees[i]` is an index
// into the allocation order.
std::vector<int64_t> FreeOrder(int64_t count, bool shuffled) {
  if (shuffled) {
    return ShuffledIndices(count);
  }
  std::vector<int64_t> order;
  for (int64_t i = 0; i < count; ++i) {
    order.push_back(i);
  }
  return order;
}

void OurAllocateFree(benchmark::State& state, int64_t count, bool shuffledFrees) {
  ScratchRegion region;
  const std::vector<int64_t> frees = FreeOrder(count, shuffledFrees);
  std::vector<RegionOffset> blocks(static_cast<size_t>(count));
  for (auto _ : state) {
    for (RegionOffset& block : blocks) {
      block = AllocateBlock(region.View(), kBlockBytes);
      if (block == 0) {
        state.SkipWithError("AllocateBlock failed");
        return;
      }
    }
    for (int64_t index : frees) {
      FreeBlock(region.View(), blocks[static_cast<size_t>(index)]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BoostAllocateFree(benchmark::State& state, int64_t count, bool shuffledFrees) {
  boost::interprocess::managed_heap_memory segment(kSegmentSize);
  const std::vector<int64_t> frees = FreeOrder(count, shuffledFrees);
  std::vector<void*> blocks(static_cast<size_t>(count));
  for (auto _ : state) {
    for (void*& block : blocks) {
      block = segment.allocate(kBlockBytes, std::nothrow);
      if (block == nullptr) {
        state.SkipWithError("allocate failed");
        return;
      }
    }
    for (int64_t index : frees) {
      segment.deallocate(blocks[static_cast<size_t>(index)]);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

void RegisterAllocatorBenchmarks() {
  for (bool shuffled : {false, true}) {
    const std::string order = shuffled ? "shuffled_free" : "ordered_free";
    for (int64_t count : kCounts) {
      const std::string suffix = "/" + order + "/" + std::to_string(count);
      Repeated(benchmark::RegisterBenchmark(("alloc_free/ours" + suffix).c_str(), OurAllocateFree,
                                            count, shuffled));
      Repeated(benchmark::RegisterBenchmark(("alloc_free/boost" + suffix).c_str(),
                                            BoostAllocateFree, count, shuffled));
    }
  }
}

}  // namespace kx::bench
