#include "kxagent/global_agent.h"

#include "win32/built_once.h"
#include "win32/trace_output.h"
#include "win32/win32_connections.h"
#include "win32/win32_critical_section.h"

namespace kx {

namespace {

// The agent over the Win32 side of its ports; destroyed in reverse order,
// the agent first.
struct GlobalAgent {
  Win32Connections connections;
  Win32CriticalSection inboxLock;
  CIMAgent agent{connections, inboxLock};
};

}  // namespace

CIMAgent& GetGlobalAgent() {
  // The trace is chosen before the agent exists, so that the first call of
  // the process is already traced, and it is closed after the agent's
  // disconnect at unloading has been traced.
  return BuiltOnce<GlobalAgent>::Get([] { ConfigureTraceOnce(); }).agent;
}

}  // namespace kx
