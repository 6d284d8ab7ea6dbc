// The shared store: typed values under string keys, one value cell per node
// of the name tree under kStoreRoot. Callers hold the region lock.
#pragma once

#include <optional>
#include <string>

#include "packet/value_cell.h"
#include "region/region_view.h"

namespace kx {

// A value copied out of the region.
struct StoredValue {
  ValueTag tag = ValueTag::kEmpty;
  int64_t number = 0;
  std::string narrow;   // kNarrowText: bytes up to the first NUL
  std::u16string wide;  // kWideText: units up to the first 0 unit
};

bool StoreExists(const RegionView& region, const char* key);
// True when the key was there and its entry is gone; false, changing
// nothing, when it is absent or its node cannot be detached.
bool StoreRemove(RegionView& region, const char* key);
// False, with any previous value kept, when the region cannot hold the value.
bool StoreSet(RegionView& region, const char* key, const CellValue& value);
// Nothing when the key is absent or its cell does not decode.
std::optional<StoredValue> StoreLookup(const RegionView& region, const char* key);

}  // namespace kx
