#include "win32/message_pump.h"

#include "messaging/agent_dispatch.h"
#include "win32/agent_window.h"

namespace kx {

namespace {

bool Dispatchable(const MSG& message) {
  return MayDispatchToAgentWindow(message.message) || !IsAgentWindow(message.hwnd);
}

// Dispatches what waits for `window`; the number dispatched, in which a
// dropped timer message does not count.
uint32_t DispatchWaiting(HWND window) {
  MSG message;
  uint32_t count = 0;
  while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
    if (MayDispatchToAgentWindow(message.message)) {
      DispatchMessageW(&message);
      ++count;
    }
  }
  return count;
}

}  // namespace

bool PumpMessage() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    return false;
  }
  if (Dispatchable(message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

// The wait asks only for input that arrives after the queue was last looked
// at (GetQueueStatus marks everything waiting as seen), so that a message
// of another window or of the thread, which this pump leaves where it is,
// does not end every wait at once. The queue is looked at once more after
// marking it, so that nothing that arrived in between waits for the next
// arrival.
uint32_t PumpWindow(HWND window, uint32_t waitMilliseconds) {
  const ULONGLONG start = GetTickCount64();
  for (ULONGLONG waited = 0;; waited = GetTickCount64() - start) {
    GetQueueStatus(QS_ALLINPUT);
    const uint32_t count = DispatchWaiting(window);
    if (count != 0 || waited >= waitMilliseconds) {
      return count;
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(waitMilliseconds - waited),
                                QS_ALLINPUT, 0);
  }
}

}  // namespace kx
