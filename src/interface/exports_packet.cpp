/*
 * Answers the packet exports with fixed results: creation returns null, destruction and the
 * writers do nothing, and the readers return zero or the empty text without touching their
 * argument.
 */
#include "interface/boundary.h"

Packet* PacketCreate() { return nullptr; }
void PacketDestroy(Packet*) {}
void PacketSetCommand(Packet*, int32_t) {}
int32_t PacketGetCommand(const Packet*) { return 0; }
void PacketWriteInt32(Packet*, int32_t) {}
void PacketWriteInt64(Packet*, int64_t) {}
void PacketWriteString(Packet*, const char*) {}
void PacketWriteWideString(Packet*, const char*) {}
int32_t PacketReadInt32(Packet*) { return 0; }
int64_t PacketReadInt64(Packet*) { return 0; }
const char* PacketReadString(Packet*) { return ""; }
const char* PacketReadWideString(Packet*) { return ""; }
