// One call over an agent's region under one level of its lock: the store
// calls and the listings of both DLLs hold the lock this way, from the first
// byte they read to the last they write.
#pragma once

#include <optional>
#include <utility>

#include "lock/recursive_shared_lock.h"
#include "messaging/message_endpoint.h"

namespace kx {

// What `call(region)` returns; nothing, with nothing read or changed, when
// the lock could not be taken within its limit.
template <typename Call>
auto UnderRegionLock(MessageEndpoint& connection, Call&& call)
    -> std::optional<decltype(call(connection.Region()))> {
  LockGuard guard(connection.Lock());
  if (!guard.Held()) {
    return std::nullopt;
  }
  return std::forward<Call>(call)(connection.Region());
}

}  // namespace kx
