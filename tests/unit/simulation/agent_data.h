// What an agent or a store entry holds in the region, read the way a peer
// reaches it, by name: the simulation compares it before and after each
// step to show that a step left every agent and entry it had no business
// with as it was.
#pragma once

#include <cstdint>
#include <vector>

#include "region/region_view.h"

namespace kx::sim {

// An agent's registration as its name reaches it: the registry node's value
// words and the record's bytes, then each queue's nodes as their next links
// reach them, oldest first, each with its offset and bytes. Only what the
// name reaches; nothing for a name that is not registered.
struct AgentData {
  std::vector<uint8_t> record;
  std::vector<uint8_t> postQueue;
  std::vector<uint8_t> directQueue;

  bool operator==(const AgentData&) const = default;
};

// Both read into storage that a run reuses step after step.
void ReadAgentData(const RegionView& region, const char* name, AgentData& data);

// A store entry as its key reaches it: the node's value words and the
// cell's bytes; nothing for a key that is not stored.
void ReadEntryData(const RegionView& region, const char* key, std::vector<uint8_t>& data);

}  // namespace kx::sim
