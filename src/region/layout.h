// Byte layout of the shared region: header fields, the initial block image
// and the fixed shapes of nodes, records and queue entries. Every process on
// the desktop reads these bytes, so none of them may change.
#pragma once

#include <cstdint>

namespace kx {

// A signed 32-bit byte offset from the start of the region; 0 means none.
using RegionOffset = int32_t;

inline constexpr int64_t kRegionSize = 0x800000;

// Header.
inline constexpr RegionOffset kRegionSizeField = 0;
inline constexpr RegionOffset kFreeListHeadField = 4;
inline constexpr RegionOffset kAllocLimitField = 8;
inline constexpr RegionOffset kStoreRoot = 12;
inline constexpr RegionOffset kAgentRoot = 36;
inline constexpr RegionOffset kBlockAreaStart = 64;

// Initial block image.
inline constexpr RegionOffset kHeadSentinel = 64;
inline constexpr RegionOffset kLowGuard = 80;
inline constexpr RegionOffset kInitialFreeBlock = 88;
inline constexpr RegionOffset kHighGuard = 0x7FFFE8;
inline constexpr RegionOffset kTailSentinel = 0x7FFFF0;
inline constexpr int32_t kInitialFreeSize = 0x7FFF90;

// Block words, relative to the block offset B.
inline constexpr int32_t kBlockPrevTag = 0;
inline constexpr int32_t kBlockSizeTag = 4;
inline constexpr int32_t kBlockPrevFree = 8;
inline constexpr int32_t kBlockNextFree = 12;
inline constexpr int32_t kBlockPayload = 8;
inline constexpr int32_t kInUseBit = 1;
inline constexpr int32_t kSizeMask = ~7;

// NameNode fields (24-byte payload).
inline constexpr int32_t kNodeLeft = 0;
inline constexpr int32_t kNodeRight = 4;
inline constexpr int32_t kNodeParent = 8;
inline constexpr int32_t kNodeName = 12;
inline constexpr int32_t kNodeValue = 16;
inline constexpr int32_t kNodeValueLength = 20;
inline constexpr int32_t kNameNodeSize = 24;

// AgentRecord fields (56-byte payload).
inline constexpr int32_t kRecordMagic = 0;
inline constexpr int32_t kRecordWindow = 8;
inline constexpr int32_t kRecordPostQueue = 16;
inline constexpr int32_t kRecordDirectQueue = 36;
inline constexpr int32_t kAgentRecordSize = 56;
// The bytes 00 FF 5F 61 67 74 5F FF read as a little-endian 64-bit integer.
inline constexpr uint64_t kAgentMagic = 0xFF5F7467615FFF00ull;

// QueueNode / QueueHead fields.
inline constexpr int32_t kQueueCheck = 0;
inline constexpr int32_t kQueueCheckComplement = 4;
inline constexpr int32_t kQueuePrev = 8;
inline constexpr int32_t kQueueNext = 12;
inline constexpr int32_t kQueueLength = 16;
inline constexpr int32_t kQueueCommand = 20;
inline constexpr int32_t kQueuePayload = 24;
inline constexpr int32_t kQueueHeadSize = 20;

}  // namespace kx
