// The shared store through the agent's channel: each operation holds one
// level of the region lock from the tree search to the last byte it reads
// or writes. Without a connection, or with a null key, nothing touches the
// region and every operation reports absence or failure.
#pragma once

#include <optional>

#include "agent/game_agent.h"
#include "region/shared_store.h"

namespace kx {

[[nodiscard]] bool HasSharedValue(CIMAgent& agent, const char* key);
// True when the key was present; it is gone afterwards.
[[nodiscard]] bool RemoveSharedValue(CIMAgent& agent, const char* key);
// True when stored; false keeps any previous value.
bool SetSharedValue(CIMAgent& agent, const char* key, const CellValue& value);
// The value copied out of the region, or nothing for an absent key or a
// cell that does not decode.
[[nodiscard]] std::optional<StoredValue> LookupSharedValue(CIMAgent& agent, const char* key);

}  // namespace kx
