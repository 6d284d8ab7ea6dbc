/*
 * Builds the agent on first use and returns that same object afterwards.
 */
#include "interface/global_agent.h"

namespace kx {

CIMAgent& GetGlobalAgent() {
  static CIMAgent agent;
  return agent;
}

}  // namespace kx
