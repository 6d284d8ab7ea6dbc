/*
 * Lays the region report out as lines of text. The section helpers append to one string, so the
 * order of the calls is the order on the page: frame, region, agents, store, allocator, check,
 * notes. Changes are printed in a watch, which a nonzero frame number marks. Damage shows beside
 * the figure it affects as well as in the notes at the end.
 */
#include "report_text.h"

#include <cstdio>

namespace kx {

namespace {

std::string Hex(uint64_t value) {
  // The longest result is 0x, sixteen digits and the terminator, 19 characters in all. The cast
  // below matches %llx whatever type uint64_t stands for.
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

// "+3", "-1", "0": a change since the frame before.
std::string Signed(int64_t value) {
  // Negative numbers bring their own sign from to_string, and zero gets none.
  return (value > 0 ? "+" : "") + std::to_string(value);
}

std::string Depth(const QueueDepth& queue, bool watching) {
  // A depth of 3 that grew by one in a damaged queue reads "3 (+1) (broken)".
  return std::to_string(queue.depth) + (watching ? " (" + Signed(queue.delta) + ")" : "") +
         (queue.intact ? "" : " (broken)");
}

// "pid 1234 game.exe": the owner's executable without its folder.
std::string Owner(const AgentReport& agent) {
  if (agent.ownerProcessId == 0) {
    return "";
  }
  // Both kinds of slash count as separators. With neither present the result is npos, and adding 1
  // wraps it to 0, so the whole text is kept.
  const size_t slash = agent.ownerImage.find_last_of("\\/");
  return "  pid " + std::to_string(agent.ownerProcessId) +
         (agent.ownerImage.empty() ? "" : " " + agent.ownerImage.substr(slash + 1));
}

std::string Key(const std::string& key) {
  return FormatNarrowText(key);
}

void AppendAgents(std::string& out, const RegionReport& report) {
  const bool watching = report.frame != 0;
  out += "Agents (" + std::to_string(report.agents.size()) + "):\n";
  for (const AgentReport& agent : report.agents) {
    out += "  " + Key(agent.name) + "  node " + std::to_string(agent.node);
    // The count in the heading includes such agents, so they still get a line, but their window
    // and queues were not read.
    if (agent.record == 0) {
      out += "  invalid record\n";
      continue;
    }
    out += "  window " + Hex(agent.window) + "  " + (agent.alive ? "alive" : "dead") +
           Owner(agent) + "  post queue " + Depth(agent.postQueue, watching) + "  direct queue " +
           Depth(agent.directQueue, watching) + "\n";
  }
}

void AppendStore(std::string& out, const RegionReport& report) {
  out += "Store (" + std::to_string(report.store.size()) + "):\n";
  for (const StoreEntryReport& entry : report.store) {
    out += "  " + Key(entry.key) + " = " +
           (entry.value ? FormatTypedValue(*entry.value) : std::string("<undecodable>")) + "\n";
  }
}

void AppendAllocator(std::string& out, const AllocatorReport& a, bool watching) {
  out += "Allocator: " + std::to_string(a.usedBytes) + " bytes used" +
         (watching ? " (" + Signed(a.usedBytesDelta) + ")" : "") + " in " +
         std::to_string(a.usedBlocks) + " blocks, " + std::to_string(a.freeBytes) +
         " bytes free in " + std::to_string(a.freeBlocks) + " blocks, largest free block " +
         std::to_string(a.largestFreeBlock) + " bytes" + (a.intact ? "" : " (walk stopped early)") +
         "\n";
}

// "Frame 2 (Ctrl-C ends)", or "Frame 2 of 10" when the watch ends by itself.
std::string FrameHeader(const RegionReport& report) {
  // Outside a watch the text starts directly with the region line.
  if (report.frame == 0) {
    return "";
  }
  return "Frame " + std::to_string(report.frame) +
         (report.frames == 0 ? " (Ctrl-C ends)" : " of " + std::to_string(report.frames)) + "\n";
}

}  // namespace

std::string FormatReportText(const RegionReport& report) {
  std::string out = FrameHeader(report);
  out += "Region: " + std::to_string(report.mappedSize) + " bytes mapped, regionSize " +
         std::to_string(report.storedRegionSize) + "\n";
  AppendAgents(out, report);
  AppendStore(out, report);
  AppendAllocator(out, report.allocator, report.frame != 0);
  out += "Check: " + (report.check.ok ? std::string("ok") : "FAILED: " + report.check.violation) +
         "\n";
  // Notes come last, one per line, in the order they were added.
  for (const std::string& note : report.notes) {
    out += "Note: " + note + "\n";
  }
  return out;
}

}  // namespace kx
