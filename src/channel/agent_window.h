// The agent's hidden message-only window: created at registration on the
// thread that opens the channel, it receives the agent messages and hands
// each one to its receiving handler, and passes higher numbers on to the
// listener.
#pragma once

#include <windows.h>

#include <cstdint>

#include "messaging/listener.h"
#include "region/connect_result.h"
#include "region/layout.h"

namespace kx {

class AgentChannel;

// Registers the window class (an existing one of the same name is reused),
// creates the window, lets the agent messages through the message filter and
// publishes the handle in the record of `node`. On failure undoes what it
// made, unregisters `node` and returns kFailed; kConnected on success.
ConnectResult CreateAgentWindow(AgentChannel& channel, RegionOffset node,
                                CShareAgentListener* listener);

// Destroys the window on its own thread, or posts it WM_CLOSE from any other
// thread; detaches the channel from it at once.
void DestroyAgentWindow(AgentChannel& channel, HWND window);

LRESULT CALLBACK AgentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kx
