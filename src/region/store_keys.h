// The walk over the shared store, and the listing of its keys. Callers
// hold the region lock, or read a copy of the region.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "region/layout.h"
#include "region/region_view.h"
#include "region/region_walk.h"

namespace kx {

// Visits the store's nodes in key order, each with its key and its value's
// cell (TreeNodeInfo::value, of TreeNodeInfo::valueLength bytes), as WalkTree
// walks the store's tree and with its result; `visit` returns false to stop.
// The walk of every listing of the store, the tools' included.
template <typename Visit>
WalkResult WalkStore(const RegionView& region, Visit&& visit) {
  return WalkTree(region, kStoreRoot, visit);
}

// The readable keys that begin with `prefix`, in the store's order.
std::vector<std::string> ReadStoreKeys(const RegionView& region, std::string_view prefix);

}  // namespace kx
