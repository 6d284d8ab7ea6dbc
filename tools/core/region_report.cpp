/*
 * Builds the report by walking the agent tree, the store tree and the block area in that order,
 * then running the invariant check. Each walk hands its callback one node, which becomes one
 * report entry or is added to the allocator's sums. Damage ends the walk that met it and becomes a
 * note; what was gathered before it stays, and the next walk still runs. All the steps write to
 * the same capped list of notes, so their order decides whose damage is listed first.
 */
#include "region_report.h"

#include <algorithm>

#include "packet/packet.h"
#include "region/agent_listing.h"
#include "region/agent_registry.h"
#include "region/region_walk.h"
#include "region/store_keys.h"
#include "region/walk_budget.h"
#include "report_notes.h"

namespace kx {

namespace {

std::string BrokenAt(const std::string& what, const WalkResult& walk) {
  return what + " is broken at offset " + std::to_string(walk.at) +
         "; what lies beyond is not shown";
}

// An unreadable key costs a note, not the entry: the node is still reported, with whatever key
// text the walk gave it.
std::string KeyOf(const TreeNodeInfo& node, std::vector<std::string>& notes) {
  if (!node.keyReadable) {
    AddReportNote(notes, "node " + std::to_string(node.offset) + ": its key at offset " +
                             std::to_string(node.name) + " cannot be read");
  }
  return std::string(node.key);
}

// What the agents of one report share: the platform's answers about their
// windows, and one budget for all their queue walks.
struct AgentSurvey {
  AgentSurvey(const RegionView& region, WindowOwnerPort& windows)
      : answers(windows, true), queueWalks(region) {}

