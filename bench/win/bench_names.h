// What the benchmark and its peer process agree on: object names, window
// messages and packet commands.
#pragma once

#include <cstdint>
#include <string>

#include "agent/agent_names.h"
#include "win32/object_names.h"

namespace kx::bench {

// The peer's message-only window for the bare baselines.
inline constexpr wchar_t kSinkClass[] = L"kxbench_sink";
// Set by the peer once its window and both channels are ready.
inline constexpr wchar_t kReadyEvent[] = L"kxbench_ready";
// Set by the peer when the last post of a batch has arrived.
inline constexpr wchar_t kBatchEvent[] = L"kxbench_batch";
// The named mutex the baselines wait on, as the region's would be.
inline constexpr wchar_t kBaselineMutex[] = L"kxbench_mutex";

// The desktop's region mutex, which the contention family's bare patterns
// wait on where the library waits for the region lock.
inline std::wstring CenterMutexName() {
  return FormatObjectName(kCenterNameWide.data(), kMutexSuffix);
}

// The channel layer meets on a region of its own.
inline constexpr wchar_t kBenchRegion[] = L"kxbench_region";
inline constexpr char kBenchPeerAgent[] = "kxbench_peer";
inline constexpr char kBenchGameAgent[] = "kxbench_game";

// Sink window messages (WM_USER and above).
inline constexpr uint32_t kSinkRoundTrip = 0x0400;
// A bare post; lParam 1 marks the last one of a batch.
inline constexpr uint32_t kSinkPost = 0x0401;

// A bare post whose receiver takes a mutex pair before counting it, as a
// post's receiver takes the region lock; lParam 1 marks the last one.
inline constexpr uint32_t kSinkLockedPost = 0x0402;

// The bare call patterns of the contention family, whose receiver takes
// the region's own mutex where the library's receiver takes the region
// lock: a request's receiver takes two pairs before it returns, a post's
// one.
inline constexpr uint32_t kSinkRegionRequest = 0x0403;
inline constexpr uint32_t kSinkRegionPost = 0x0404;

// Packet commands.
inline constexpr int32_t kPayloadCommand = 1;
// The last post of a batch.
inline constexpr int32_t kBatchEndCommand = 2;

// The largest payload measured; the sink copies WM_COPYDATA into a buffer
// of this size.
inline constexpr size_t kMaxPayload = 1 << 20;

}  // namespace kx::bench
