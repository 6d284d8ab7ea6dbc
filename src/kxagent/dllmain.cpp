#include <windows.h>

#include "kxagent/thread_results.h"

// Static objects are constructed and destroyed by the runtime when the
// library is loaded and unloaded; the entry point keeps the per-thread text
// results: each thread's are released when it ends, the rest at unloading.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return kx::AttachThreadResults() ? TRUE : FALSE;
    case DLL_THREAD_DETACH:
      kx::ReleaseThreadResults();
      break;
    case DLL_PROCESS_DETACH:
      kx::DetachThreadResults(reserved != nullptr);
      break;
    default:
      break;
  }
  return TRUE;
}
