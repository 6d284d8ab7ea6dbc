/*
 * Plays both ends of a conversation in one process: an IM client on kxlink and a game on kxagent
 * exchange posts, requests and store values. Receive notes each message for the IM in a Seen that
 * RunLinkChecks owns and CheckMessages reads back. Each Check has a fixed number, and the first
 * that fails is kept in firstFailure and returned. Opening and connecting come first, because the
 * message, list and store checks need both ends; the agent list is read after the messages, as it
 * expects the IM's queue to be empty by then.
 */
#include "link_checks.h"

#include <kxagent.h>
#include <kxlink.h>
#include <stddef.h>

#include "check_support.h"

/* Has to equal the name that AgentConnectByString registers for the suffix, as the IM addresses
   the game by it. */
#define KX_GAME "kx_vngame_" KX_CONSUMER_NAME "_name_"
#define KX_KEY(name) "link." KX_CONSUMER_NAME "." name

/* What the IM client's receiver saw last. */
struct Seen {
  int count;
  int32_t kind;
  int32_t command;
  bool fromTheGame;
};

/* Records the message; answers a request with its command plus one. */
static void KXLINK_CALL Receive(void* context, const KxLinkMessage* message) {
  struct Seen* seen = (struct Seen*)context;
  ++seen->count;
  seen->kind = message->kind;
  seen->fromTheGame = SameText(message->senderName, KX_GAME);
  KxLinkPacketGetCommand(message->packet, &seen->command);
  if (message->reply != NULL) {
    KxLinkPacketSetCommand(message->reply, seen->command + 1);
  }
}

/* Runs until AgentPumpMessage returns false, so that posts already waiting are in the inbox before
   the caller pops. */
static void PumpTheGame(void) {
  while (AgentPumpMessage()) {
  }
}

static void CheckMessages(KxLinkAgent* im, struct Seen* seen) {
  KxLinkPacket* packet = NULL;
  KxLinkPacket* reply = NULL;
  Packet* gamePacket = PacketCreate();
  Packet* gameReply = PacketCreate();
  Check(30, KxLinkPacketCreate(&packet) == KX_LINK_OK && KxLinkPacketCreate(&reply) == KX_LINK_OK);

  PacketSetCommand(gamePacket, 41);
  Check(31, AgentPostToIm(gamePacket));
  /* Receive runs inside this pump; check 33 reads what it noted. */
  Check(32, KxLinkPump(im, 100, NULL) == KX_LINK_OK);
  Check(33,
        seen->count == 1 && seen->kind == KX_LINK_POST && seen->command == 41 && seen->fromTheGame);

  KxLinkPacketSetCommand(packet, 42);
  Check(34, KxLinkPost(im, KX_GAME, packet) == KX_LINK_OK);
  PumpTheGame();
  Check(35, AgentPopMessage(gameReply) && PacketGetCommand(gameReply) == 42);

  PacketSetCommand(gamePacket, 43);
  /* Nothing pumps the IM in between: Receive has to run while AgentSendToIm waits, and turns 43
     into 44. */
  Check(36, AgentSendToIm(gamePacket, gameReply) && PacketGetCommand(gameReply) == 44);
  Check(37, seen->kind == KX_LINK_REQUEST && seen->fromTheGame);

  int32_t command = 0;
  KxLinkPacketSetCommand(packet, 45);
  /* The game has no receiver that could answer, so the reply comes back with the invalid command,
     while the request itself waits in the inbox with its 45. */
  Check(38, KxLinkRequest(im, KX_GAME, packet, reply, 5000) == KX_LINK_OK);
  Check(39, KxLinkPacketGetCommand(reply, &command) == KX_LINK_OK &&
                command == KX_LINK_INVALID_COMMAND);
  Check(40, AgentPopMessage(gameReply) && PacketGetCommand(gameReply) == 45);

  KxLinkPacketDestroy(packet);
  KxLinkPacketDestroy(reply);
  PacketDestroy(gamePacket);
  PacketDestroy(gameReply);
}

static void CheckAgentList(KxLinkAgent* im) {
  KxLinkList* list = NULL;
  size_t count = 0;
  uint32_t imProcess = 0;
  uint32_t gameProcess = 0;
  /* Starts at 1 so that check 53 fails when the IM is not found in the list or its queue length is
     not read. */
  size_t imQueued = 1;
  Check(50,
        KxLinkListAgents(im, &list) == KX_LINK_OK && KxLinkListCount(list, &count) == KX_LINK_OK);
  for (size_t i = 0; i < count; ++i) {
    char name[64];
    KxLinkAgentInfo info;
    if (KxLinkListName(list, i, name, sizeof name, NULL) == KX_LINK_OK &&
        KxLinkListAgentInfo(list, i, &info) == KX_LINK_OK && info.alive == 1) {
      if (SameText(name, "kx_im_name_")) {
        imProcess = info.processId;
        KxLinkListQueued(list, i, &imQueued);
      } else if (SameText(name, KX_GAME)) {
        gameProcess = info.processId;
      }
    }
  }
  /* Both ends live in this process, so their ids must agree; the test for 0 rules out that neither
     was found. */
  Check(51, imProcess != 0 && imProcess == gameProcess);
  /* Every post to the IM so far was taken by its pump. */
  Check(53, imQueued == 0);
  Check(52, KxLinkListFree(list) == KX_LINK_OK);
}

static void CheckStore(KxLinkAgent* im) {
  char text[16];
  size_t needed = 0;
  /* Starts at 1, so a call that leaves it untouched fails check 64. */
  int32_t exists = 1;
  Check(60, KxLinkStoreSetInt32(im, KX_KEY("number"), 42) == KX_LINK_OK);
  Check(61, SharedValueGetInt32(KX_KEY("number")) == 42);
  SharedValueSetString(KX_KEY("text"), "from the game");
  /* The needed size includes the terminating null: 13 characters make 14, which fits the 16 of the
     buffer. */
  Check(62, KxLinkStoreGetText(im, KX_KEY("text"), text, sizeof text, &needed) == KX_LINK_OK &&
                SameText(text, "from the game") && needed == sizeof "from the game");
  Check(63, KxLinkStoreRemove(im, KX_KEY("number")) == KX_LINK_OK &&
                KxLinkStoreRemove(im, KX_KEY("text")) == KX_LINK_OK);
  Check(64, KxLinkStoreExists(im, KX_KEY("number"), &exists) == KX_LINK_OK && exists == 0);
}

int RunLinkChecks(void) {
  struct Seen seen = {0, -1, 0, false};
  KxLinkAgent* im = NULL;
  /* The number is static, so a failure from an earlier call would otherwise be returned again. */
  firstFailure = 0;
  Check(20, SameText(KxLinkVersion(), KX_EXPECTED_VERSION));
  Check(21, SameText(KxLinkResultText(KX_LINK_NO_SUCH_AGENT),
                     "no agent is registered under that name"));
  Check(22, KxLinkOpenRole(KX_LINK_ROLE_IM, NULL, NULL, Receive, &seen, &im) == KX_LINK_OK);
  Check(23, AgentConnectByString(KX_CONSUMER_NAME) == 0);
  if (firstFailure != 0) {
    return firstFailure;
  }
  CheckMessages(im, &seen);
  CheckAgentList(im);
  CheckStore(im);
  AgentDisconnect();
  Check(70, KxLinkClose(im) == KX_LINK_OK);
  /* The second close is deliberate: a handle already closed must be refused with its own result
     code. */
  Check(71, KxLinkClose(im) == KX_LINK_CLOSED_HANDLE);
  return firstFailure;
}
