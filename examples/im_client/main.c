/* An example IM client on kxlink.dll, written only against include/kxlink.h
 * and its import library. It opens the IM client's agent, prints every
 * message it receives with its sender, answers requests by their command,
 * and lists the connected games whenever an agent joins or leaves.
 *
 *   example_im_client [--seconds S]   run for S seconds (default 60), or
 *                                     until a post with command 999 arrives
 *
 * Requests it answers:
 *   300  "ask":   reply command 300 with the number 7 and the text "welcome"
 *   400  "games": reply command 400 with the number of games connected and
 *                 each game's agent name as a text
 *   any other:    reply command -1 with the text "unknown command"
 *
 * Exit codes: 0 done, 1 failure, 2 bad arguments, 3 the IM client already
 * runs (the running one was woken). */
#include <kxlink.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define ASK_COMMAND 300
#define GAMES_COMMAND 400
#define QUIT_COMMAND 999

struct Client {
  KxLinkAgent* agent;
  int quit;
};

static int IsGame(const char* name) {
  return strncmp(name, "kx_vngame_", 10) == 0;
}

/* Calls `visit` for every live game of the desktop; the number of them. */
static int ForEachGame(KxLinkAgent* agent, void (*visit)(void*, const char*, uint32_t),
                       void* context) {
  KxLinkList* list = NULL;
  size_t count = 0;
  int games = 0;
  if (KxLinkListAgents(agent, &list) != KX_LINK_OK) {
    return 0;
  }
  KxLinkListCount(list, &count);
  for (size_t i = 0; i < count; ++i) {
    char name[256];
    KxLinkAgentInfo info;
    if (KxLinkListName(list, i, name, sizeof name, NULL) == KX_LINK_OK &&
        KxLinkListAgentInfo(list, i, &info) == KX_LINK_OK && info.alive && IsGame(name)) {
      ++games;
      if (visit != NULL) {
        visit(context, name, info.processId);
      }
    }
  }
  KxLinkListFree(list);
  return games;
}

static void PrintGame(void* context, const char* name, uint32_t processId) {
  (void)context;
  printf("  %s (process %u)\n", name, (unsigned)processId);
}

static void PrintGames(KxLinkAgent* agent, const char* heading) {
  printf("%s:\n", heading);
  if (ForEachGame(agent, PrintGame, NULL) == 0) {
    printf("  none\n");
  }
  fflush(stdout);
}

static void WriteGameName(void* reply, const char* name, uint32_t processId) {
  (void)processId;
  KxLinkPacketWriteText((KxLinkPacket*)reply, name, strlen(name));
}

/* Prints the packet's values as far as they go. */
static void PrintValues(KxLinkPacket* packet) {
  int32_t kind = 0;
  while (KxLinkPacketNextKind(packet, &kind) == KX_LINK_OK) {
    char text[512];
    int32_t small = 0;
    int64_t large = 0;
    if (kind == KX_LINK_KIND_INT32 && KxLinkPacketReadInt32(packet, &small) == KX_LINK_OK) {
      printf(" i32:%d", (int)small);
    } else if (kind == KX_LINK_KIND_INT64 && KxLinkPacketReadInt64(packet, &large) == KX_LINK_OK) {
      printf(" i64:%lld", (long long)large);
    } else if (kind == KX_LINK_KIND_TEXT &&
               KxLinkPacketReadText(packet, text, sizeof text, NULL) == KX_LINK_OK) {
      printf(" str:\"%s\"", text);
    } else if (kind == KX_LINK_KIND_WIDE &&
               KxLinkPacketReadWideUtf8(packet, text, sizeof text, NULL) == KX_LINK_OK) {
      printf(" wstr:\"%s\"", text);
    } else {
      printf(" (a value longer than this example prints)");
      return;
    }
  }
}

static void Answer(struct Client* client, int32_t command, KxLinkPacket* reply) {
  if (command == ASK_COMMAND) {
    KxLinkPacketSetCommand(reply, ASK_COMMAND);
    KxLinkPacketWriteInt32(reply, 7);
    KxLinkPacketWriteText(reply, "welcome", 7);
  } else if (command == GAMES_COMMAND) {
    KxLinkPacketSetCommand(reply, GAMES_COMMAND);
    KxLinkPacketWriteInt32(reply, ForEachGame(client->agent, NULL, NULL));
    ForEachGame(client->agent, WriteGameName, reply);
  } else {
    KxLinkPacketSetCommand(reply, -1);
    KxLinkPacketWriteText(reply, "unknown command", 15);
  }
}

/* Runs on the thread that opened the agent, while it pumps; KXLINK_CALL is
 * the library's calling convention (__stdcall on x86). */
static void KXLINK_CALL Receive(void* context, const KxLinkMessage* message) {
  struct Client* client = (struct Client*)context;
  int32_t command = 0;
  if (message->kind == KX_LINK_WAKE) {
    printf("woken: another start of the IM client tried to open\n");
    fflush(stdout);
    return;
  }
  KxLinkPacketGetCommand(message->packet, &command);
  printf("%s from %s, command %d:", message->kind == KX_LINK_POST ? "post" : "request",
         message->senderName, (int)command);
  PrintValues(message->packet);
  printf("\n");
  if (message->reply != NULL) {
    Answer(client, command, message->reply);
  } else if (command == QUIT_COMMAND) {
    client->quit = 1;
  }
  fflush(stdout);
}

static int ParseSeconds(int argc, char** argv, int* seconds) {
  *seconds = 60;
  if (argc == 3 && strcmp(argv[1], "--seconds") == 0) {
    *seconds = atoi(argv[2]);
    return *seconds > 0;
  }
  return argc == 1;
}

int main(int argc, char** argv) {
  struct Client client = {NULL, 0};
  int seconds = 0;
  uint64_t seen = 0;
  if (!ParseSeconds(argc, argv, &seconds)) {
    fprintf(stderr, "usage: example_im_client [--seconds S]\n");
    return 2;
  }
  const KxLinkResult opened =
      KxLinkOpenRole(KX_LINK_ROLE_IM, NULL, NULL, Receive, &client, &client.agent);
  if (opened != KX_LINK_OK) {
    printf("could not open the IM client: %s\n", KxLinkResultText(opened));
    return opened == KX_LINK_NAME_HELD ? 3 : 1;
  }
  printf("listening as the IM client for up to %d s\n", seconds);
  fflush(stdout);
  KxLinkChangeCount(client.agent, &seen);
  PrintGames(client.agent, "games");
  /* Each pump waits up to 100 ms for a message, so the loop also looks at
   * the desktop's agents ten times a second. */
  for (int rounds = 0; rounds < seconds * 10 && !client.quit; ++rounds) {
    uint64_t count = 0;
    if (KxLinkPump(client.agent, 100, NULL) != KX_LINK_OK) {
      break;
    }
    if (KxLinkChangeCount(client.agent, &count) == KX_LINK_OK && count != seen) {
      seen = count;
      PrintGames(client.agent, "games now");
    }
  }
  KxLinkClose(client.agent);
  printf("closed\n");
  return 0;
}
