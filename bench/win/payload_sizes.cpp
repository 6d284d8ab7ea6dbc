/*
 * Names payload sizes for the rows and sizes their post batches.
 */
#include "payload_sizes.h"

namespace kx::bench {

namespace {

constexpr size_t kQueuedBytesPerBatch = 2 << 20;

}  // namespace

std::string SizeText(size_t bytes) {
  if (bytes >= (1 << 20)) {
    return std::to_string(bytes >> 20) + " MiB";
  }
  if (bytes >= (1 << 10)) {
    return std::to_string(bytes >> 10) + " KiB";
  }
  return std::to_string(bytes) + " B";
}

int64_t PostBatch(size_t bytes) {
  // The 1 added avoids a division by zero at 0 bytes and puts one post of 1 MiB in a batch, not
  // two.
  const auto fitting = static_cast<int64_t>(kQueuedBytesPerBatch / (bytes + 1));
  return fitting < 1 ? 1 : (fitting < kSmallPostBatch ? fitting : kSmallPostBatch);
}

}  // namespace kx::bench
