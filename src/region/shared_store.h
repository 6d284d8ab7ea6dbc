// The shared store: typed values under string keys, one value cell per node
// of the name tree under kStoreRoot. Callers hold the region lock.
#pragma once

#include <optional>
#include <string>

#include "packet/value_cell.h"
#include "region/region_view.h"

namespace kx {

// The free bytes that a store write must leave for the messages of the
// desktop. Store values outlive their writer, so a store filled to its last
// byte by a process that has since ended would make every post and request
// fail for as long as the region lives. 1 MiB holds 4,096 queued posts of up
// to 224 payload bytes (a 256-byte block each: a minute of 60 posts a second
// to a game that stopped pumping for a loading screen), or 16,384 like the
// example game's greeting of 30 bytes (64 each), and leaves the store 7 MiB.
// Posts, requests, replies, wakes and registrations may use it.
inline constexpr int64_t kMessageReserveBytes = int64_t{1} << 20;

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
// False, with any previous value kept, when the region cannot hold the
// value, or when the write would leave fewer than `reserve` bytes free: the
// blocks it takes (cell, and for a new key the key and node) count against
// the old cell it gives back, so a write that takes no more than it gives is
// never refused for the reserve. Every caller but the allocation tests
// keeps the default.
bool StoreSet(RegionView& region, const char* key, const CellValue& value,
              int64_t reserve = kMessageReserveBytes);
// Nothing when the key is absent or its cell does not decode.
std::optional<StoredValue> StoreLookup(const RegionView& region, const char* key);

}  // namespace kx
