// Copying a message's bytes into the region.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx {

// From this size on a copy into the region bypasses this core's cache.
inline constexpr size_t kStreamingCopyBytes = 64 << 10;

// Copies `length` bytes to `destination` inside the region. The reader of
// a message is another process, normally on another core: a large copy
// through the cache would first take every line from the core that read the
// previous message there and then leave every line for the reader to pull
// out of this core's cache. A large copy therefore writes past the cache.
void CopyIntoRegion(uint8_t* destination, const uint8_t* source, size_t length);

}  // namespace kx
