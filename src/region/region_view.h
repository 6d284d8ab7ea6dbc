// The one way region code touches region bytes. Every process on the desktop
// writes the region and a crashed one can leave anything there, so each read
// and write is checked against the size of this process's mapping (never the
// stored regionSize alone), with 64-bit arithmetic for offset + length.
// Reads outside the mapping give 0; writes outside it are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "packet/value_cell.h"
#include "region/layout.h"
#ifdef KX_REGION_ACCESS_HOOK
#include "region/region_access.h"
#endif

namespace kx {

class RegionView {
 public:
  RegionView(uint8_t* base, size_t mappedSize)
      : base_(base), mapped_(static_cast<int64_t>(mappedSize)) {}

  uint8_t* Base() const { return base_; }
  int64_t MappedSize() const { return mapped_; }

  // Whether [offset, offset + length) lies inside the mapping.
  bool Contains(int64_t offset, int64_t length) const {
    return length >= 0 && length <= mapped_ &&
           static_cast<uint64_t>(offset) <= static_cast<uint64_t>(mapped_ - length);
  }

  int32_t I32(int64_t offset) const {
    NoteRead();
    return Contains(offset, 4) ? LoadI32(base_ + offset) : 0;
  }
  uint64_t U64(int64_t offset) const {
    NoteRead();
    return Contains(offset, 8) ? static_cast<uint64_t>(LoadI64(base_ + offset)) : 0;
  }
  bool SetI32(int64_t offset, int32_t value) {
    if (!Contains(offset, 4)) {
      return false;
    }
    NoteWrite(offset);
    StoreI32(base_ + offset, value);
    return true;
  }
  bool SetU64(int64_t offset, uint64_t value) {
    if (!Contains(offset, 8)) {
      return false;
    }
    NoteWrite(offset);
    StoreI64(base_ + offset, static_cast<int64_t>(value));
    return true;
  }

  // Pointer to [offset, offset + length), or null when it is not inside.
  uint8_t* Span(int64_t offset, int64_t length) const {
    return Contains(offset, length) ? base_ + offset : nullptr;
  }

  // The regionSize word as stored, which the message and registry validity
  // tests compare against.
  int64_t StoredRegionSize() const { return I32(kRegionSizeField); }

  // Upper bound on the steps of any walk over region links: every block is at
  // least 8 bytes, so a longer walk has met a cycle.
  int64_t MaxWalkSteps() const { return mapped_ / 8 + 1; }

 private:
  // The simulation's seam (region_access.h); nothing in the shipped build.
  static void NoteRead() {
#ifdef KX_REGION_ACCESS_HOOK
    region_access::NoteRead();
#endif
  }
  static void NoteWrite([[maybe_unused]] int64_t offset) {
#ifdef KX_REGION_ACCESS_HOOK
    region_access::NoteWrite(offset);
#endif
  }

  uint8_t* base_;
  int64_t mapped_;
};

}  // namespace kx
