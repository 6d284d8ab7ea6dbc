#include "region/agent_registry.h"

#include "region/allocator.h"
#include "region/message_queue.h"
#include "region/name_tree.h"

namespace kx {

RegionOffset FindAgentNode(const RegionView& region, const char* name) {
  return FindNode(region, kAgentRoot, name);
}

RegionOffset ResolveAgentRecord(const RegionView& region, int64_t node) {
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

namespace {

// Empty queues, no window and the magic: a record ready for a new owner.
void ResetRecord(RegionView& region, RegionOffset record) {
  PublishRecordWindow(region, record, 0);
  PurgeQueue(region, PostQueueOf(record));
  PurgeQueue(region, DirectQueueOf(record));
  InitQueueHead(region, PostQueueOf(record));
  InitQueueHead(region, DirectQueueOf(record));
  region.SetU64(record + kRecordMagic, kAgentMagic);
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
  // Taking over rewrites all 56 bytes, so the record must be a whole
  // block-area payload inside the mapping.
  if (record < kBlockAreaStart + kBlockPayload || !region.Contains(record, kAgentRecordSize)) {
    return ConnectResult::kFailed;
  }
  const uint64_t window = RecordWindow(region, record);
  if (window != 0 && windows.IsWindow(window)) {
    windows.BringToForeground(window);
    Wake(region, record, windows);
    return ConnectResult::kNameHeld;
  }
  ResetRecord(region, record);
  node = found;
  return ConnectResult::kConnected;
}

bool UnregisterAgent(RegionView& region, RegionOffset node, WindowSystemPort& windows) {
  const RegionOffset record = ResolveAgentRecord(region, node);
  if (record == 0) {
    return false;
  }
  const uint64_t window = RecordWindow(region, record);
  if (window != 0 && windows.IsWindow(window)) {
    windows.DestroyAgentWindow(window);
  }
  PublishRecordWindow(region, record, 0);
  // The name leaves the tree before its record is torn down, so that no node
  // ever names a released record. A node that cannot be detached keeps its
  // record, as a dead agent's that the next registration takes over.
  if (!RemoveNode(region, node)) {
    return false;
  }
  PurgeQueue(region, PostQueueOf(record));
  PurgeQueue(region, DirectQueueOf(record));
  region.SetU64(record + kRecordMagic, 0);
  FreeBlock(region, record);
  return true;
}

void Wake(RegionView& region, RegionOffset record, WindowSystemPort& windows) {
  Packet wake;
  wake.command = 0;
  wake.WriteWide(std::u16string_view());
  if (!region.Contains(record, kAgentRecordSize)) {
    return;
  }
  const RegionOffset head = DirectQueueOf(record);
  const RegionOffset queued = EnqueueMessage(region, head, 0, wake);
  if (queued == 0) {
    return;
  }
  if (!windows.PostWake(RecordWindow(region, record), queued)) {
    DiscardNewestMessage(region, head);
  }
}

}  // namespace kx
