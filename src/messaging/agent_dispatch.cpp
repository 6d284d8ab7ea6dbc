/*
 * Handles the agent window's messages in two steps: one function picks an action from the message
 * and the window's state, the other runs the handler for a message to be dispatched. An empty
 * result leaves the message to the platform's default processing.
 */
#include "messaging/agent_dispatch.h"

#include "messaging/agent_messages.h"
#include "messaging/receive.h"

namespace kx {

AgentWindowAction DecideAgentWindowAction(uint32_t message, bool creatingOnThisThread,
                                          bool attached) noexcept {
  // Tested before the attached state, so that a creation notice to a window already attached is
  // refused, not dispatched.
  if (message == kWindowNcCreate) {
    return creatingOnThisThread && !attached ? AgentWindowAction::kAttachCreating
                                             : AgentWindowAction::kRefuseCreation;
  }
  if (!attached) {
    return AgentWindowAction::kDefault;
  }
  return message == kWindowClose ? AgentWindowAction::kIgnore : AgentWindowAction::kDispatch;
}

std::optional<int64_t> DispatchAgentMessage(MessageEndpoint& endpoint, uint32_t message,
                                            uint64_t wParam, int64_t lParam) noexcept {
  const auto offsetInWParam = static_cast<RegionOffset>(static_cast<uint32_t>(wParam));
  switch (message) {
    case WM_AGENT_POST:
      ReceivePost(endpoint, lParam);
      return 0;
    case WM_AGENT_SEND:
      return AnswerRequest(endpoint, lParam, offsetInWParam);
    case WM_AGENT_WAKE:
      ReceiveWake(endpoint, offsetInWParam);
      return 0;
    default:
      break;
  }
  if (message < kFirstListenerMessage) {
    return std::nullopt;
  }
  if (CShareAgentListener* listener = endpoint.Listener()) {
    // This function is noexcept, so an exception let out of the listener would end the process.
    try {
      listener->OnWindowMessage(message, wParam, lParam);
    } catch (...) {
    }
  }
  return 0;
}

}  // namespace kx
