// The agent window's procedure without the platform: what it does with a
// message, whoever sent it, and which handler takes which agent message and
// what it returns. The platform's window procedure decides and dispatches
// with these for every message; so does the simulation's fake desktop.
#pragma once

#include <cstdint>
#include <optional>

#include "messaging/message_endpoint.h"

namespace kx {

// The platform's messages whose handling the agent window decides itself;
// any process can send them to it.
inline constexpr uint32_t kWindowClose = 0x0010;
inline constexpr uint32_t kWindowNcCreate = 0x0081;
inline constexpr uint32_t kWindowTimer = 0x0113;
inline constexpr uint32_t kWindowSysTimer = 0x0118;

enum class AgentWindowAction {
  // Attach the endpoint whose window this thread is creating.
  kAttachCreating,
  // Refuse the creation notice (FALSE) without reading its parameter.
  kRefuseCreation,
  // The platform's default processing: no endpoint is attached.
  kDefault,
  // Answer 0 and do nothing.
  kIgnore,
  // Dispatch to the attached endpoint.
  kDispatch,
};

// The window takes its endpoint only from a creation under way on its own
// thread, never from the parameter of a creation notice, which any process
// can send with any pointer; and only the channel's own close ends it, which
// detaches the endpoint first, so a close while one is attached is somebody
// else's and is not obeyed. A destruction notice detaches nothing: a posted
// one destroys nothing, and after a real one no message arrives.
[[nodiscard]] AgentWindowAction DecideAgentWindowAction(uint32_t message, bool creatingOnThisThread,
                                                        bool attached) noexcept;

// Whether a message retrieved from the thread's queue for an agent window
// may be dispatched. The platform's dispatch calls the parameter of a timer
// message as a function instead of the window procedure, and any process can
// post one with the address of any function of a system library (they sit
// at the same address in every process of the session). The agent window
// sets no timer, so its timer messages are taken and dropped.
[[nodiscard]] constexpr bool MayDispatchToAgentWindow(uint32_t message) noexcept {
  return message != kWindowTimer && message != kWindowSysTimer;
}

// The result of an agent message (1044 to 1046) or of a listener message
// (kFirstListenerMessage and higher); nothing for any other message, which
// gets the platform's default processing.
[[nodiscard]] std::optional<int64_t> DispatchAgentMessage(MessageEndpoint& endpoint,
                                                          uint32_t message, uint64_t wParam,
                                                          int64_t lParam) noexcept;

}  // namespace kx
