// How the exports reach the agent behind a handle.
#pragma once

#include "kxlink.h"
#include "kxlink/boundary.h"
#include "kxlink/handle_table.h"
#include "kxlink/link_agent.h"

namespace kx {

// The open agent of `handle` into `agent`; the result that refuses the call
// otherwise.
inline KxLinkResult FindAgent(const KxLinkAgent* handle, LinkAgent*& agent) {
  if (handle == nullptr) {
    return KX_LINK_NULL_ARGUMENT;
  }
  agent = Agents().Find(handle);
  return agent == nullptr ? KX_LINK_CLOSED_HANDLE : KX_LINK_OK;
}

// An export on an agent handle: through the boundary, the open agent of
// `handle` handed to `body`, or the result that refuses the call.
template <typename Body>
KxLinkResult WithAgent(CallName call, const KxLinkAgent* handle, Body&& body) noexcept {
  return LinkCall(call, [&] {
    LinkAgent* agent = nullptr;
    const KxLinkResult found = FindAgent(handle, agent);
    return found == KX_LINK_OK ? body(*agent) : found;
  });
}

}  // namespace kx
