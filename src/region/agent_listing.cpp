#include "region/agent_listing.h"

#include "region/agent_registry.h"
#include "region/message_queue.h"
#include "region/region_walk.h"
#include "trace/trace_sink.h"

namespace kx {

std::vector<ListedAgent> ReadAgentList(const RegionView& region, WalkBudget& budget) {
  std::vector<ListedAgent> agents;
  WalkTree(region, kAgentRoot, [&](const TreeNodeInfo& node) {
    if (!budget.Take()) {
      NoteFailure(TraceReason::kWalkBudgetSpent, node.offset);
      return false;
    }
    if (!node.keyReadable) {
      return true;
    }
    ListedAgent& agent = agents.emplace_back();
    agent.name.assign(node.key);
    agent.node = static_cast<RegionOffset>(node.offset);
    const RegionOffset record = ResolveAgentRecord(region, node.offset);
    if (record != 0) {
      agent.window = RecordWindow(region, record);
      agent.queuedPosts = CountQueuedMessages(region, PostQueueOf(record), budget);
    }
    return true;
  });
  return agents;
}

void AnswerWindows(std::vector<ListedAgent>& agents, WindowAnswers& answers) {
  for (ListedAgent& agent : agents) {
    const WindowAnswer& answer = answers.For(agent.window);
    agent.alive = answer.alive;
    agent.owner = answer.owner;
  }
}

}  // namespace kx
