// Binds every export of kxagent.dll by ordinal, the way callers bind to it:
// the DLL beside the test executable, loaded with LoadLibraryW, each of the 49
// ordinals looked up with GetProcAddress(module, MAKEINTRESOURCEA(n)).
//
//   const auto& kx = kx::test::Kx();
//   Packet* p = kx.PacketCreate();
//
// A missing DLL or ordinal ends the process with a message naming it.
#pragma once

#include <windows.h>

#include "kxagent.h"

namespace kx::test {

// One typed pointer per ordinal; the second ordinal of a function exported
// twice has its own member, named with the ordinal.
struct Ordinals {
  decltype(&::AgentConnectByProcessId) AgentConnectByProcessId;    // 1
  decltype(&::AgentConnectByString) AgentConnectByString;          // 2
  decltype(&::AgentConnectByQuad) AgentConnectByQuad;              // 3
  decltype(&::AgentDisconnect) AgentDisconnect;                    // 4
  decltype(&::AgentIsConnected) AgentIsConnected;                  // 5
  decltype(&::AgentPostToIm) AgentPostToIm;                        // 6
  decltype(&::AgentPostToLauncher) AgentPostToLauncher;            // 7
  decltype(&::AgentSendToIm) AgentSendToIm;                        // 8
  decltype(&::AgentSendToLauncher) AgentSendToLauncher;            // 9
  decltype(&::AgentPopMessage) AgentPopMessage;                    // 10
  decltype(&::PacketCreate) PacketCreate;                          // 11
  decltype(&::PacketDestroy) PacketDestroy;                        // 12
  decltype(&::PacketSetCommand) PacketSetCommand;                  // 13
  decltype(&::PacketGetCommand) PacketGetCommand;                  // 14
  decltype(&::PacketWriteInt32) PacketWriteInt32;                  // 15
  decltype(&::PacketWriteInt32) PacketWriteInt32_16;               // 16
  decltype(&::PacketWriteInt64) PacketWriteInt64;                  // 17
  decltype(&::PacketWriteInt64) PacketWriteInt64_18;               // 18
  decltype(&::PacketWriteString) PacketWriteString;                // 19
  decltype(&::PacketWriteWideString) PacketWriteWideString;        // 20
  decltype(&::PacketReadInt32) PacketReadInt32;                    // 21
  decltype(&::PacketReadInt32) PacketReadInt32_22;                 // 22
  decltype(&::PacketReadInt64) PacketReadInt64;                    // 23
  decltype(&::PacketReadInt64) PacketReadInt64_24;                 // 24
  decltype(&::PacketReadString) PacketReadString;                  // 25
  decltype(&::PacketReadWideString) PacketReadWideString;          // 26
  decltype(&::SharedValueExists) SharedValueExists;                // 27
  decltype(&::SharedValueRemove) SharedValueRemove;                // 28
  decltype(&::SharedValueSetInt32) SharedValueSetInt32;            // 29
  decltype(&::SharedValueSetInt32) SharedValueSetInt32_30;         // 30
  decltype(&::SharedValueSetInt64) SharedValueSetInt64;            // 31
  decltype(&::SharedValueSetInt64) SharedValueSetInt64_32;         // 32
  decltype(&::SharedValueSetString) SharedValueSetString;          // 33
  decltype(&::SharedValueSetWideString) SharedValueSetWideString;  // 34
  decltype(&::SharedValueGetInt32) SharedValueGetInt32;            // 35
  decltype(&::SharedValueGetInt32) SharedValueGetInt32_36;         // 36
  decltype(&::SharedValueGetInt64) SharedValueGetInt64;            // 37
  decltype(&::SharedValueGetInt64) SharedValueGetInt64_38;         // 38
  decltype(&::SharedValueGetString) SharedValueGetString;          // 39
  decltype(&::SharedValueGetWideString) SharedValueGetWideString;  // 40
  decltype(&::LauncherGetExePath) LauncherGetExePath;              // 41
  decltype(&::LauncherGetInstallDir) LauncherGetInstallDir;        // 42
  decltype(&::LauncherGetImExePath) LauncherGetImExePath;          // 43
  decltype(&::LauncherGetBinDir) LauncherGetBinDir;                // 44
  decltype(&::AgentIsImAlive) AgentIsImAlive;                      // 45
  decltype(&::AgentIsLauncherAlive) AgentIsLauncherAlive;          // 46
  decltype(&::LauncherStart) LauncherStart;                        // 47
  decltype(&::AgentPumpMessage) AgentPumpMessage;                  // 48
  decltype(&::AgentGetName) AgentGetName;                          // 49
};

inline constexpr int kOrdinalCount = 49;
static_assert(sizeof(Ordinals) == kOrdinalCount * sizeof(void (*)()), "one member per ordinal");

// The bound exports; the first call loads the DLL and binds all of them.
const Ordinals& Kx();

// The loaded kxagent.dll (loading it on the first call).
HMODULE KxModule();

// The raw address of one ordinal, or null when the DLL does not export it.
FARPROC KxOrdinal(int ordinal);

}  // namespace kx::test
