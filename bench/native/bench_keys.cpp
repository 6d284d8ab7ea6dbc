/*
 * Builds the repeatable keys and index orders and the initialized region that benchmarks run on,
 * with MakeKeys taking its shuffled order from ShuffledIndices so that both follow one seed.
 */
#include "bench_keys.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

#include "region/allocator.h"

namespace kx::bench {

namespace {

constexpr uint32_t kShuffleSeed = 20261222;

}  // namespace

std::vector<int64_t> ShuffledIndices(int64_t count) {
  std::vector<int64_t> indices(static_cast<size_t>(count));
  std::iota(indices.begin(), indices.end(), 0);
  // A new generator for each call makes the order depend on count alone, not on earlier calls.
  std::mt19937 generator(kShuffleSeed);
  std::shuffle(indices.begin(), indices.end(), generator);
  return indices;
}

std::vector<std::string> MakeKeys(int64_t count, KeyOrder order) {
  std::vector<std::string> keys;
  keys.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    char key[16];
    // Zero padding makes text order match numeric order up to 99999: key_00009 sorts before
    // key_00010.
    std::snprintf(key, sizeof key, "key_%05d", static_cast<int>(i));
    keys.emplace_back(key);
  }
  if (order == KeyOrder::kShuffled) {
    std::vector<std::string> shuffled;
    shuffled.reserve(keys.size());
    for (int64_t index : ShuffledIndices(count)) {
      shuffled.push_back(keys[static_cast<size_t>(index)]);
    }
    keys.swap(shuffled);
  }
  return keys;
}

const char* KeyOrderName(KeyOrder order) {
  return order == KeyOrder::kSorted ? "sorted" : "shuffled";
}

// bytes_ is declared before view_, so the storage exists when the view takes its address.
ScratchRegion::ScratchRegion()
    : bytes_(static_cast<size_t>(kRegionSize)), view_(bytes_.data(), bytes_.size()) {
  InitializeRegion(view_);
}

}  // namespace kx::bench
