// The export path as callers use it: a game process bound to kxagent.dll
// sending to and posting to the IM client.
#pragma once

#include <windows.h>

#include <cstddef>

#include "measured_step.h"

namespace kx::bench {

// Connects this process as a game agent; false when that fails.
bool ConnectGame();
// AgentSendToIm with `bytes` payload bytes and its reply.
MeasuredStep ExportRequest(size_t bytes);
// One AgentPostToIm of `bytes` payload bytes, not waited for.
MeasuredStep ExportPost(size_t bytes);
// `batch` AgentPostToIm calls of `bytes` payload bytes, until drained.
MeasuredStep ExportPosts(size_t bytes, int64_t batch, HANDLE batchEnd);

}  // namespace kx::bench
