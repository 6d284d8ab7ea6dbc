// Read-only walks over the name trees of a region image for the inspector.
// Each node is visited at most once, so cycles, shared subtrees and wild
// links end the walk (and are noted) instead of hanging it.
#pragma once

#include <string>
#include <vector>

#include "region/region_view.h"

namespace kx {

// Keys longer than this are cut short in reports.
inline constexpr int64_t kMaxReportedKeyLength = 4096;

// The nodes of the tree under `root` in key order (in-order), as far as the
// links can be followed. Damage goes to `notes`, prefixed by `treeName`.
std::vector<RegionOffset> WalkNameTree(const RegionView& region, RegionOffset root,
                                       const std::string& treeName,
                                       std::vector<std::string>& notes);

// The key of a node: the bytes of its key block up to the NUL, the end of the
// mapping or kMaxReportedKeyLength, whichever comes first. Damage goes to
// `notes`.
std::string ReadNodeKey(const RegionView& region, RegionOffset node,
                        std::vector<std::string>& notes);

}  // namespace kx
