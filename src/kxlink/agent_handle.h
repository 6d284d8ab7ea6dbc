// How the exports reach the agent behind a handle.
#pragma once

#include "kxlink.h"
#include "kxlink/boundary.h"
#include "kxlink/link_agent.h"
#include "kxlink/link_handles.h"

namespace kx {

// An export on an agent handle: through the boundary, the open agent of
// `handle` handed to `body`, or the result that refuses the call.
template <typename Body>
KxLinkResult WithAgent(CallName call, const KxLinkAgent* handle, Body&& body) noexcept {
  return LinkCall(call, [&] {
    LinkAgent* agent = nullptr;
    const KxLinkResult found = FindHandle(Agents(), handle, agent);
    return found == KX_LINK_OK ? body(*agent) : found;
  });
}

}  // namespace kx
