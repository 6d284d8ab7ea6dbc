// The message path through kxlink.dll: an agent of the benchmark's process
// opened on kxlink.dll requests from and posts to the peer's channel agent.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "measured_step.h"

namespace kx::bench {

// Opens this process's kxlink.dll agent on the benchmark's region; false
// when that fails.
bool OpenLinkAgent();
// KxLinkRequest with `bytes` payload bytes and its reply.
MeasuredStep LinkRequest(size_t bytes);
// `batch` KxLinkPost calls of `bytes` payload bytes, until drained.
MeasuredStep LinkPosts(size_t bytes, int64_t batch, HANDLE batchEnd);

}  // namespace kx::bench
