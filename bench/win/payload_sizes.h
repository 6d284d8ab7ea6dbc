// The payload sizes as the rows name them, and how many posts of a size go
// in one batch, shared by the families and the bindings' rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kx::bench {

// Posts go in batches that the region holds comfortably while the peer
// drains them.
inline constexpr int64_t kSmallPostBatch = 256;

// "0 B", "4 KiB", "1 MiB".
std::string SizeText(size_t bytes);
// The posts of `bytes` payload bytes in one batch: at most kSmallPostBatch,
// at most 2 MiB queued.
int64_t PostBatch(size_t bytes);

}  // namespace kx::bench
