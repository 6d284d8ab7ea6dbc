#include "region/message_queue.h"

#include <algorithm>
#include <new>
#include <vector>

#include "region/allocator.h"
#include "region/block_words.h"
#include "region/region_copy.h"
#include "region/region_walk.h"
#include "trace/trace_sink.h"

namespace kx {

namespace {

// Whether a queue link can name a list element (a head or a node): its five
// head words lie in the mapping, past the region header.
bool IsQueueElement(const RegionView& region, int64_t element) {
  return element >= kBlockAreaStart && region.Contains(element, kQueueHeadSize);
}

}  // namespace

void InitQueueHead(RegionView& region, RegionOffset head) {
  if (!IsQueueElement(region, head)) {
    return;
  }
  region.SetI32(head + kQueueCheck, 0);
  region.SetI32(head + kQueueCheckComplement, 0);
  region.SetI32(head + kQueuePrev, head);
  region.SetI32(head + kQueueNext, head);
  region.SetI32(head + kQueueLength, 0);
}

namespace {

// Whether the element's neighbours are list elements that link back to it:
// only then does unlinking take it out of its list.
bool HasListNeighbours(const RegionView& region, int64_t element) {
  const int32_t prev = region.I32(element + kQueuePrev);
  const int32_t next = region.I32(element + kQueueNext);
  return IsQueueElement(region, prev) && IsQueueElement(region, next) &&
         region.I32(prev + kQueueNext) == element && region.I32(next + kQueuePrev) == element;
}

// Takes an element out of its list; false, changing nothing, when either
// neighbour is not a list element.
bool Unlink(RegionView& region, int64_t element) {
  if (!HasListNeighbours(region, element)) {
    return false;
  }
  const int32_t prev = region.I32(element + kQueuePrev);
  const int32_t next = region.I32(element + kQueueNext);
  region.SetI32(next + kQueuePrev, prev);
  region.SetI32(prev + kQueueNext, next);
  return true;
}

// Unlinks a node, voids its check words and releases its block.
bool Release(RegionView& region, int64_t node) {
  if (!Unlink(region, node)) {
    return false;
  }
  region.SetI32(node + kQueueCheck, 0);
  region.SetI32(node + kQueueCheckComplement, 0);
  FreeBlock(region, static_cast<RegionOffset>(node));
  return true;
}

}  // namespace

RegionOffset EnqueueMessage(RegionView& region, RegionOffset head, int32_t check,
                            const Packet& packet) {
  const auto k = static_cast<int64_t>(packet.bytes.size());
  if (k > kMaxRequest) {
    NoteFailure(TraceReason::kPacketTooLarge, k, kMaxRequest);
    return 0;
  }
  if (!IsQueueElement(region, head)) {
    NoteFailure(TraceReason::kQueueRefused, head);
    return 0;
  }
  // The two words the append writes through, the head's prev link and the
  // newest element's next link, must form the queue's tail: a prev link that
  // names anything but an element linking back to the head would have the
  // append write into a block it does not own.
  const int32_t newest = region.I32(head + kQueuePrev);
  if (!IsQueueElement(region, newest) || region.I32(int64_t{newest} + kQueueNext) != head) {
    NoteFailure(TraceReason::kQueueRefused, newest);
    return 0;
  }
  const RegionOffset node = AllocateBlock(region, k + kQueuePayload);
  if (node == 0) {
    return 0;
  }
  region.SetI32(node + kQueueLength, static_cast<int32_t>(k + 4));
  region.SetI32(node + kQueueCommand, packet.command);
  if (k != 0) {
    CopyIntoRegion(region.Span(node + kQueuePayload, k),
                   reinterpret_cast<const uint8_t*>(packet.bytes.data()), static_cast<size_t>(k));
  }
  region.SetI32(node + kQueueCheck, check);
  region.SetI32(node + kQueueCheckComplement, ~check);
  region.SetI32(node + kQueueNext, head);
  region.SetI32(node + kQueuePrev, newest);
  region.SetI32(head + kQueuePrev, node);
  region.SetI32(newest + kQueueNext, node);
  return node;
}

namespace {

RegionOffset CopyAndRelease(RegionView& region, RegionOffset node, Packet* packet) {
  if (!IsQueueElement(region, node)) {
    return 0;
  }
  if (packet != nullptr) {
    const int64_t length = region.I32(node + kQueueLength);
    if (length < 4) {
      return 0;
    }
    // The payload must lie inside the mapping, and the node must be
    // unlinkable, before the packet is touched.
    const uint8_t* payload = region.Span(node + kQueuePayload, length - 4);
    if (payload == nullptr || !HasListNeighbours(region, node)) {
      return 0;
    }
    packet->AssignContent(region.I32(node + kQueueCommand), payload,
                          static_cast<size_t>(length - 4));
  }
  return Release(region, node) ? node : 0;
}

}  // namespace

RegionOffset DequeueMessage(RegionView& region, RegionOffset node, Packet* packet) {
  const RegionOffset taken = CopyAndRelease(region, node, packet);
  if (taken == 0) {
    NoteFailure(TraceReason::kQueueRefused, node);
  }
  return taken;
}

void DiscardNewestMessage(RegionView& region, RegionOffset head) {
  const int32_t newest = region.I32(int64_t{head} + kQueuePrev);
  if (newest != head && IsQueueElement(region, newest)) {
    Release(region, newest);
  }
}

RegionOffset OldestMessage(const RegionView& region, RegionOffset head) {
  const RegionOffset oldest = region.I32(int64_t{head} + kQueueNext);
  return oldest > 0 && oldest != head ? oldest : 0;
}

bool QueueIsEmpty(const RegionView& region, RegionOffset head) {
  return region.I32(int64_t{head} + kQueueNext) == head &&
         region.I32(int64_t{head} + kQueuePrev) == head;
}

bool PurgeQueue(RegionView& region, RegionOffset head, int64_t* released) {
  ReleaseWalk walk(region);
  return PurgeQueue(region, head, walk, released);
}

namespace {

// The queue's nodes, oldest first, up to the first whose prev link does not
// lead back along the walk (that one is not this queue's) or until the
// budget is spent; false when the walk stopped before the head.
bool CollectNodes(const RegionView& region, RegionOffset head, WalkBudget& budget,
                  std::vector<int64_t>& nodes) {
  int64_t from = head;
  int64_t cur = region.I32(int64_t{head} + kQueueNext);
  while (cur != head) {
    if (!budget.Take() || !IsQueueElement(region, cur) || region.I32(cur + kQueuePrev) != from) {
      NoteFailure(budget.Spent() ? TraceReason::kWalkBudgetSpent : TraceReason::kQueueRefused, cur);
      return false;
    }
    nodes.push_back(cur);
    from = cur;
    cur = region.I32(cur + kQueueNext);
  }
  return true;
}

}  // namespace

bool PurgeQueue(RegionView& region, RegionOffset head, ReleaseWalk& walk, int64_t* released) {
  std::vector<int64_t> nodes;
  bool linked = false;
  try {
    linked = CollectNodes(region, head, walk.budget, nodes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Released in address order, each release finds its place in the free
  // list a step or two after the one before, however the queue was linked;
  // the blocks left free are the same in any order.
  std::sort(nodes.begin(), nodes.end());
  for (const int64_t node : nodes) {
    // A node that cannot be released is no block of the queue's own: the
    // purge stops there rather than go on over bytes it cannot trust.
    if (!FreeBlock(region, static_cast<RegionOffset>(node), walk)) {
      return false;
    }
    if (released != nullptr) {
      ++*released;
    }
  }
  return linked;
}

bool CheckMessageOffset(const RegionView& region, int64_t offset, int32_t expected) {
  const bool trusted = offset > 0 && offset < region.StoredRegionSize() - 20 &&
                       region.Contains(offset, kQueuePayload) &&
                       region.I32(offset + kQueueCheck) == expected &&
                       region.I32(offset + kQueueCheckComplement) == ~expected;
  if (!trusted) {
    NoteFailure(TraceReason::kOffsetRefused, offset);
  }
  return trusted;
}

int64_t CountQueuedMessages(const RegionView& region, RegionOffset head, WalkBudget& budget) {
  int64_t count = 0;
  // A node whose prev link does not lead back along the walk is not this
  // queue's: the count ends before it, as at a broken link.
  WalkQueue(region, head, [&](const QueueNodeInfo& node) {
    if (node.prev != node.reachedFrom || !budget.Take()) {
      return false;
    }
    ++count;
    return true;
  });
  return count;
}

bool QueueHoldsNode(const RegionView& region, RegionOffset head, int64_t node) {
  const WalkResult walk =
      WalkQueue(region, head, [&](const QueueNodeInfo& info) { return info.offset != node; });
  return walk.status == WalkStatus::kStopped;
}

}  // namespace kx
