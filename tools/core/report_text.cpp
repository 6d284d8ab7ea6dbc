#include "report_text.h"

#include <cstdio>

namespace kx {

namespace {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Depth(const QueueDepth& queue) {
  return std::to_string(queue.depth) + (queue.intact ? "" : " (broken)");
}

std::string Key(const std::string& key) {
  return FormatNarrowText(key);
}

void AppendAgents(std::string& out, const RegionReport& report) {
  out += "Agents (" + std::to_string(report.agents.size()) + "):\n";
  for (const AgentReport& agent : report.agents) {
    out += "  " + Key(agent.name) + "  node " + std::to_string(agent.node);
    if (agent.record == 0) {
      out += "  invalid record\n";
      continue;
    }
    out += "  window " + Hex(agent.window) + "  " + (agent.alive ? "alive" : "dead") +
           "  post queue " + Depth(agent.postQueue) + "  direct queue " + Depth(agent.directQueue) +
           "\n";
  }
}

void AppendStore(std::string& out, const RegionReport& report) {
  out += "Store (" + std::to_string(report.store.size()) + "):\n";
  for (const StoreEntryReport& entry : report.store) {
    out += "  " + Key(entry.key) + " = " +
           (entry.value ? FormatTypedValue(*entry.value) : std::string("<undecodable>")) + "\n";
  }
}

void AppendAllocator(std::string& out, const AllocatorReport& a) {
  out += "Allocator: " + std::to_string(a.usedBytes) + " bytes used in " +
         std::to_string(a.usedBlocks) + " blocks, " + std::to_string(a.freeBytes) +
         " bytes free in " + std::to_string(a.freeBlocks) + " blocks, largest free block " +
         std::to_string(a.largestFreeBlock) + " bytes" + (a.intact ? "" : " (walk stopped early)") +
         "\n";
}

}  // namespace

std::string FormatReportText(const RegionReport& report) {
  std::string out = "Region: " + std::to_string(report.mappedSize) + " bytes mapped, regionSize " +
                    std::to_string(report.storedRegionSize) + "\n";
  AppendAgents(out, report);
  AppendStore(out, report);
  AppendAllocator(out, report.allocator);
  out += "Check: " + (report.check.ok ? std::string("ok") : "FAILED: " + report.check.violation) +
         "\n";
  for (const std::string& note : report.notes) {
    out += "Note: " + note + "\n";
  }
  return out;
}

}  // namespace kx
