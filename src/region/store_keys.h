// A listing of the shared store's keys. Callers hold the region lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "region/region_view.h"

namespace kx {

// The readable keys that begin with `prefix`, in the store's order.
std::vector<std::string> ReadStoreKeys(const RegionView& region, std::string_view prefix);

}  // namespace kx