  WindowAnswers answers;
  // Shared by all the agents of the report. A fresh budget for each agent would let many nodes
  // naming one long queue multiply the work.
  WalkBudget queueWalks;
};

// Counts a queue by visiting its nodes, each paid for from the shared budget. If five steps are
// granted and the queue holds eight nodes, the sixth is refused: the depth is 5 and `intact` is
// false.
QueueDepth MeasureQueue(const RegionView& region, RegionOffset head, const std::string& what,
                        WalkBudget& budget, std::vector<std::string>& notes) {
  QueueDepth result;
  const WalkResult walk = WalkQueue(region, head, [&](const QueueNodeInfo&) {
    // Paid before counting, so that a refused node is not part of the depth.
    if (!budget.Take()) {
      return false;
    }
    ++result.depth;
    return true;
  });
  if (walk.status == WalkStatus::kBroken) {
    result.intact = false;
    AddReportNote(notes, BrokenAt(what, walk));
  } else if (walk.status == WalkStatus::kStopped) {
    // The callback stops the walk only when the budget is spent, so this case means an incomplete
    // count, not damage in the queue.
    result.intact = false;
    AddReportNote(notes, what + " is not counted past offset " + std::to_string(walk.at) +
                             ": the queue walks of this report took as many steps as two walks"
                             " over the region");
  }
  return result;
}

AgentReport DescribeAgent(const RegionView& region, const RegistryEntry& entry, AgentSurvey& survey,
                          std::vector<std::string>& notes) {
  const TreeNodeInfo& node = entry.node;
  AgentReport agent;
  agent.node = static_cast<RegionOffset>(node.offset);
  agent.name = KeyOf(node, notes);
  agent.record = entry.record;
  // The name is read before this test, so an agent with an invalid record is still listed by name.
  // Returning here keeps queue heads from being computed from offset 0; the window and queue
  // fields keep their defaults.
  if (agent.record == 0) {
    AddReportNote(notes, "agent node " + std::to_string(node.offset) + " has no valid record");
    return agent;
  }
  agent.window = entry.window;
  const WindowAnswer& answer = survey.answers.For(agent.window);
  agent.alive = answer.alive;
  agent.ownerProcessId = answer.owner.processId;
  agent.ownerImage = answer.owner.image;
  const std::string of = " queue of agent node " + std::to_string(node.offset);
  // The post queue is measured first, so it draws on the budget before the direct queue does.
  agent.postQueue =
      MeasureQueue(region, PostQueueOf(agent.record), "the post" + of, survey.queueWalks, notes);
  agent.directQueue = MeasureQueue(region, DirectQueueOf(agent.record), "the direct" + of,
                                   survey.queueWalks, notes);
  return agent;
}

std::optional<TypedValue> DecodeStoredCell(const RegionView& region, RegionOffset cell,
                                           int32_t length) {
  // The length must be known to be positive before it is converted to size_t, where a negative one
  // would become huge. A null span ends in "no value" before the decoder could read from it.
  const uint8_t* bytes = cell > 0 && length > 0 ? region.Span(cell, length) : nullptr;
  DecodedCell decoded;
  if (bytes == nullptr || !DecodeValueCell(bytes, 0, static_cast<size_t>(length), decoded)) {
    return std::nullopt;
  }
  TypedValue value;
  value.tag = KindOfTag(decoded.tag);
  value.number = decoded.number;
  if (decoded.tag == ValueTag::kNarrowText) {
    const std::string_view text(reinterpret_cast<const char*>(decoded.text),
                                static_cast<size_t>(decoded.textLength));
    // Cut at the first NUL: the bytes h, i, 0, x give "hi". Without a NUL, find returns npos and
    // the whole text is kept.
    value.narrow = std::string(text.substr(0, text.find('\0')));
  } else if (decoded.tag == ValueTag::kWideText) {
    value.wide = CopyWideUnits(decoded.text, decoded.textLength);
  }
  return value;
}

// An entry whose value does not decode keeps its key, cell and length, so the report still shows
// where the damage lies.
StoreEntryReport DescribeStoreEntry(const RegionView& region, const TreeNodeInfo& node,
                                    std::vector<std::string>& notes) {
  StoreEntryReport entry;
  entry.node = static_cast<RegionOffset>(node.offset);
  entry.key = KeyOf(node, notes);
  entry.cell = node.value;
  entry.cellLength = node.valueLength;
  entry.value = DecodeStoredCell(region, entry.cell, entry.cellLength);
  if (!entry.value) {
    AddReportNote(notes,
                  "store node " + std::to_string(node.offset) + ": its value does not decode");
  }
  return entry;
}

AllocatorReport SummarizeBlocks(const RegionView& region, std::vector<std::string>& notes) {
  AllocatorReport report;
  const WalkResult walk = WalkBlocks(region, [&report](const BlockInfo& block) {
    // These blocks are recognised by offset alone and left out of the sums, but the walk must go
    // on past them, hence true.
    const bool layout =
        block.offset == kHeadSentinel || block.offset == kLowGuard || block.offset == kHighGuard;
    if (layout) {
      return true;
    }
    if (block.inUse) {
      report.usedBytes += block.size;
      ++report.usedBlocks;
    } else {
      report.freeBytes += block.size;
      ++report.freeBlocks;
      // Free blocks of 64 and 160 bytes give freeBytes 224 but a largest block of 160: the sum
      // alone would not show how the free space is split.
      report.largestFreeBlock = std::max(report.largestFreeBlock, block.size);
    }
    return true;
  });
  if (walk.status == WalkStatus::kBroken) {
    report.intact = false;
    AddReportNote(notes, BrokenAt("the tiling of the block area", walk));
  }
  return report;
}

}  // namespace

RegionReport InspectRegion(const RegionView& region, WindowOwnerPort& windows) {
  RegionReport report;
  report.mappedSize = region.MappedSize();
  report.storedRegionSize = region.StoredRegionSize();
  // Made once, before the walk, because its answers and its budget must carry over from one agent
  // to the next.
  AgentSurvey survey(region, windows);
  const WalkResult agents = WalkRegistry(region, [&](const RegistryEntry& entry) {
    report.agents.push_back(DescribeAgent(region, entry, survey, report.notes));
    return true;
  });
  if (agents.status == WalkStatus::kBroken) {
    AddReportNote(report.notes, BrokenAt("the agent tree", agents));
  }
  const WalkResult store = WalkStore(region, [&](const TreeNodeInfo& node) {
    report.store.push_back(DescribeStoreEntry(region, node, report.notes));
    return true;
  });
  if (store.status == WalkStatus::kBroken) {
    AddReportNote(report.notes, BrokenAt("the store tree", store));
  }
  report.allocator = SummarizeBlocks(region, report.notes);
  // Runs even after a broken walk, and its result is kept in `check`, apart from the notes and
  // their cap.
  report.check = CheckRegion(region);
  return report;
}

}  // namespace kx
