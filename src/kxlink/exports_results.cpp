#include <iterator>

#include "kxagent_version.h"
#include "kxlink/boundary.h"

namespace kx {

namespace {

// Indexed by result code.
constexpr const char* kResultTexts[] = {
    "done",
    "a pointer argument was null",
    "the handle is closed, or was never one",
    "the buffer is too small for the text",
    "the name is too long",
    "the text is not valid UTF-8",
    "an argument is outside its range",
    "the call belongs on the thread that opened the agent",
    "the agent is inside one of its own callbacks",
    "a live agent holds the name; it was woken",
    "the region or the agent window could not be opened",
    "no agent is registered under that name",
    "the agent is registered but its window is gone",
    "no room: the region is full, or the agent's window message queue is",
    "the agent did not answer within the time-out",
    "the agent answered without a reply",
    "the key is not in the store",
    "the value is of another kind",
    "the packet has no further value",
    "a received packet is read-only",
    "the text or packet is too large for the format",
    "out of memory, or too many agents open in this process",
    "an unexpected failure inside the library",
    "another thread or process held the region's mutex past the limit",
};
static_assert(std::size(kResultTexts) == KX_LINK_REGION_BUSY + 1, "one text per result");

}  // namespace

void TraceLinkFailure(TraceSink& sink, CallName call, KxLinkResult result) noexcept {
  const FailureNote note = TakeFailureNote();
  if (note.reason == TraceReason::kNone) {
    TraceCallFailure(sink, call, FailureNote{TraceReason::kStatedResult, result},
                     KxLinkResultText(result));
  } else {
    TraceCallFailure(sink, call, note);
  }
}

}  // namespace kx

const char* KxLinkResultText(KxLinkResult result) {
  if (result < 0 || static_cast<size_t>(result) >= std::size(kx::kResultTexts)) {
    return "unknown result";
  }
  return kx::kResultTexts[result];
}

const char* KxLinkVersion() {
  return KXAGENT_VERSION_STRING;
}
