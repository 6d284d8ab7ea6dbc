#include "region/shared_store.h"

#include <cstring>

#include "packet/packet.h"
#include "region/allocator.h"
#include "region/block_words.h"
#include "region/name_tree.h"
#include "region/owned_blocks.h"
#include "trace/trace_sink.h"

namespace kx {

namespace {

// Releases an entry's old cell only when the checks show it to be the
// entry's own; a link rewritten to name some other block leaves that block
// to its owner. The release follows its check at once, so it takes the
// block's words as the check read them.
void ReleaseOwnCell(RegionView& region, RegionOffset cell, int64_t length) {
  if (const CheckedBlock own = OwnCell(region, cell, length)) {
    FreeCheckedBlock(region, own);
  } else if (cell != 0) {
    NoteFailure(TraceReason::kBlockNotOwned, cell);
  }
}

}  // namespace

bool StoreExists(const RegionView& region, const char* key) {
  return FindNode(region, kStoreRoot, key) != 0;
}

bool StoreRemove(RegionView& region, const char* key) {
  const RegionOffset node = FindNode(region, kStoreRoot, key);
  if (node == 0) {
    return false;
  }
  // The entry leaves the tree before its cell is released, so that no node
  // ever names a released cell; an entry that cannot be detached stays whole.
  // The cell is checked after the detach released the key and node blocks,
  // on the words its release then finds.
  const RegionOffset cell = region.I32(node + kNodeValue);
  const int32_t length = region.I32(node + kNodeValueLength);
  if (!RemoveNode(region, node)) {
    return false;
  }
  ReleaseOwnCell(region, cell, length);
  return true;
}

namespace {

// A text length below 0 has no encoding, and one beyond the region could
// never be stored; both are refused before anything is allocated.
bool HasStorableLength(const CellValue& value) {
  if (value.tag != ValueTag::kNarrowText && value.tag != ValueTag::kWideText) {
    return true;
  }
  return value.textLength >= 0 && value.textLength <= kMaxRequest / 2;
}

// Whether a write of a cell of `length` bytes under the key leaves `reserve`
// bytes free. Asked first as though the key were new, which in a region
// with room costs one step of the walk; only near the reserve is the key
// looked up and its old cell, which the write gives back, counted.
bool LeavesReserve(const RegionView& region, const char* key, int64_t length, int64_t reserve) {
  const int64_t cell = BlockSizeFor(length);
  const int64_t entry =
      BlockSizeFor(static_cast<int64_t>(std::strlen(key)) + 1) + BlockSizeFor(kNameNodeSize);
  if (HasFreeBytes(region, reserve + cell + entry)) {
    return true;
  }
  const RegionOffset node = FindNode(region, kStoreRoot, key);
  if (node == 0) {
    return false;
  }
  const CheckedBlock old =
      OwnCell(region, region.I32(node + kNodeValue), region.I32(node + kNodeValueLength));
  const int64_t given = old ? old.Size() : 0;
  return cell <= given || HasFreeBytes(region, reserve + cell - given);
}

}  // namespace

bool StoreSet(RegionView& region, const char* key, const CellValue& value, int64_t reserve) {
  if (key == nullptr || !HasStorableLength(value)) {
    return false;
  }
  const auto length = static_cast<int64_t>(EncodedCellSize(value));
  if (reserve > 0 && !LeavesReserve(region, key, length, reserve)) {
    NoteFailure(TraceReason::kStoreReserve, length, reserve);
    return false;
  }
  const RegionOffset cell = AllocateBlock(region, length);
  if (cell == 0) {
    return false;
  }
  EncodeValueCell(value, region.Span(cell, length), static_cast<size_t>(length));
  const RegionOffset node = FindOrInsertNode(region, kStoreRoot, key);
  if (node == 0) {
    FreeBlock(region, cell);
    return false;
  }
  ReleaseOwnCell(region, region.I32(node + kNodeValue), region.I32(node + kNodeValueLength));
  region.SetI32(node + kNodeValue, cell);
  region.SetI32(node + kNodeValueLength, static_cast<int32_t>(length));
  return true;
}

std::optional<StoredValue> StoreLookup(const RegionView& region, const char* key) {
  const RegionOffset node = FindNode(region, kStoreRoot, key);
  if (node == 0) {
    return std::nullopt;
  }
  const int64_t cell = region.I32(node + kNodeValue);
  const int64_t length = region.I32(node + kNodeValueLength);
  // The cell ends at valueLength or at the end of the mapping, whichever
  // comes first.
  if (cell <= 0 || length <= 0 || cell >= region.MappedSize()) {
    return std::nullopt;
  }
  const int64_t end = length < region.MappedSize() - cell ? length : region.MappedSize() - cell;
  DecodedCell decoded;
  if (!DecodeValueCell(region.Span(cell, end), 0, static_cast<size_t>(end), decoded)) {
    return std::nullopt;
  }
  StoredValue out;
  out.tag = decoded.tag;
  out.number = decoded.number;
  if (decoded.tag == ValueTag::kNarrowText) {
    const auto* text = reinterpret_cast<const char*>(decoded.text);
    const void* nul = std::memchr(text, 0, static_cast<size_t>(decoded.textLength));
    // A 0 that memchr found lies inside the text: its distance is not negative.
    out.narrow.assign(text, nul == nullptr
                                ? static_cast<size_t>(decoded.textLength)
                                : static_cast<size_t>(static_cast<const char*>(nul) - text));
  } else if (decoded.tag == ValueTag::kWideText) {
    out.wide = CopyWideUnits(decoded.text, decoded.textLength);
  }
  return out;
}

}  // namespace kx
