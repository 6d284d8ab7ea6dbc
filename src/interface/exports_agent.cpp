#include "interface/boundary.h"

int32_t AgentConnectByProcessId() { return -1; }
int32_t AgentConnectByString(const char*) { return -1; }
int32_t AgentConnectByQuad(uint32_t, uint32_t, uint32_t, uint32_t) { return -1; }
void AgentDisconnect() {}
bool AgentIsConnected() { return false; }
bool AgentPopMessage(Packet*) { return false; }
const char* AgentGetName() { return ""; }
bool AgentPostToIm(const Packet*) { return false; }
bool AgentPostToLauncher(const Packet*) { return false; }
bool AgentSendToIm(const Packet*, Packet*) { return false; }
bool AgentSendToLauncher(const Packet*, Packet*) { return false; }
bool AgentIsImAlive() { return false; }
bool AgentIsLauncherAlive() { return false; }
