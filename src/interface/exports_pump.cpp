/*
 * Passes PumpMessage's answer on; an exception also comes back as false.
 */
#include "channel/message_pump.h"
#include "interface/boundary.h"

bool AgentPumpMessage() {
  return kx::Guarded(false, [] { return kx::PumpMessage(); });
}
