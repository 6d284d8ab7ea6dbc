// The one agent of the process behind the Agent and SharedValue exports.
#pragma once

#include "agent/game_agent.h"

namespace kx {

// Constructed on the first call, destroyed (and so disconnected) when the
// library is unloaded or the process ends. Only the Agent and SharedValue
// exports call it.
CIMAgent& GetGlobalAgent();

}  // namespace kx
