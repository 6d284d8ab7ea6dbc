// A region put together by the region's own operations, one step at a time,
// for the tests that then damage it or run operations on it: every agent,
// message, key and block sits where those operations place it, so that a
// builder that takes the same steps makes the same bytes. Each step expects
// to succeed.
#pragma once

#include <cstdint>

#include "fake_window_system.h"
#include "packet/packet.h"
#include "packet/value_cell.h"
#include "region/layout.h"
#include "region_fixture.h"

namespace kx::test {

struct RegionBuilder {
  // Registers `name`; a window other than 0 is published in its record and
  // is live. The registry node.
  RegionOffset Agent(const char* name, uint64_t window = 0);
  // The record of a registry node.
  RegionOffset Record(RegionOffset node);
  // Queues the packet to the agent's post queue; the queue node.
  RegionOffset Post(RegionOffset node, const Packet& packet);
  // Queues the packet to the queue at `head` under `check`; the queue node.
  RegionOffset Queue(RegionOffset head, int32_t check, const Packet& packet);
  void Store(const char* key, const CellValue& value);
  // The keys m, f and t holding 1, 2 and 3, in that order: m at the top of
  // the store tree, f and t its children.
  void StoreThreeKeys();
  // A used block of `bytes`; its payload.
  RegionOffset Block(int64_t bytes);
  // A free block of `bytes` between used blocks (the one after it holds one
  // byte); its payload.
  RegionOffset Hole(int64_t bytes);

  // The store node of a key, and the cell it holds.
  RegionOffset StoreNode(const char* key);
  RegionOffset Cell(const char* key);

  RegionFixture r;
  FakeWindowSystem windows;
};

}  // namespace kx::test
