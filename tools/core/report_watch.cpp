/*
 * Fills in the change fields of the current report in place, pairing each of its agents with the
 * first one in the earlier report that matches.
 */
#include "report_watch.h"

namespace kx {

namespace {

const AgentReport* FindAgent(const RegionReport& report, const AgentReport& agent) {
  for (const AgentReport& candidate : report.agents) {
    if (candidate.name == agent.name && candidate.node == agent.node) {
      return &candidate;
    }
  }
  return nullptr;
}

}  // namespace

void CompareWithPreviousFrame(const RegionReport& previous, RegionReport& current) {
  current.allocator.usedBytesDelta = current.allocator.usedBytes - previous.allocator.usedBytes;
  for (AgentReport& agent : current.agents) {
    // Agents found only in `previous` are not visited, so they leave no trace here.
    const AgentReport* before = FindAgent(previous, agent);
    agent.postQueue.delta = agent.postQueue.depth - (before ? before->postQueue.depth : 0);
    agent.directQueue.delta = agent.directQueue.depth - (before ? before->directQueue.depth : 0);
  }
}

}  // namespace kx
