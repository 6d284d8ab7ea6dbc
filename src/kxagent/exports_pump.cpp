/*
 * Forwards to PumpMessage; an exception there comes back as false.
 */
#include "kxagent/boundary.h"
#include "win32/message_pump.h"

bool AgentPumpMessage() {
  return kx::Guarded(false, [] { return kx::PumpMessage(); });
}
