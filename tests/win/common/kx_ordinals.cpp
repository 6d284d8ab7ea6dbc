/*
 * Fills one table of typed function pointers from the DLL's numbered exports on first use and
 * hands out that same table afterwards. Kx() runs BindAll, which takes each address through
 * KxOrdinal; that asks KxModule() for the handle, and the first such call loads the DLL. Handle
 * and table are function-local statics, so C++ initialises each once even when several threads
 * arrive together. Nothing here frees the handle again.
 */
#include "kx_ordinals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_folder.h"

namespace kx::test {

namespace {

// Ends the whole process, not just the running test, so callers need no path for a null module or
// address.
[[noreturn]] void Fail(const char* what, int number) {
  std::fprintf(stderr, "kxagent.dll: %s %d\n", what, number);
  std::fflush(stderr);
  std::exit(EXIT_FAILURE);
}

std::wstring DllBesideThisExecutable() {
  std::wstring path = BesideTestExecutable(L"kxagent.dll");
  if (path.empty()) {
    Fail("cannot find the test executable's path, error", static_cast<int>(GetLastError()));
  }
  return path;
}

HMODULE LoadKxAgent() {
  // With a full path the loader does not search its usual folders for a DLL of the same name.
  const HMODULE module = LoadLibraryW(DllBesideThisExecutable().c_str());
  if (module == nullptr) {
    Fail("cannot be loaded from the test executable's folder, error",
         static_cast<int>(GetLastError()));
  }
  return module;
}

// The type comes from the member but the ordinal is a plain int, so a wrong pair in BindAll still
// compiles and shows only when the pointer is called.
template <typename Function>
void Bind(Function& slot, int ordinal) {
  const FARPROC address = KxOrdinal(ordinal);
  if (address == nullptr) {
    Fail("does not export ordinal", ordinal);
  }
  slot = reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

Ordinals BindAll() {
  // Starts with null members. The size check in the header counts members, not these calls, so a
  // new ordinal needs its own Bind line.
  Ordinals kx{};
  Bind(kx.AgentConnectByProcessId, 1);
  Bind(kx.AgentConnectByString, 2);
  Bind(kx.AgentConnectByQuad, 3);
  Bind(kx.AgentDisconnect, 4);
  Bind(kx.AgentIsConnected, 5);
  Bind(kx.AgentPostToIm, 6);
  Bind(kx.AgentPostToLauncher, 7);
  Bind(kx.AgentSendToIm, 8);
  Bind(kx.AgentSendToLauncher, 9);
  Bind(kx.AgentPopMessage, 10);
  Bind(kx.PacketCreate, 11);
  Bind(kx.PacketDestroy, 12);
  Bind(kx.PacketSetCommand, 13);
  Bind(kx.PacketGetCommand, 14);
  Bind(kx.PacketWriteInt32, 15);
  Bind(kx.PacketWriteInt32_16, 16);
  Bind(kx.PacketWriteInt64, 17);
  Bind(kx.PacketWriteInt64_18, 18);
  Bind(kx.PacketWriteString, 19);
  Bind(kx.PacketWriteWideString, 20);
  Bind(kx.PacketReadInt32, 21);
  Bind(kx.PacketReadInt32_22, 22);
  Bind(kx.PacketReadInt64, 23);
  Bind(kx.PacketReadInt64_24, 24);
  Bind(kx.PacketReadString, 25);
  Bind(kx.PacketReadWideString, 26);
  Bind(kx.SharedValueExists, 27);
  Bind(kx.SharedValueRemove, 28);
  Bind(kx.SharedValueSetInt32, 29);
  Bind(kx.SharedValueSetInt32_30, 30);
  Bind(kx.SharedValueSetInt64, 31);
  Bind(kx.SharedValueSetInt64_32, 32);
  Bind(kx.SharedValueSetString, 33);
  Bind(kx.SharedValueSetWideString, 34);
  Bind(kx.SharedValueGetInt32, 35);
  Bind(kx.SharedValueGetInt32_36, 36);
  Bind(kx.SharedValueGetInt64, 37);
  Bind(kx.SharedValueGetInt64_38, 38);
  Bind(kx.SharedValueGetString, 39);
  Bind(kx.SharedValueGetWideString, 40);
  Bind(kx.LauncherGetExePath, 41);
  Bind(kx.LauncherGetInstallDir, 42);
  Bind(kx.LauncherGetImExePath, 43);
  Bind(kx.LauncherGetBinDir, 44);
  Bind(kx.AgentIsImAlive, 45);
  Bind(kx.AgentIsLauncherAlive, 46);
  Bind(kx.LauncherStart, 47);
  Bind(kx.AgentPumpMessage, 48);
  Bind(kx.AgentGetName, 49);
  return kx;
}

}  // namespace

HMODULE KxModule() {
  static const HMODULE module = LoadKxAgent();
  return module;
}

FARPROC KxOrdinal(int ordinal) {
  return GetProcAddress(KxModule(), MAKEINTRESOURCEA(ordinal));
}

const Ordinals& Kx() {
  static const Ordinals ordinals = BindAll();
  return ordinals;
}

}  // namespace kx::test
