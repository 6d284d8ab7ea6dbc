/*
 * Exercises packets, a connection and the shared store through the kxagent.h calls.
 * RunConsumerChecks resets the shared firstFailure, and later checks still run after a failure but
 * cannot overwrite the number kept.
 */
#include "consumer_checks.h"

#include <kxagent.h>
#include <stddef.h>

#include "check_support.h"

/* Joined from adjacent literals, so KX_CONSUMER_NAME must itself be a string literal; the name
   keeps the keys of different consumers apart. */
#define KX_KEY(name) "consumer." KX_CONSUMER_NAME "." name

/* Values are read back in the order they were written. Check 7 reads once more after the last one
   and expects 0. */
static void CheckPackets(void) {
  Packet* packet = PacketCreate();
  Check(1, packet != NULL);
  if (packet == NULL) {
    return;
  }
  Check(2, PacketGetCommand(packet) == KX_INVALID_COMMAND);
  PacketSetCommand(packet, 300);
  PacketWriteInt32(packet, -7);
  PacketWriteInt64(packet, (int64_t)1 << 40);
  PacketWriteString(packet, "hi");
  Check(3, PacketGetCommand(packet) == 300);
  Check(4, PacketReadInt32(packet) == -7);
  Check(5, PacketReadInt64(packet) == (int64_t)1 << 40);
  Check(6, SameText(PacketReadString(packet), "hi"));
  Check(7, PacketReadInt32(packet) == 0);
  PacketDestroy(packet);
}

static void CheckConnectionAndStore(void) {
  Check(10, AgentConnectByString(KX_CONSUMER_NAME) == 0);
  Check(11, AgentIsConnected());
  Check(12, SameText(AgentGetName(), "kx_vngame_" KX_CONSUMER_NAME "_name_"));
  SharedValueSetInt32(KX_KEY("number"), 42);
  SharedValueSetString(KX_KEY("text"), "shared");
  Check(13, SharedValueGetInt32(KX_KEY("number")) == 42);
  Check(14, SameText(SharedValueGetString(KX_KEY("text")), "shared"));
  /* Removes its keys again, so the store is left without them. */
  Check(15, SharedValueRemove(KX_KEY("number")) && SharedValueRemove(KX_KEY("text")));
  Check(16, !SharedValueExists(KX_KEY("number")));
  AgentDisconnect();
  Check(17, !AgentIsConnected() && SameText(AgentGetName(), ""));
}

int RunConsumerChecks(void) {
  firstFailure = 0;
  Check(20, SameText(KXAGENT_VERSION_STRING, KX_EXPECTED_VERSION));
  CheckPackets();
  CheckConnectionAndStore();
  return firstFailure;
}
