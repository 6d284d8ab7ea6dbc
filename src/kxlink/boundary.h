// Every export of kxlink.dll runs its body through LinkCall: no exception
// crosses the boundary (memory running out is KX_LINK_OUT_OF_MEMORY, a
// region whose mutex another holder kept past the limit KX_LINK_REGION_BUSY,
// any other exception KX_LINK_INTERNAL_ERROR), and with the trace on a failed
// call writes one line with the reason a layer below noted, or else the
// result's own words.
#pragma once

#include <new>

#include "agent/call_boundary.h"
#include "kxlink.h"
#include "kxlink/link_channel.h"

namespace kx {

// Writes the failure line of `call`: the reason a layer below noted, or
// else the result's own words.
void TraceLinkFailure(TraceSink& sink, CallName call, KxLinkResult result) noexcept;

// The results that end a caller's ordinary loop rather than report a fault.
inline bool IsTracedFailure(KxLinkResult result) {
  return result != KX_LINK_OK && result != KX_LINK_BUFFER_TOO_SMALL &&
         result != KX_LINK_END_OF_PACKET;
}

template <typename Body>
KxLinkResult LinkCall(CallName call, Body&& body) noexcept {
  TraceSink* const sink = ActiveTraceSink();
  KxLinkResult result = KX_LINK_INTERNAL_ERROR;
  if (sink != nullptr) [[unlikely]] {
    ClearFailureNote();
  }
  try {
    result = body();
  } catch (const std::bad_alloc&) {
    result = KX_LINK_OUT_OF_MEMORY;
  } catch (const LinkRegionBusy&) {
    result = KX_LINK_REGION_BUSY;
  } catch (...) {
    result = KX_LINK_INTERNAL_ERROR;
  }
  if (sink != nullptr && IsTracedFailure(result)) [[unlikely]] {
    TraceLinkFailure(*sink, call, result);
  }
  return result;
}

}  // namespace kx
