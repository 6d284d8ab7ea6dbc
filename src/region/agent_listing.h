// The walk over the registry, and a listing of it: every registered agent
// with its window, the posts waiting for it and, once the region's lock is given back, whether
// the window lives and who owns it. Its cost stays within a small multiple
// of what an honest registry of the same size costs, whatever the region's
// bytes: the walks draw on one budget, and the platform is asked about each
// distinct window once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "region/agent_registry.h"
#include "region/layout.h"
#include "region/region_view.h"
#include "region/region_walk.h"
#include "region/walk_budget.h"
#include "trace/window_owners.h"

namespace kx {

// A node of the registry with what it names: its record, 0 when the node
// names no valid one, and the record's window, 0 without a record or when
// the record has none.
struct RegistryEntry {
  const TreeNodeInfo& node;
  RegionOffset record = 0;
  uint64_t window = 0;
};

// Visits the registry's nodes in name order, as WalkTree walks the
// registry's tree and with its result; `visit` returns false to stop. The
// walk of every listing of agents, the tools' included.
template <typename Visit>
WalkResult WalkRegistry(const RegionView& region, Visit&& visit) {
  return WalkTree(region, kAgentRoot, [&](const TreeNodeInfo& node) {
    RegistryEntry entry{node};
    entry.record = ResolveAgentRecord(region, node.offset);
    entry.window = entry.record == 0 ? 0 : RecordWindow(region, entry.record);
    return visit(entry);
  });
}

struct ListedAgent {
  std::string name;
  RegionOffset node = 0;
  // 0 when the node names no valid record, or the record no window.
  uint64_t window = 0;
  // The posts waiting in its post queue when the registry was read.
  int64_t queuedPosts = 0;
  // Filled by AnswerWindows.
  bool alive = false;
  WindowOwner owner;
};

// The agents of the registry in name order, read under the region's lock:
// each node whose key reads, with its record's window and queued posts.
// Every node of the tree and every post counted takes a step of `budget`;
// once it is spent the list ends there (traced as kWalkBudgetSpent). An
// honest registry never spends a budget of one region walk: its nodes and
// posts are distinct blocks.
std::vector<ListedAgent> ReadAgentList(const RegionView& region, WalkBudget& budget);

// Sets each agent's liveness and owner from `answers`, without the region's
// lock: the platform calls behind them may take long.
void AnswerWindows(std::vector<ListedAgent>& agents, WindowAnswers& answers);

}  // namespace kx
