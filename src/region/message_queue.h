// Circular doubly linked queues of packets inside the region. Each queued
// message carries two check words so that a receiver can make sure that an
// offset handed over by another process names a message addressed to it.
#pragma once

#include "packet/packet.h"
#include "region/region_view.h"
#include "region/walk_budget.h"

namespace kx {

void InitQueueHead(RegionView& region, RegionOffset head);

// Appends a copy of the packet's command and bytes; the new node's offset, or
// 0 when the region cannot hold it or when the queue's tail links do not
// agree (nothing is then written).
[[nodiscard]] RegionOffset EnqueueMessage(RegionView& region, RegionOffset head, int32_t check,
                                          const Packet& packet);

// Unlinks and releases the node; with a packet, first copies the message into
// it (command and bytes; the cursor stays). 0 on failure, else the node.
[[nodiscard]] RegionOffset DequeueMessage(RegionView& region, RegionOffset node, Packet* packet);

void DiscardNewestMessage(RegionView& region, RegionOffset head);

// The oldest node of the queue at `head`, or 0 when the queue is empty or its
// first link names no node.
RegionOffset OldestMessage(const RegionView& region, RegionOffset head);

// Whether both links of the head name the head itself.
bool QueueIsEmpty(const RegionView& region, RegionOffset head);

// Releases every node, in address order; the head must be re-initialised or
// discarded after. The nodes from the first whose prev link does not lead
// back along the walk stay where they are, and so do the ones from the
// first that cannot be released: false then. With `released`, adds the
// number of nodes released to it.
bool PurgeQueue(RegionView& region, RegionOffset head, int64_t* released = nullptr);

// The same as one part of a larger operation, whose walks share `walk`'s
// budget: the purge also stops once that is spent.
bool PurgeQueue(RegionView& region, RegionOffset head, ReleaseWalk& walk,
                int64_t* released = nullptr);

// Whether an offset received from another process may be trusted as a
// message whose check value is `expected`.
bool CheckMessageOffset(const RegionView& region, int64_t offset, int32_t expected);

// The nodes of the queue at `head`, counted by a walk that draws a step of
// `budget` for each: the count ends where a link breaks, at the first node
// whose prev link does not lead back along the walk, or once the budget is
// spent, so a damaged queue gives the nodes before the damage.
int64_t CountQueuedMessages(const RegionView& region, RegionOffset head, WalkBudget& budget);

// Whether `node` is linked in the queue at `head`. Walks the queue (bounded);
// false on a queue whose links break before the node is met.
bool QueueHoldsNode(const RegionView& region, RegionOffset head, int64_t node);

}  // namespace kx
