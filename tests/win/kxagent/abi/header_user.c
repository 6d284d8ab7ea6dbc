/* A program that includes kxagent.h the way a strict C or C++ build does: it
 * has a Packet type of its own, so it leaves the library's typedef out. The
 * same file is compiled as C11 and as C++20 (see check_public_header.cmake);
 * any warning fails it. */
#define KX_NO_PACKET_TYPEDEF
#include "kxagent.h"

#if KX_INVALID_COMMAND + 4294967296 != 0xDEADBEEF
#error "KX_INVALID_COMMAND is not 0xDEADBEEF as a signed 32-bit number"
#endif

struct Packet {
  int sequence;
  const char* payload;
};

/* Every pointer type takes its function without a conversion. */
uint64_t HeaderUserBindsEveryFunction(void) {
  KxAgentConnectByProcessIdFn connectByProcessId = AgentConnectByProcessId;
  KxAgentConnectByStringFn connectByString = AgentConnectByString;
  KxAgentConnectByQuadFn connectByQuad = AgentConnectByQuad;
  KxAgentDisconnectFn disconnect = AgentDisconnect;
  KxAgentIsConnectedFn isConnected = AgentIsConnected;
  KxAgentPostToImFn postToIm = AgentPostToIm;
  KxAgentPostToLauncherFn postToLauncher = AgentPostToLauncher;
  KxAgentSendToImFn sendToIm = AgentSendToIm;
  KxAgentSendToLauncherFn sendToLauncher = AgentSendToLauncher;
  KxAgentPopMessageFn popMessage = AgentPopMessage;
  KxPacketCreateFn packetCreate = PacketCreate;
  KxPacketDestroyFn packetDestroy = PacketDestroy;
  KxPacketSetCommandFn setCommand = PacketSetCommand;
  KxPacketGetCommandFn getCommand = PacketGetCommand;
  KxPacketWriteInt32Fn writeInt32 = PacketWriteInt32;
  KxPacketWriteInt64Fn writeInt64 = PacketWriteInt64;
  KxPacketWriteStringFn writeString = PacketWriteString;
  KxPacketWriteWideStringFn writeWideString = PacketWriteWideString;
  KxPacketReadInt32Fn readInt32 = PacketReadInt32;
  KxPacketReadInt64Fn readInt64 = PacketReadInt64;
  KxPacketReadStringFn readString = PacketReadString;
  KxPacketReadWideStringFn readWideString = PacketReadWideString;
  KxSharedValueExistsFn exists = SharedValueExists;
  KxSharedValueRemoveFn removeValue = SharedValueRemove;
  KxSharedValueSetInt32Fn setInt32 = SharedValueSetInt32;
  KxSharedValueSetInt64Fn setInt64 = SharedValueSetInt64;
  KxSharedValueSetStringFn setString = SharedValueSetString;
  KxSharedValueSetWideStringFn setWideString = SharedValueSetWideString;
  KxSharedValueGetInt32Fn getInt32 = SharedValueGetInt32;
  KxSharedValueGetInt64Fn getInt64 = SharedValueGetInt64;
  KxSharedValueGetStringFn getString = SharedValueGetString;
  KxSharedValueGetWideStringFn getWideString = SharedValueGetWideString;
  KxLauncherGetExePathFn exePath = LauncherGetExePath;
  KxLauncherGetInstallDirFn installDir = LauncherGetInstallDir;
  KxLauncherGetImExePathFn imExePath = LauncherGetImExePath;
  KxLauncherGetBinDirFn binDir = LauncherGetBinDir;
  KxAgentIsImAliveFn isImAlive = AgentIsImAlive;
  KxAgentIsLauncherAliveFn isLauncherAlive = AgentIsLauncherAlive;
  KxLauncherStartFn launcherStart = LauncherStart;
  KxAgentPumpMessageFn pumpMessage = AgentPumpMessage;
  KxAgentGetNameFn getName = AgentGetName;
  const void* bound[] = {&connectByProcessId, &connectByString, &connectByQuad,
                         &disconnect,         &isConnected,     &postToIm,
                         &postToLauncher,     &sendToIm,        &sendToLauncher,
                         &popMessage,         &packetCreate,    &packetDestroy,
                         &setCommand,         &getCommand,      &writeInt32,
                         &writeInt64,         &writeString,     &writeWideString,
                         &readInt32,          &readInt64,       &readString,
                         &readWideString,     &exists,          &removeValue,
                         &setInt32,           &setInt64,        &setString,
                         &setWideString,      &getInt32,        &getInt64,
                         &getString,          &getWideString,   &exePath,
                         &installDir,         &imExePath,       &binDir,
                         &isImAlive,          &isLauncherAlive, &launcherStart,
                         &pumpMessage,        &getName};
  return sizeof bound / sizeof bound[0];
}

/* The game's own packet and the library's one side by side. */
int HeaderUserForwards(const struct Packet* own) {
  struct KxPacket* packet = PacketCreate();
  int32_t command = KX_INVALID_COMMAND;
  switch (PacketGetCommand(packet)) {
    case KX_INVALID_COMMAND:
      command = own->sequence;
      break;
    default:
      break;
  }
  PacketSetCommand(packet, command);
  PacketWriteString(packet, own->payload);
  const bool posted = AgentPostToIm(packet);
  PacketDestroy(packet);
  return posted ? 1 : 0;
}
