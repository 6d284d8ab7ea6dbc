#include "region/allocator.h"

#include <cstdint>

#include "region/block_words.h"
#include "trace/trace_sink.h"
#ifdef KX_ALLOCATION_FAULTS
#include "region/allocation_faults.h"
#endif

namespace kx {

void InitializeRegion(RegionView& region) {
  region.SetI32(kRegionSizeField, static_cast<int32_t>(kRegionSize));
  region.SetI32(kFreeListHeadField, kHeadSentinel);
  region.SetI32(kAllocLimitField, kHighGuard);

  region.SetI32(kHeadSentinel + kBlockSizeTag, kSentinelSize);
  region.SetI32(kHeadSentinel + kBlockPrevFree, 0);
  region.SetI32(kHeadSentinel + kBlockNextFree, kInitialFreeBlock);
  region.SetI32(kLowGuard, kSentinelSize);

  region.SetI32(kLowGuard + kBlockSizeTag, kGuardTag);
  region.SetI32(kInitialFreeBlock, kGuardTag);

  region.SetI32(kInitialFreeBlock + kBlockSizeTag, kInitialFreeSize);
  region.SetI32(kInitialFreeBlock + kBlockPrevFree, kHeadSentinel);
  region.SetI32(kInitialFreeBlock + kBlockNextFree, kTailSentinel);
  region.SetI32(kHighGuard, kInitialFreeSize);

  region.SetI32(kHighGuard + kBlockSizeTag, kGuardTag);
  region.SetI32(kTailSentinel, kGuardTag);

  region.SetI32(kTailSentinel + kBlockSizeTag, kSentinelSize);
  region.SetI32(kTailSentinel + kBlockPrevFree, kInitialFreeBlock);
  region.SetI32(kTailSentinel + kBlockNextFree, 0);
}

namespace {

// A free-list element's two links, read once: its tests and the rewrites
// around it all use these values, which no write in between can change
// (they lie in the element's payload, and every block is 16 bytes or more).
struct ListLinks {
  int32_t prev = 0;
  int32_t next = 0;
};

ListLinks LinksOf(const RegionView& region, int64_t block) {
  return {PrevFree(region, block), NextFree(region, block)};
}

// Points `to`, which takes the place in the free list of the element whose
// links are `links`, at that element's list neighbours and both of them at
// `to`.
void TakeListPlace(RegionView& region, const ListLinks& links, int64_t to) {
  region.SetI32(to + kBlockPrevFree, links.prev);
  region.SetI32(to + kBlockNextFree, links.next);
  region.SetI32(links.prev + kBlockNextFree, static_cast<int32_t>(to));
  region.SetI32(links.next + kBlockPrevFree, static_cast<int32_t>(to));
}

// Whether a free-list element may be split, unlinked or merged into: its
// list neighbours must be blocks of the area, or the links would write into
// the header, and both must link back to it: only then does rewriting their
// links take the element's place or take it out, instead of leaving some
// list element pointing at it.
bool IsListedInPlace(const RegionView& region, int64_t block, const ListLinks& links) {
  return IsPlausibleBlock(region, links.prev) && IsPlausibleBlock(region, links.next) &&
         NextFree(region, links.prev) == block && PrevFree(region, links.next) == block;
}

RegionOffset TakeFreeBlock(RegionView& region, int64_t block, int64_t size, int64_t need,
                           const ListLinks& links) {
  const int64_t rem = size - need;
  if (rem >= kMinSplitRemainder) {
    const int64_t rest = block + need;
    SetBlockTags(region, block, static_cast<int32_t>(need | kInUseBit));
    SetBlockTags(region, rest, static_cast<int32_t>(rem));
    TakeListPlace(region, links, rest);
  } else {
    SetBlockTags(region, block, static_cast<int32_t>(size | kInUseBit));
    region.SetI32(links.next + kBlockPrevFree, links.prev);
    region.SetI32(links.prev + kBlockNextFree, links.next);
  }
  return static_cast<RegionOffset>(block + kBlockPayload);
}

}  // namespace

RegionOffset AllocateBlock(RegionView& region, int64_t n) {
#ifdef KX_ALLOCATION_FAULTS
  if (allocation_faults::NextAllocationFails()) {
    return 0;
  }
#endif
  if (n < 1 || n > kMaxRequest) {
    NoteFailure(TraceReason::kPacketTooLarge, n, kMaxRequest);
    return 0;
  }
  const int64_t need = BlockSizeFor(n);
  const int32_t limit = region.I32(kAllocLimitField);
  int64_t from = region.I32(kFreeListHeadField);
  int64_t cur = NextFree(region, from);
  // The list runs forward in address, so the walk ends within the region
  // on any bytes; a link that runs backwards is damage.
  while (cur != 0 && cur < limit) {
    if (cur <= from || !IsPlausibleBlock(region, cur)) {
      NoteFailure(TraceReason::kOffsetRefused, cur);
      return 0;
    }
    const int32_t tag = SizeTag(region, cur);
    const int64_t size = tag & kSizeMask;
    if (size >= need) {
      // A listed block must be free and lie whole inside the mapping, and its
      // neighbours must be blocks, before any of its words is rewritten.
      const ListLinks links = LinksOf(region, cur);
      if ((tag & kInUseBit) != 0 || !region.Contains(cur, size + 4) ||
          !IsListedInPlace(region, cur, links)) {
        NoteFailure(TraceReason::kOffsetRefused, cur);
        return 0;
      }
      return TakeFreeBlock(region, cur, size, need, links);
    }
    from = cur;
    cur = NextFree(region, cur);
  }
  NoteFailure(TraceReason::kRegionFull, n);
  return 0;
}

bool HasFreeBytes(const RegionView& region, int64_t bytes) {
  int64_t found = 0;
  int64_t from = kTailSentinel;
  int64_t cur = PrevFree(region, from);
  while (found < bytes) {
    if (cur <= kHeadSentinel) {
      return false;
    }
    if (cur >= from || !IsPlausibleBlock(region, cur) || (SizeTag(region, cur) & kInUseBit) != 0) {
      NoteFailure(TraceReason::kOffsetRefused, cur);
      return false;
    }
    found += SizeTag(region, cur) & kSizeMask;
    from = cur;
    cur = PrevFree(region, cur);
  }
  return true;
}

namespace {

// A block that FreeBlock may merge with: inside the area, whole inside the
// mapping (footer included), of at least the smallest block size.
bool IsMergeable(const RegionView& region, int64_t block, int64_t size) {
  return IsPlausibleBlock(region, block) && size >= 8 && region.Contains(block, size + 4);
}

// One step of the walk over the blocks from `cur` to the first free one,
// over used blocks by their sizes: true when the walk has ended, with
// `found` the free block, or 0 when the walk left the mapping or met a
// broken size.
bool StepOverUsed(const RegionView& region, int64_t& cur, int64_t& found) {
  found = 0;
  if (!IsPlausibleBlock(region, cur)) {
    return true;
  }
  const int32_t tag = SizeTag(region, cur);
  if ((tag & kInUseBit) == 0) {
    found = cur;
    return true;
  }
  const int64_t size = tag & kSizeMask;
  if (size < 8) {
    return true;
  }
  cur += size;
  return false;
}

// One step along the free list towards its first element beyond `block`:
// true when the list has given its answer (`found`, or 0 for a broken link,
// a link that runs backwards in address, or an element that the address
// order does not put right after `block`).
bool StepAlongList(const RegionView& region, int64_t block, int64_t from, int64_t& cur,
                   int64_t& found) {
  found = 0;
  if (!IsPlausibleBlock(region, cur)) {
    return true;
  }
  if (cur <= block) {
    const int64_t next = NextFree(region, cur);
    if (next <= cur) {
      return true;
    }
    cur = next;
    return false;
  }
  if (cur >= from && (SizeTag(region, cur) & kInUseBit) == 0 && PrevFree(region, cur) < block) {
    found = cur;
  }
  return true;
}

// Where the walk along the free list starts: at the free block that took in
// the operation's last release when that lies before `block` (the list
// elements before it all lie before `block` as well), else at the list's
// start.
int64_t ListWalkStart(const RegionView& region, int64_t block, int64_t lastFreed) {
  if (lastFreed != 0 && lastFreed < block && IsPlausibleBlock(region, lastFreed) &&
      (SizeTag(region, lastFreed) & kInUseBit) == 0) {
    return lastFreed;
  }
  return NextFree(region, region.I32(kFreeListHeadField));
}

// The first free block after `block`, which lies at or after `from` (the
// block after its used neighbour): what stepping over the used blocks from
// `from` finds, which is also the first element of the address-ordered free
// list beyond `block`. Both walks take turns and the first to arrive
// answers, so the cost is that of the shorter one: few used blocks up to the
// next free one, or few free blocks before `block`. An answer of the list
// is taken only when the block is free and its list predecessor lies before
// `block`; any other lets the walk over the blocks decide. 0 when no free
// block is found or the operation's budget is spent.
int64_t FirstFreeAfter(const RegionView& region, int64_t block, int64_t from, ReleaseWalk& walk) {
  int64_t overUsed = from;
  int64_t alongList = ListWalkStart(region, block, walk.lastFreed);
  bool listEnded = false;
  // The steps are counted in a local and charged once: the region's writes
  // through byte pointers would otherwise make every step store the budget.
  const int64_t allowed = walk.budget.Left();
  int64_t found = 0;
  int64_t step = 0;
  while (step < allowed) {
    ++step;
    if (StepOverUsed(region, overUsed, found)) {
      break;
    }
    if (!listEnded) {
      listEnded = StepAlongList(region, block, from, alongList, found);
      if (found != 0) {
        break;
      }
    }
  }
  walk.budget.Charge(step);
  return found;
}

// The free block before `next`, whose size is `prevSize`, grows over the
// released block of `size` bytes and over `next`, which leaves the list.
void FreeBetweenFreeBlocks(RegionView& region, int64_t prevBlock, int64_t prevSize, int64_t size,
                           int64_t next, int64_t nextSize, const ListLinks& nextLinks) {
  const auto total = static_cast<int32_t>(prevSize + size + nextSize);
  region.SetI32(prevBlock + kBlockSizeTag, total);
  region.SetI32(prevBlock + kBlockNextFree, nextLinks.next);
  region.SetI32(next + nextSize, total);
  region.SetI32(nextLinks.next + kBlockPrevFree, static_cast<int32_t>(prevBlock));
}

// The released block absorbs the free block `next` after it and takes its
// place in the list.
void FreeIntoNextBlock(RegionView& region, int64_t block, int64_t size, int64_t next,
                       int64_t nextSize, const ListLinks& nextLinks) {
  TakeListPlace(region, nextLinks, block);
  const auto total = static_cast<int32_t>(size + nextSize);
  region.SetI32(block + kBlockSizeTag, total);
  region.SetI32(next + nextSize, total);
}

void FreeBetweenUsedBlocks(RegionView& region, int64_t block, int64_t size, int64_t following) {
  const int32_t listPrev = PrevFree(region, following);
  SetBlockTags(region, block, static_cast<int32_t>(size));
  region.SetI32(block + kBlockNextFree, static_cast<int32_t>(following));
  region.SetI32(listPrev + kBlockNextFree, static_cast<int32_t>(block));
  region.SetI32(block + kBlockPrevFree, listPrev);
  region.SetI32(following + kBlockPrevFree, static_cast<int32_t>(block));
}

// Releases a block whose own words passed CheckUsedBlock, trusting them as
// they were read: nothing may have written the region since.
bool ReleaseUsedBlock(RegionView& region, CheckedBlock used, ReleaseWalk& walk) {
  const int64_t block = used.Block();
  const int64_t size = used.Size();
  const int64_t next = block + size;
  // The check found the footer inside the mapping; the following block's
  // sizeTag, one word on, must be as well.
  if (!region.Contains(block, size + 8)) {
    return false;
  }
  const int32_t prevTag = region.I32(block + kBlockPrevTag);
  const int32_t nextTag = SizeTag(region, next);
  const bool prevFree = (prevTag & kInUseBit) == 0;
  const bool nextFree = (nextTag & kInUseBit) == 0;
  const int64_t prevBlock = block - (prevTag & kSizeMask);
  const int64_t nextSize = nextTag & kSizeMask;
  // A free neighbour is trusted only when its own tags agree with what this
  // block's words say about it, and its list neighbours are blocks.
  if (prevFree && (!IsMergeable(region, prevBlock, prevTag & kSizeMask) ||
                   SizeTag(region, prevBlock) != prevTag)) {
    return false;
  }
  const ListLinks nextLinks = nextFree ? LinksOf(region, next) : ListLinks{};
  if (nextFree && (!IsMergeable(region, next, nextSize) || region.I32(next + nextSize) != nextTag ||
                   !IsListedInPlace(region, next, nextLinks))) {
    return false;
  }
  if (prevFree && nextFree) {
    // The two free neighbours become one: they must be list neighbours.
    if (nextLinks.prev != prevBlock) {
      return false;
    }
    FreeBetweenFreeBlocks(region, prevBlock, prevTag & kSizeMask, size, next, nextSize, nextLinks);
    walk.lastFreed = prevBlock;
  } else if (prevFree) {
    const int64_t total = (prevTag & kSizeMask) + size;
    region.SetI32(prevBlock + kBlockSizeTag, static_cast<int32_t>(total));
    region.SetI32(next, static_cast<int32_t>(total));
    walk.lastFreed = prevBlock;
  } else if (nextFree) {
    FreeIntoNextBlock(region, block, size, next, nextSize, nextLinks);
    walk.lastFreed = block;
  } else {
    // The new element goes in just before the first free block after it,
    // whose list predecessor must link to that block.
    const int64_t following = FirstFreeAfter(region, block, next + nextSize, walk);
    if (following == 0 || !IsPlausibleBlock(region, PrevFree(region, following)) ||
        NextFree(region, PrevFree(region, following)) != following) {
      NoteFailure(walk.budget.Spent() ? TraceReason::kWalkBudgetSpent : TraceReason::kOffsetRefused,
                  block);
      return false;
    }
    FreeBetweenUsedBlocks(region, block, size, following);
    walk.lastFreed = block;
  }
  return true;
}

}  // namespace

bool FreeBlock(RegionView& region, RegionOffset payload) {
  ReleaseWalk walk(region);
  return FreeBlock(region, payload, walk);
}

bool FreeBlock(RegionView& region, RegionOffset payload, ReleaseWalk& walk) {
  if (payload == 0) {
    return false;
  }
  const CheckedBlock used = CheckUsedBlock(region, static_cast<int64_t>(payload) - kBlockPayload);
  return used && ReleaseUsedBlock(region, used, walk);
}

bool FreeCheckedBlock(RegionView& region, CheckedBlock used) {
  ReleaseWalk walk(region);
  return ReleaseUsedBlock(region, used, walk);
}

}  // namespace kx
