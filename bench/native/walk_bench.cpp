// What a crafted region costs against an honest one of the same size: a
// purge of a queue whose posts each sit before a few used blocks, behind a
// long free list (crafted: the same nodes linked in a shuffled order), and
// an allocation that must pass every fragment of a long free list (crafted:
// the same fragments listed in a shuffled order). Each pair is timed on
// copies of one image, so the two sides differ only in their links.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "crafted_region.h"
#include "region/allocator.h"
#include "region/message_queue.h"

namespace kx::bench {

namespace {

constexpr int64_t kCounts[] = {1000, 10000, 40000};
// Used blocks after each post: other agents' allocations between posts.
constexpr int kWall = 4;

using crafted::Shuffled;
using crafted::WalledQueue;

using Clock = std::chrono::steady_clock;

void Purge(benchmark::State& state, int64_t count, bool crafted) {
  WalledQueue image(count, count, kWall);
  if (!image.built) {
    state.SkipWithError("the image does not fit the region");
    return;
  }
  if (crafted) {
    crafted::RelinkQueue(image.view, image.head, Shuffled(image.queued, 17));
  }
  std::vector<uint8_t> work = image.bytes;
  RegionView view(work.data(), work.size());
  for (auto _ : state) {
    std::copy(image.bytes.begin(), image.bytes.end(), work.begin());
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(PurgeQueue(view, image.head));
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

// An allocation larger than every fragment, given back at once: it merges
// into the free block it came from, so every iteration walks the same list.
void AllocatePastFragments(benchmark::State& state, int64_t count, bool crafted) {
  WalledQueue image(count, 0, 0);
  if (!image.built) {
    state.SkipWithError("the image does not fit the region");
    return;
  }
  if (crafted) {
    crafted::ShuffleFragments(image.view, image.fragmentBlocks, 17);
  }
  RegionView& view = image.view;
  for (auto _ : state) {
    const RegionOffset block = AllocateBlock(view, 64);
    benchmark::DoNotOptimize(block);
    if (block != 0) {
      FreeBlock(view, block);
    }
  }
}

}  // namespace

void RegisterWalkBenchmarks() {
  for (int64_t count : kCounts) {
    for (bool crafted : {false, true}) {
      const std::string side = crafted ? "/crafted/" : "/honest/";
      const std::string suffix = side + std::to_string(count);
      Repeated(
          benchmark::RegisterBenchmark(("walks/purge" + suffix).c_str(), Purge, count, crafted))
          ->UseManualTime()
          ->Unit(benchmark::kMicrosecond);
      Repeated(benchmark::RegisterBenchmark(("walks/allocate" + suffix).c_str(),
                                            AllocatePastFragments, count, crafted))
          ->Unit(benchmark::kMicrosecond);
    }
  }
}

}  // namespace kx::bench
