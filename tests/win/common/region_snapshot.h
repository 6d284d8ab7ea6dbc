// A copy of a region taken while holding its mutex (the same copy kxinspect
// takes), read afterwards with the region's own walks and checks: the test
// process looks at what the agents left without keeping the mutex from
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "region/layout.h"
#include "region/region_view.h"
#include "region/region_walk.h"
#include "region_fixture.h"

namespace kx::test {

enum class QueueKind { kPost, kDirect };

class RegionSnapshot {
 public:
  // Copies the region of `regionName` under its mutex; Taken() is false
  // when no process holds the region or the mutex did not come within ten
  // seconds.
  explicit RegionSnapshot(const std::wstring& regionName);
  RegionSnapshot(const RegionSnapshot&) = delete;
  RegionSnapshot& operator=(const RegionSnapshot&) = delete;

  bool Taken() const { return !bytes_.empty(); }
  // The region's invariant check; "" when it holds.
  std::string Violation() const;
  RegionOffset AgentNode(const std::string& name) const;
  RegionOffset AgentRecord(const std::string& name) const;
  uint64_t AgentWindow(const std::string& name) const;
  // The block that holds the name of a registry node.
  RegionOffset NameBlock(RegionOffset node) const;
  // The nodes of one queue of an agent, oldest first.
  std::vector<RegionOffset> Queue(const std::string& name, QueueKind kind) const;
  int64_t QueueDepth(const std::string& name, QueueKind kind) const;
  BlockUse Blocks() const;
  // Whether `node` passes the receiver's test for the check value `check`.
  bool Addressed(RegionOffset node, int32_t check) const;
  // Whether the block whose payload starts at `payload` is in use.
  bool InUse(RegionOffset payload) const;
  // The size of the block whose payload starts at `payload`, its header
  // included.
  int64_t BlockSize(RegionOffset payload) const;
  // The region in the unit tests' canonical form (stale bytes of free
  // blocks zeroed), so that two regions holding the same structures compare
  // equal byte for byte.
  std::vector<uint8_t> Canonical() const;

 private:
  RegionView View() const;
  BlockInfo BlockHolding(RegionOffset payload) const;

  mutable std::vector<uint8_t> bytes_;
};

// A region name of its own for the running test: "kxft.<test>", cut to fit.
std::wstring OwnRegionName();

}  // namespace kx::test
