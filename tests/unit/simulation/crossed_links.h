// Links that a hostile process points at a live block of another
// structure (a queue's tail at a stored text, a store entry's value at a
// queued post, a registry node's value at another agent's record): the
// blocks there are to point them at, and the word itself, put back once a
// healthy call has gone over it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "region/layout.h"
#include "region/region_view.h"

namespace kx::sim {

// Live blocks that belong to an agent or an entry. Agents are named in slot
// order, and `except` is a mask of the slots to leave out; each gives the
// block that `choice` picks among those there, 0 when there is none.
RegionOffset AgentRecord(const RegionView& region, std::span<const std::string> agents,
                         uint32_t except, uint32_t choice);
RegionOffset QueuedPost(const RegionView& region, std::span<const std::string> agents,
                        uint32_t except, uint32_t choice);
// The cell of a stored narrow text long enough to hold the cell's fourth
// word, the one a queue node's next link takes, among `keys`.
RegionOffset StoredTextCell(const RegionView& region, std::span<const std::string> keys,
                            uint32_t choice);

// The first candidate that is there, from the one `choice` picks: a link
// goes to one kind of block by preference, to another where a run holds
// none of that kind.
RegionOffset FirstThere(std::initializer_list<RegionOffset> candidates, uint32_t choice);

// A word pointed elsewhere, and what it held.
struct PointedWord {
  int64_t offset = 0;
  int32_t was = 0;
  int32_t pointedAt = 0;
};

PointedWord PointWord(RegionView& region, int64_t offset, int32_t at);
// Puts the word back where it still names what it was pointed at.
void PutBack(RegionView& region, const PointedWord& word);

}  // namespace kx::sim
