#include "region/agent_registry.h"

#include <string>

#include "region/allocator.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/owned_blocks.h"
#include "trace/trace_sink.h"

namespace kx {

RegionOffset FindAgentNode(const RegionView& region, const char* name) {
  return FindNode(region, kAgentRoot, name);
}

namespace {

RegionOffset ResolveRecord(const RegionView& region, int64_t node) {
  const int64_t regionSize = region.StoredRegionSize();
  if (node <= 0 || node > regionSize - kNameNodeSize || !region.Contains(node, kNameNodeSize)) {
    return 0;
  }
  if (region.I32(node + kNodeValueLength) != kAgentRecordSize) {
    return 0;
  }
  const int64_t record = region.I32(node + kNodeValue);
  if (record <= 0 || record > regionSize - kAgentRecordSize ||
      !region.Contains(record, kAgentRecordSize)) {
    return 0;
  }
  if (region.U64(record + kRecordMagic) != kAgentMagic) {
    return 0;
  }
  return static_cast<RegionOffset>(record);
}

}  // namespace

RegionOffset ResolveAgentRecord(const RegionView& region, int64_t node) {
  const RegionOffset record = ResolveRecord(region, node);
  if (record == 0) {
    NoteFailure(TraceReason::kRecordRefused, node);
  }
  return record;
}

uint64_t RecordWindow(const RegionView& region, RegionOffset record) {
  return region.U64(int64_t{record} + kRecordWindow);
}

void PublishRecordWindow(RegionView& region, RegionOffset record, uint64_t window) {
  region.SetU64(int64_t{record} + kRecordWindow, window);
}

uint64_t AgentWindow(const RegionView& region, RegionOffset node) {
  const RegionOffset record = ResolveAgentRecord(region, node);
  return record == 0 ? 0 : RecordWindow(region, record);
}

RegionOffset AgentNameBlock(const RegionView& region, int64_t node) {
  return region.I32(node + kNodeName);
}

std::string_view AgentNameOf(const RegionView& region, int64_t node) {
  std::string_view name;
  if (ResolveRecord(region, node) == 0 ||
      !ReadKey(region, AgentNameBlock(region, node), kMaxAgentNameLength, name)) {
    return std::string_view();
  }
  return name;
}

namespace {

void TraceNamed(TraceEventKind kind, std::string_view name, int64_t count = 0) {
  if (TraceSink* sink = ActiveTraceSink()) {
    TraceEvent event;
    event.kind = kind;
    event.subject = name;
    event.count = count;
    sink->Write(event);
  }
}

void TracePurge(std::string_view name, int64_t nodes) {
  if (nodes != 0) {
    TraceNamed(TraceEventKind::kPurge, name, nodes);
  }
}

void TraceWakeSent(std::string_view name) {
  if (TraceSink* sink = ActiveTraceSink()) {
    TraceEvent event;
    event.kind = TraceEventKind::kSent;
    event.message = MessageKind::kWake;
    event.peer = name;
    event.bytes = static_cast<int64_t>(WakePacket().bytes.size());
    sink->Write(event);
  }
}

// Both queues emptied, as one operation whose releases share one walk
// budget; the number of nodes released. What a purge cannot release safely
// stays in the region.
int64_t PurgeQueues(RegionView& region, RegionOffset record) {
  ReleaseWalk walk(region);
  int64_t released = 0;
  PurgeQueue(region, PostQueueOf(record), walk, &released);
  PurgeQueue(region, DirectQueueOf(record), walk, &released);
  return released;
}

// Empty queues, no window and the magic: a record ready for a new owner.
// The number of nodes purged.
int64_t ResetRecord(RegionView& region, RegionOffset record) {
  PublishRecordWindow(region, record, 0);
  const int64_t purged = PurgeQueues(region, record);
  InitQueueHead(region, PostQueueOf(record));
  InitQueueHead(region, DirectQueueOf(record));
  region.SetU64(record + kRecordMagic, kAgentMagic);
  return purged;
}

ConnectResult AttachNewRecord(RegionView& region, RegionOffset node) {
  const RegionOffset record = AllocateBlock(region, kAgentRecordSize);
  region.SetI32(node + kNodeValue, record);
  if (record == 0) {
    RemoveNode(region, node);
    return ConnectResult::kFailed;
  }
  region.SetI32(node + kNodeValueLength, kAgentRecordSize);
  PublishRecordWindow(region, record, 0);
  InitQueueHead(region, PostQueueOf(record));
  InitQueueHead(region, DirectQueueOf(record));
  region.SetU64(record + kRecordMagic, kAgentMagic);
  return ConnectResult::kConnected;
}

}  // namespace

ConnectResult RegisterAgent(RegionView& region, const char* name, WindowSystemPort& windows,
                            RegionOffset& node) {
  const RegionOffset found = FindOrInsertNode(region, kAgentRoot, name);
  if (found == 0) {
    return ConnectResult::kFailed;
  }
  const RegionOffset record = region.I32(found + kNodeValue);
  if (record == 0) {
    const ConnectResult result = AttachNewRecord(region, found);
    if (result == ConnectResult::kConnected) {
      node = found;
    }
    return result;
  }
  // Taking over rewrites all 56 bytes, and waking writes into the queue:
  // the record must be this node's own block, not one that a rewritten link
  // names.
  if (!IsOwnRecord(region, found, record)) {
    NoteFailure(TraceReason::kBlockNotOwned, record);
    return ConnectResult::kFailed;
  }
  const uint64_t window = RecordWindow(region, record);
  if (window != 0 && windows.IsWindow(window)) {
    NoteFailure(TraceReason::kNameHeld, static_cast<int64_t>(window));
    windows.BringToForeground(window);
    if (Wake(region, record, windows)) {
      TraceWakeSent(name);
    }
    return ConnectResult::kNameHeld;
  }
  TraceNamed(TraceEventKind::kTakeover, name);
  TracePurge(name, ResetRecord(region, record));
  node = found;
  return ConnectResult::kConnected;
}

bool UnregisterAgent(RegionView& region, RegionOffset node, WindowSystemPort& windows) {
  const RegionOffset record = ResolveAgentRecord(region, node);
  if (record == 0) {
    return false;
  }
  if (!IsOwnRecord(region, node, record)) {
    // The node's link names some other agent's record, or a block that is
    // none: that block is left to its owner, and only the name, whose node
    // and key are this registration's, goes.
    NoteFailure(TraceReason::kBlockNotOwned, record);
    RemoveNode(region, node);
    return false;
  }
  const uint64_t window = RecordWindow(region, record);
  if (window != 0 && windows.IsWindow(window)) {
    windows.DestroyAgentWindow(window);
  }
  PublishRecordWindow(region, record, 0);
  // The name is read for the trace while its node still holds it.
  const std::string name =
      ActiveTraceSink() != nullptr ? std::string(AgentNameOf(region, node)) : std::string();
  // The name leaves the tree before its record is torn down, so that no node
  // ever names a released record. A node that cannot be detached keeps its
  // record, as a dead agent's that the next registration takes over.
  if (!RemoveNode(region, node)) {
    return false;
  }
  TracePurge(name, PurgeQueues(region, record));
  region.SetU64(record + kRecordMagic, 0);
  FreeBlock(region, record);
  return true;
}

Packet WakePacket() {
  Packet wake;
  wake.command = 0;
  wake.WriteWide(std::u16string_view());
  return wake;
}

bool Wake(RegionView& region, RegionOffset record, WindowSystemPort& windows) {
  if (!region.Contains(record, kAgentRecordSize)) {
    return false;
  }
  const RegionOffset head = DirectQueueOf(record);
  const RegionOffset queued = EnqueueMessage(region, head, 0, WakePacket());
  if (queued == 0) {
    return false;
  }
  if (!windows.PostWake(RecordWindow(region, record), queued)) {
    DiscardNewestMessage(region, head);
    return false;
  }
  return true;
}

}  // namespace kx
