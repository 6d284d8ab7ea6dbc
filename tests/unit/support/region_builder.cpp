/*
 * Wraps region operations so that a failed one is reported through a non-fatal expectation and the
 * test carries on with whatever offset came back. Agent yields the registry node that Record and
 * Post start from, and all the steps change the same region, so their order decides where later
 * blocks land.
 */
#include "region_builder.h"

#include <gtest/gtest.h>

#include "region/agent_registry.h"
#include "region/allocator.h"
#include "region/message_queue.h"
#include "region/name_tree.h"
#include "region/shared_store.h"

namespace kx::test {

RegionOffset RegionBuilder::Agent(const char* name, uint64_t window) {
  RegionOffset node = 0;
  EXPECT_EQ(ConnectResult::kConnected, RegisterAgent(r.view(), name, windows, node)) << name;
  if (window != 0) {
    PublishRecordWindow(r.view(), Record(node), window);
    windows.live.insert(window);
  }
  return node;
}

RegionOffset RegionBuilder::Record(RegionOffset node) {
  return ResolveAgentRecord(r.view(), node);
}

RegionOffset RegionBuilder::Post(RegionOffset node, const Packet& packet) {
  return Queue(PostQueueOf(Record(node)), 0, packet);
}

RegionOffset RegionBuilder::Queue(RegionOffset head, int32_t check, const Packet& packet) {
  const RegionOffset queued = EnqueueMessage(r.view(), head, check, packet);
  EXPECT_NE(0, queued);
  return queued;
}

void RegionBuilder::Store(const char* key, const CellValue& value) {
  EXPECT_TRUE(StoreSet(r.view(), key, value)) << key;
}

void RegionBuilder::StoreThreeKeys() {
  Store("m", CellValue::Int32(1));
  Store("f", CellValue::Int32(2));
  Store("t", CellValue::Int32(3));
}

RegionOffset RegionBuilder::Block(int64_t bytes) {
  const RegionOffset payload = AllocateBlock(r.view(), bytes);
  EXPECT_NE(0, payload);
  return payload;
}

RegionOffset RegionBuilder::Hole(int64_t bytes) {
  const RegionOffset hole = Block(bytes);
  // Taken before the release: asked for afterwards, this small block could be placed in the hole
  // itself.
  Block(1);
  EXPECT_TRUE(FreeBlock(r.view(), hole));
  return hole;
}

RegionOffset RegionBuilder::StoreNode(const char* key) {
  return FindNode(r.view(), kStoreRoot, key);
}

RegionOffset RegionBuilder::Cell(const char* key) {
  // The key must already be stored, because the node's offset is used without a check.
  return r.Word(StoreNode(key) + kNodeValue);
}

}  // namespace kx::test
