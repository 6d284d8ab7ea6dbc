#include <windows.h>

// The entry point does no work of its own: static objects are constructed and
// destroyed by the runtime when the library is loaded and unloaded.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
