/*
 * Writes the region report as a single line of JSON by joining strings, with small helpers that
 * each return one finished JSON value. Strings go through one escaping template, which serves byte
 * strings, UTF-8 and UTF-16 alike. A nonzero frame number marks a watch, and that flag is handed
 * down so that the delta members appear in a watch and are absent otherwise.
 */
#include "report_json.h"

#include <cstdio>

namespace kx {

namespace {

// `rawAbove7F` passes bytes of UTF-8 text through as they are.
template <typename Unit>
std::string JsonString(std::basic_string_view<Unit> text, bool rawAbove7F = false) {
  std::string out = "\"";
  for (const Unit unit : text) {
    const auto u = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(unit));
    if (u == '"' || u == '\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else if ((u >= 0x20 && u < 0x7F) || (rawAbove7F && u > 0x7F)) {
      // 0x7F itself is escaped in both modes, since neither range includes it.
      out += static_cast<char>(u);
    } else {
      // Six characters and the terminator fit, because the units passed in are at most 16 bits
      // wide and so need no more than four hex digits.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    }
  }
  return out + "\"";
}

std::string Narrow(const std::string& text) {
  return JsonString(std::string_view(text));
}

std::string Utf8(const std::string& text) {
  return JsonString(std::string_view(text), true);
}

std::string Bool(bool value) {
  return value ? "true" : "false";
}

std::string Queue(const QueueDepth& queue, bool watching) {
  return "{\"depth\":" + std::to_string(queue.depth) + ",\"intact\":" + Bool(queue.intact) +
         (watching ? ",\"delta\":" + std::to_string(queue.delta) : std::string()) + "}";
}

std::string Agent(const AgentReport& agent, bool watching) {
  std::string out = "{\"name\":" + Narrow(agent.name) + ",\"node\":" + std::to_string(agent.node) +
                    ",\"record\":" + std::to_string(agent.record);
  // An agent without a valid record ends after "record":0, so a script has to test that number
  // before it looks for the other members.
  if (agent.record != 0) {
    out += ",\"window\":" + std::to_string(agent.window) + ",\"alive\":" + Bool(agent.alive) +
           ",\"postQueue\":" + Queue(agent.postQueue, watching) +
           ",\"directQueue\":" + Queue(agent.directQueue, watching) +
           ",\"pid\":" + std::to_string(agent.ownerProcessId) +
           ",\"image\":" + Utf8(agent.ownerImage);
  }
  return out + "}";
}

std::string Value(const TypedValue& value) {
  switch (value.tag) {
    case ValueKind::kNarrowText:
      return Narrow(value.narrow);
    case ValueKind::kWideText:
      return JsonString(std::u16string_view(value.wide));
    case ValueKind::kInt32:
    case ValueKind::kInt64:
      return std::to_string(value.number);
    case ValueKind::kEmpty:
      // An empty value has no content to write and shares the null below.
      break;
  }
  return "null";
}

std::string StoreEntry(const StoreEntryReport& entry) {
  std::string out = "{\"key\":" + Narrow(entry.key) + ",\"node\":" + std::to_string(entry.node);
  if (!entry.value) {
    // A null kind tells a cell that did not decode from an empty value, which has a kind name and
    // a null value.
    return out + ",\"kind\":null,\"value\":null,\"notation\":null}";
  }
  return out + ",\"kind\":\"" + ValueKindName(entry.value->tag) +
         "\",\"value\":" + Value(*entry.value) +
         ",\"notation\":" + Utf8(FormatTypedValue(*entry.value)) + "}";
}

std::string Allocator(const AllocatorReport& a, bool watching) {
  return "{\"usedBytes\":" + std::to_string(a.usedBytes) +
         ",\"usedBlocks\":" + std::to_string(a.usedBlocks) +
         ",\"freeBytes\":" + std::to_string(a.freeBytes) +
         ",\"freeBlocks\":" + std::to_string(a.freeBlocks) +
         ",\"largestFreeBlock\":" + std::to_string(a.largestFreeBlock) +
         ",\"intact\":" + Bool(a.intact) +
         (watching ? ",\"usedBytesDelta\":" + std::to_string(a.usedBytesDelta) : std::string()) +
         "}";
}

// `format` has to return a std::string, because the separator in front of it is a plain char
// pointer. No items give [], two give [x,y] without a trailing comma.
template <typename Item, typename Format>
std::string Array(const std::vector<Item>& items, Format format) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    out += (i == 0 ? "" : ",") + format(items[i]);
  }
  return out + "]";
}

}  // namespace

std::string FormatReportJson(const RegionReport& report) {
  const bool watching = report.frame != 0;
  return "{\"running\":true,\"mappedSize\":" + std::to_string(report.mappedSize) +
         ",\"regionSize\":" + std::to_string(report.storedRegionSize) + ",\"agents\":" +
         Array(report.agents, [watching](const AgentReport& a) { return Agent(a, watching); }) +
         ",\"store\":" + Array(report.store, StoreEntry) +
         ",\"allocator\":" + Allocator(report.allocator, watching) +
         ",\"check\":{\"ok\":" + Bool(report.check.ok) + ",\"violation\":" +
         (report.check.ok ? std::string("null") : Narrow(report.check.violation)) +
         "},\"notes\":" + Array(report.notes, Narrow) +
         (watching ? ",\"frame\":" + std::to_string(report.frame) : std::string()) + "}\n";
}

std::string FormatNoRegionJson() {
  return "{\"running\":false}\n";
}

}  // namespace kx
