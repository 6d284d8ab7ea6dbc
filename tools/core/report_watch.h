// What a watch adds to each report: the changes since the frame before.
#pragma once

#include "region_report.h"

namespace kx {

// Sets the queue and used-byte changes of `current` against `previous`. An
// agent is the same agent in both when its name and node are; a new agent's
// changes are its depths.
void CompareWithPreviousFrame(const RegionReport& previous, RegionReport& current);

}  // namespace kx
