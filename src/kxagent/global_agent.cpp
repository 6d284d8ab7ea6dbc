#include "kxagent/global_agent.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "win32/trace_output.h"
#include "win32/win32_connections.h"
#include "win32/win32_critical_section.h"

namespace kx {

namespace {

// The agent is built on first use by a one-time step of its own rather than
// as a function-local static: the C++ runtime linked into this library
// guards such statics with a mutex and a condition variable whose two
// handles it never closes, so every load and unload of the library would
// leave them behind in the host.
enum AgentState : int { kNotBuilt, kBuilding, kBuilt };

// The agent over the Win32 side of its ports; destroyed in reverse order,
// the agent first.
struct GlobalAgent {
  Win32Connections connections;
  Win32CriticalSection inboxLock;
  CIMAgent agent{connections, inboxLock};
};

alignas(GlobalAgent) unsigned char g_agentStorage[sizeof(GlobalAgent)];
std::atomic<int> g_agentState{kNotBuilt};

GlobalAgent& Stored() {
  return *std::launder(reinterpret_cast<GlobalAgent*>(g_agentStorage));
}

CIMAgent& StoredAgent() {
  return Stored().agent;
}

// Registered with the library's own exit list, which runs when the library
// is unloaded or the process ends.
void DestroyAgent() {
  Stored().~GlobalAgent();
}

}  // namespace

CIMAgent& GetGlobalAgent() {
  if (g_agentState.load(std::memory_order_acquire) == kBuilt) {
    return StoredAgent();
  }
  int expected = kNotBuilt;
  if (g_agentState.compare_exchange_strong(expected, kBuilding, std::memory_order_acq_rel)) {
    // The trace is chosen before the agent exists, so that the first call
    // of the process is already traced, and it is closed after the agent's
    // disconnect at unloading has been traced.
    ConfigureTraceOnce();
    new (g_agentStorage) GlobalAgent();
    std::atexit(DestroyAgent);
    g_agentState.store(kBuilt, std::memory_order_release);
  } else {
    // Another thread is building it; that takes microseconds.
    while (g_agentState.load(std::memory_order_acquire) != kBuilt) {
      SwitchToThread();
    }
  }
  return StoredAgent();
}

}  // namespace kx
