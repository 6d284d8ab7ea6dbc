// The agent's hidden message-only window: created at registration on the
// thread that opens the channel, it receives the agent messages and hands
// each one to its receiving handler, and passes higher numbers on to the
// listener.
#pragma once

#include <windows.h>

#include <string>

#include "messaging/message_endpoint.h"

namespace kx {

// Registers the window class `className` (an existing one of that name is
// reused), creates the window attached to `endpoint` on the calling thread
// and lets the agent messages through the message filter. Null on failure,
// with the window and the class it made undone.
[[nodiscard]] HWND CreateAgentWindow(MessageEndpoint& endpoint, const std::wstring& className);

// Destroys the window on its own thread, or posts it WM_CLOSE from any other
// thread; detaches its endpoint at once, and unregisters the class when no
// window of it is left.
void DestroyAgentWindow(HWND window, const std::wstring& className);

// Whether `window` is an agent window of any DLL that carries the channel:
// its class name is a region name followed by "::cls".
[[nodiscard]] bool IsAgentWindow(HWND window);

LRESULT CALLBACK AgentWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace kx
