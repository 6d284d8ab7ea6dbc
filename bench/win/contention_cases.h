// The calls the contention family times one at a time: a game's request,
// post and store set through the exports, and each of them rebuilt from the
// bare platform calls it needs on the region's own mutex, so that the
// floods fall on both alike.
#pragma once

#include <windows.h>

#include <functional>

namespace kx::bench {

using TimedCall = std::function<void()>;

struct RegionBaseline {
  // The peer's sink window, on the IM client's thread.
  HWND sink = nullptr;
  // The region's named mutex, opened by name.
  HANDLE mutex = nullptr;
};

// AgentSendToIm, AgentPostToIm and SharedValueSetInt32 with 64 B payloads.
TimedCall LibraryRequest();
TimedCall LibraryPost();
TimedCall LibraryStoreSet();

// A request as the library makes it: a pair (queueing the request), a
// SendMessageW whose receiver takes two pairs (taking the request out,
// queueing the reply), a pair (taking the reply out).
TimedCall BareRequest(const RegionBaseline& target);
// A post as the library makes it: PostMessageW under a pair, and a pair in
// the receiver.
TimedCall BarePost(const RegionBaseline& target);
// A store set's platform calls: one mutex wait/release pair.
TimedCall BareStoreSet(const RegionBaseline& target);

}  // namespace kx::bench
