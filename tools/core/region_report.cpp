#include "region_report.h"

#include "block_walk.h"
#include "name_tree_walk.h"
#include "packet/packet.h"
#include "region/agent_registry.h"
#include "report_notes.h"

namespace kx {

namespace {

QueueDepth MeasureQueue(const RegionView& region, RegionOffset head, const std::string& what,
                        std::vector<std::string>& notes) {
  QueueDepth result;
  RegionOffset cur = region.I32(head + kQueueNext);
  for (int64_t steps = 0; cur != head; ++steps) {
    if (cur <= 0 || !region.Contains(cur, kQueuePayload) || steps >= region.MaxWalkSteps()) {
      AddReportNote(notes, what + ": the queue does not lead back to its head after " +
                               std::to_string(result.depth) + " messages");
      result.intact = false;
      return result;
    }
    ++result.depth;
    cur = region.I32(cur + kQueueNext);
  }
  return result;
}

AgentReport DescribeAgent(const RegionView& region, RegionOffset node,
                          const WindowLivenessTest& isWindow, std::vector<std::string>& notes) {
  AgentReport agent;
  agent.node = node;
  agent.name = ReadNodeKey(region, node, notes);
  agent.record = ResolveAgentRecord(region, node);
  if (agent.record == 0) {
    AddReportNote(notes, "agent node " + std::to_string(node) + " has no valid record");
    return agent;
  }
  agent.window = region.U64(agent.record + kRecordWindow);
  agent.alive = agent.window != 0 && isWindow && isWindow(agent.window);
  const std::string what = "agent " + std::to_string(node);
  agent.postQueue = MeasureQueue(region, agent.record + kRecordPostQueue, what + " post", notes);
  agent.directQueue =
      MeasureQueue(region, agent.record + kRecordDirectQueue, what + " direct", notes);
  return agent;
}

std::optional<TypedValue> DecodeStoredCell(const RegionView& region, RegionOffset cell,
                                           int32_t length) {
  const uint8_t* bytes = cell > 0 && length > 0 ? region.Span(cell, length) : nullptr;
  DecodedCell decoded;
  if (bytes == nullptr || !DecodeValueCell(bytes, 0, static_cast<size_t>(length), decoded)) {
    return std::nullopt;
  }
  TypedValue value;
  value.tag = static_cast<ValueTag>(decoded.tag);
  value.number = decoded.number;
  if (decoded.tag == 1) {
    const std::string_view text(reinterpret_cast<const char*>(decoded.text),
                                static_cast<size_t>(decoded.textLength));
    value.narrow = std::string(text.substr(0, text.find('\0')));
  } else if (decoded.tag == 4) {
    value.wide = CopyWideUnits(decoded.text, decoded.textLength);
  }
  return value;
}

StoreEntryReport DescribeStoreEntry(const RegionView& region, RegionOffset node,
                                    std::vector<std::string>& notes) {
  StoreEntryReport entry;
  entry.node = node;
  entry.key = ReadNodeKey(region, node, notes);
  entry.cell = region.I32(node + kNodeValue);
  entry.cellLength = region.I32(node + kNodeValueLength);
  entry.value = DecodeStoredCell(region, entry.cell, entry.cellLength);
  if (!entry.value) {
    AddReportNote(notes, "store node " + std::to_string(node) + ": its value does not decode");
  }
  return entry;
}

}  // namespace

RegionReport InspectRegion(const RegionView& region, const WindowLivenessTest& isWindow) {
  RegionReport report;
  report.mappedSize = region.MappedSize();
  report.storedRegionSize = region.StoredRegionSize();
  for (const RegionOffset node : WalkNameTree(region, kAgentRoot, "agent tree", report.notes)) {
    report.agents.push_back(DescribeAgent(region, node, isWindow, report.notes));
  }
  for (const RegionOffset node : WalkNameTree(region, kStoreRoot, "store tree", report.notes)) {
    report.store.push_back(DescribeStoreEntry(region, node, report.notes));
  }
  report.allocator = SummarizeBlocks(region, report.notes);
  report.check = CheckRegion(region);
  return report;
}

}  // namespace kx
