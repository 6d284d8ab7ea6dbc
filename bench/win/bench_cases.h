// The bare platform baselines and the channel layer's own cases.
#pragma once

#include <windows.h>

#include <cstddef>

#include "measured_step.h"
#include "win32/agent_channel.h"

namespace kx::bench {

struct BaselineTarget {
  HWND sink = nullptr;
  HANDLE mutex = nullptr;
  HANDLE batchEnd = nullptr;
};

// The parts of the baselines on their own, for the analysis of a miss: one
// mutex wait/release pair, one bare round trip.
MeasuredStep MutexPair(const BaselineTarget& target);
MeasuredStep BareRoundTrip(const BaselineTarget& target);
// A bare cross-process SendMessageW round trip plus the four mutex
// wait/release pairs a request needs.
MeasuredStep BareRequest(const BaselineTarget& target);
// `batch` bare PostMessageW calls, each with the two mutex pairs a post
// needs; the step ends when the peer has drained them.
MeasuredStep BarePosts(const BaselineTarget& target, int64_t batch);
// As BarePosts with the pairs where a post takes them: one before each
// PostMessageW, one in the receiver before it takes the message.
MeasuredStep BareLockedPosts(const BaselineTarget& target, int64_t batch);
// As BareLockedPosts with each PostMessageW made while the sender holds the
// mutex, as Post does: shows what posting under the lock costs.
MeasuredStep BarePostsUnderLock(const BaselineTarget& target, int64_t batch);
// One WM_COPYDATA SendMessageW of `bytes` bytes, copied out by the peer.
MeasuredStep CopyData(const BaselineTarget& target, size_t bytes);
// The copies a message needs at the least: `bytes` bytes into a buffer and
// out of it into another, both allocated and touched beforehand.
MeasuredStep CopyInAndOut(size_t bytes);
// As CopyInAndOut with the copy out made on a helper thread, as the
// receiver of a message makes it on its own core. The hand-over to the
// thread and back (two events) is part of the step, so that the step of 0
// bytes measures the hand-over alone.
MeasuredStep CopyAcrossThreads(size_t bytes);
// As CopyInAndOut with the buffer in a shared memory section of the
// region's size, as the region is.
MeasuredStep CopyThroughSection(size_t bytes);
// One copy of `bytes` bytes into a newly allocated buffer, as a receiver
// that builds a new packet for every message makes it.
MeasuredStep CopyIntoNewBuffer(size_t bytes);

struct ChannelTarget {
  AgentChannel* channel = nullptr;
  RegionOffset peer = 0;
  HANDLE batchEnd = nullptr;
};

// A request of `bytes` payload bytes with its reply, through Send.
MeasuredStep ChannelRequest(const ChannelTarget& target, size_t bytes);
// `batch` posts of `bytes` payload bytes through Post, until drained.
MeasuredStep ChannelPosts(const ChannelTarget& target, size_t bytes, int64_t batch);

// As a game reaches a peer: the addressee is looked up by name in the
// registry under the same hold of the lock that queues the message.
MeasuredStep RequestByName(AgentChannel& channel, const char* name);
MeasuredStep PostsByName(AgentChannel& channel, const char* name, int64_t batch, HANDLE batchEnd);

}  // namespace kx::bench
