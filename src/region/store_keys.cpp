/*
 * Copies the matching keys out while the store walk runs, so the result outlives the region's
 * mapping.
 */
#include "region/store_keys.h"

namespace kx {

std::vector<std::string> ReadStoreKeys(const RegionView& region, std::string_view prefix) {
  std::vector<std::string> keys;
  WalkStore(region, [&](const TreeNodeInfo& node) {
    // substr stops at the key's end, so a key shorter than the prefix compares unequal.
    if (node.keyReadable && node.key.substr(0, prefix.size()) == prefix) {
      keys.emplace_back(node.key);
    }
    return true;
  });
  return keys;
}

}  // namespace kx
