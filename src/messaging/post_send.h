// Moving packets to another agent: one copy into its queue in the region,
// one window message to its window. Callable on any thread of a process with
// an open connection. The addressee is resolved once, under the one hold of
// the lock that also queues to it, and the trace names what was resolved.
#pragma once

#include <cstdint>

#include "messaging/message_endpoint.h"
#include "packet/packet.h"
#include "region/layout.h"

namespace kx {

// How long a request waits for its addressee's window procedure at most. A
// peer that dispatches its messages answers in far less, however busy; the
// limit is there for a peer that stopped dispatching.
inline constexpr uint32_t kRequestLimitMilliseconds = 20000;

// How a post ended.
enum class PostEnd : int32_t {
  // Queued and announced.
  kQueued,
  // The endpoint is not open.
  kNotConnected,
  // No agent is registered under the name.
  kNotRegistered,
  // The node names no valid record, or one without a window.
  kNoWindow,
  // The region had no room, or the live window refused the message (the
  // node is then taken back).
  kNotQueued,
  // The addressee's window is gone.
  kWindowGone,
  // The region's mutex stayed held past kLockWaitMilliseconds; nothing was
  // queued.
  kRegionBusy,
};

// Queues the packet in the post queue of the agent registered under `name`
// and posts WM_AGENT_POST to its window. The window's existence is asked
// only when the platform refused the message.
[[nodiscard]] PostEnd PostToAgent(MessageEndpoint& endpoint, const char* name,
                                  const Packet& packet);
// The same to the agent of the registry node `addressee`.
[[nodiscard]] PostEnd PostToNode(MessageEndpoint& endpoint, RegionOffset addressee,
                                 const Packet& packet);

// How a request ended.
enum class RequestEnd : int32_t {
  // Answered; the reply was taken.
  kReplied,
  // The endpoint is not open.
  kNotConnected,
  // No agent is registered under the name.
  kNotRegistered,
  // The node names no valid record, or one without a window.
  kNoWindow,
  // The region had no room for the request.
  kNotQueued,
  // The addressee's window is gone.
  kWindowGone,
  // The platform refused the message, its window's thread counting as hung,
  // or the limit passed.
  kUnanswered,
  // Answered without a reply that could be taken.
  kNoReply,
  // The region's mutex stayed held past the limit before the request was
  // queued; nothing was queued.
  kRegionBusy,
  // Answered, but the region's mutex stayed held past the limit when the
  // reply was to be taken; a reply stays in the region.
  kReplyNotTaken,
};

// Queues the request in the direct queue of the agent registered under
// `name` and waits, holding no lock level, until it has answered, at most
// `limitMilliseconds` and not at all for a thread that the platform counts
// as hung; the reply is copied into `reply` only on kReplied. The waits for
// the region's mutex count in the limit (each is also at most
// kLockWaitMilliseconds), so that the request ends within its limit and a
// few milliseconds, whoever holds the mutex. The request
// node is released when it can be told that nobody will take it (the
// message was refused, or the window is gone while the record still names
// it); after a wait that reached the limit it stays, since the addressee may
// still take it. The calling thread holds as many lock levels afterwards as
// before.
[[nodiscard]] RequestEnd RequestToAgent(MessageEndpoint& endpoint, const char* name,
                                        const Packet& request, Packet& reply,
                                        uint32_t limitMilliseconds = kRequestLimitMilliseconds);
// The same to the agent of the registry node `addressee`.
[[nodiscard]] RequestEnd RequestToNode(MessageEndpoint& endpoint, RegionOffset addressee,
                                       const Packet& request, Packet& reply,
                                       uint32_t limitMilliseconds = kRequestLimitMilliseconds);

}  // namespace kx
