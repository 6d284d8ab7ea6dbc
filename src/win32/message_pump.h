// The calling thread's message loop, one step at a time, as the library runs
// it for its callers.
#pragma once

#include <windows.h>

#include <cstdint>

namespace kx {

// Retrieves and dispatches one message of the calling thread, if any; sent
// messages from other threads are delivered during the retrieval. A timer
// message for an agent window is taken and dropped, never dispatched. False
// when nothing was queued.
bool PumpMessage();

// Dispatches the messages waiting for `window`, after waiting up to
// `waitMilliseconds` for the first one (0: no wait); messages sent to the
// thread's windows are delivered during the wait. Messages of the thread's
// other windows and the thread's own messages stay queued and neither end
// the wait nor shorten it; timer messages for `window` are taken and
// dropped. The number of messages dispatched.
uint32_t PumpWindow(HWND window, uint32_t waitMilliseconds);

}  // namespace kx
