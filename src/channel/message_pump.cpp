/*
 * Takes at most one queued message without blocking and passes it to its window's procedure.
 */
#include "channel/message_pump.h"

#include <windows.h>

namespace kx {

bool PumpMessage() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    return false;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

}  // namespace kx
