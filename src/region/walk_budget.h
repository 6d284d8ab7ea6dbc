// The steps that the walks of one region operation may take together. A
// walk that is bounded on its own can still be made to run once for every
// element of a crafted structure (a purge releases every node of a queue,
// and each release may walk the region); drawing every step of the whole
// operation from one budget keeps the operation within a small multiple of
// one walk over the region, whatever its bytes.
#pragma once

#include <cstdint>

#include "region/region_view.h"

namespace kx {

class WalkBudget {
 public:
  // An honest purge of every queue of a record, releases included, takes
  // well under one walk's worth of steps per walk over the blocks it spans;
  // this many whole walks leave it room on any region.
  static constexpr int64_t kWalksPerOperation = 2;

  explicit WalkBudget(const RegionView& region)
      : left_(kWalksPerOperation * region.MaxWalkSteps()) {}

  // Takes one step; false once the budget is spent.
  bool Take() { return left_-- > 0; }
  bool Spent() const { return left_ <= 0; }
  // The steps left, for a walk that counts its own steps and then charges
  // them (at most this many).
  int64_t Left() const { return left_ > 0 ? left_ : 0; }
  void Charge(int64_t steps) { left_ -= steps; }

 private:
  int64_t left_;
};

// What the releases of one operation share: the budget, and the free block
// that took in the block released last. The blocks of a queue mostly lie in
// rising address order, so the next release finds its place in the free
// list a few steps on from there instead of from the list's start.
struct ReleaseWalk {
  explicit ReleaseWalk(const RegionView& region) : budget(region) {}

  WalkBudget budget;
  int64_t lastFreed = 0;
};

}  // namespace kx
