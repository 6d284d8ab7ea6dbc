#include "region/agent_listing.h"

#include "region/message_queue.h"
#include "trace/trace_sink.h"

namespace kx {

std::vector<ListedAgent> ReadAgentList(const RegionView& region, WalkBudget& budget) {
  std::vector<ListedAgent> agents;
  WalkRegistry(region, [&](const RegistryEntry& entry) {
    if (!budget.Take()) {
      NoteFailure(TraceReason::kWalkBudgetSpent, entry.node.offset);
      return false;
    }
    if (!entry.node.keyReadable) {
      return true;
    }
    ListedAgent& agent = agents.emplace_back();
    agent.name.assign(entry.node.key);
    agent.node = static_cast<RegionOffset>(entry.node.offset);
    agent.window = entry.window;
    if (entry.record != 0) {
      agent.queuedPosts = CountQueuedMessages(region, PostQueueOf(entry.record), budget);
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
