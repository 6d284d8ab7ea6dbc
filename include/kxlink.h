/* kxlink: any program is an agent of the desktop - the IM client, the
 * launcher, a game, an overlay or a test harness. It opens an agent under any
 * agent name, receives posts, requests and wakes through a callback and
 * answers requests, posts and sends requests with a time-out to any agent by
 * name, lists the desktop's agents and uses the shared store. It speaks
 * exactly the wire of kxagent.dll: a game on kxagent.dll and a program on
 * kxlink.dll see each other as any two agents do.
 *
 * Every function is exported by name; link libkxlink.dll.a (MinGW) or
 * kxlink.lib (MSVC), or bind with GetProcAddress(module, "KxLinkOpen").
 * No function lets an exception escape, and none crashes on a null pointer:
 * every function returns a KxLinkResult (KX_LINK_OK, or a failure whose
 * words KxLinkResultText gives), and its outputs only through pointers.
 *
 * Texts: agent names and the region name are UTF-8 (the names the family
 * uses are ASCII); store keys and narrow texts are bytes as given. Texts come
 * back into the caller's buffer: `size` is the buffer's size in bytes (in
 * UTF-16 units for the *Utf16 readers), the text is written with a
 * terminating NUL, and `needed` (which may be null) receives the size the
 * whole text needs, terminator included. A buffer that is too small (a null
 * buffer with size 0 asks for the size) gets KX_LINK_BUFFER_TOO_SMALL,
 * nothing is consumed, and the call can be repeated with a larger buffer.
 *
 * Threads: the library starts none. An agent's window belongs to the thread
 * that opened it (the "opening thread"): callbacks run there, only while that
 * thread dispatches window messages (its own message loop or KxLinkPump), and
 * KxLinkClose and KxLinkPump must be called there. Every other function may
 * be called from any thread, also from inside a callback; KxLinkClose must not
 * run while another thread uses the same handle. One packet and one list are
 * used by one thread at a time.
 *
 * Trace: KXAGENT_TRACE switches on the same trace as for kxagent.dll
 * (docs/debugging.md): opens, closes, messages sent and received, and every
 * failed call with its reason. docs/kxlink.md has a quickstart and the
 * thread rules; docs/wire.md describes the wire itself. */
#ifndef KXLINK_H
#define KXLINK_H

/* kxlink.dll comes for x64 and for x86 (32-bit): a program loads the one of
 * its own architecture, and agents of both architectures meet on one
 * desktop.
 *
 * KXLINK_CALL is the calling convention of every function of this header and
 * of the callback type KxLinkReceiver: __stdcall on x86, as the Win32 API's
 * own (x64 has a single convention, and the macro is empty there). On x86 the
 * names are exported undecorated ("KxLinkOpen", not "KxLinkOpen@20"). A
 * program that declares a function by hand (to bind it with GetProcAddress)
 * or writes a callback declares it KXLINK_CALL (or __stdcall, WINAPI) as
 * well: on x86 a declaration without it is __cdecl, which compiles and binds
 * alike, then leaves the stack unbalanced after every call and crashes the
 * program sooner or later. */
#if defined(_WIN32) && !defined(_WIN64)
#define KXLINK_CALL __stdcall
#else
#define KXLINK_CALL
#endif

/* KXAGENT_VERSION_*: kxlink.dll is versioned with the project; KxLinkVersion
 * gives the version of the loaded DLL. */
#include "kxagent_version.h"

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The build of kxlink.dll itself defines kxlink_EXPORTS; its .def alone
 * exports the functions, so that on x86 each is exported once, under its
 * undecorated name. */
#ifdef kxlink_EXPORTS
#define KXLINK_API
#else
#define KXLINK_API __declspec(dllimport)
#endif

/* ---- Results ------------------------------------------------------------ */

typedef int32_t KxLinkResult;

#define KX_LINK_OK 0
/* A pointer argument that must not be null was null. */
#define KX_LINK_NULL_ARGUMENT 1
/* The agent handle was closed, or never was one; the packet was destroyed. */
#define KX_LINK_CLOSED_HANDLE 2
/* The text does not fit the buffer; `needed` tells the size it needs. */
#define KX_LINK_BUFFER_TOO_SMALL 3
/* An agent name longer than 1024 bytes, or a region name longer than 63
 * UTF-16 units. */
#define KX_LINK_NAME_TOO_LONG 4
/* A name or a text to be stored as UTF-16 is not valid UTF-8. */
#define KX_LINK_INVALID_UTF8 5
/* An argument outside its range: an unknown role, an index past the end of a
 * list, a received packet given to KxLinkPacketDestroy. */
#define KX_LINK_INVALID_ARGUMENT 6
/* KxLinkClose or KxLinkPump on another thread than the opening one. */
#define KX_LINK_WRONG_THREAD 7
/* KxLinkClose from inside a callback of the same agent. */
#define KX_LINK_BUSY 8
/* A live agent holds the name: it was brought to the front and woken. */
#define KX_LINK_NAME_HELD 9
/* The region's mutex, mapping or the agent window could not be made, or the
 * region has no room for the registration. */
#define KX_LINK_OPEN_FAILED 10
/* No agent is registered under the peer's name. */
#define KX_LINK_NO_SUCH_AGENT 11
/* The peer is registered but its window is gone (it ended without closing)
 * or it registered without one. */
#define KX_LINK_PEER_GONE 12
/* No room: the region is full (a packet or a store value was not stored),
 * a store value would have taken the room kept for messages, or the peer's
 * window message queue is full. */
#define KX_LINK_NOT_QUEUED 13
/* The peer did not answer the request within the time-out (or its thread is
 * hung). Should its answer come later, the reply is released when the
 * requesting thread next looks at its messages (a request, KxLinkPump or
 * the program's own loop); it reaches no callback. */
#define KX_LINK_TIMED_OUT 14
/* The peer answered without a reply that could be read. */
#define KX_LINK_NO_REPLY 15
/* The key is not in the store. */
#define KX_LINK_NOT_FOUND 16
/* The value (a packet's next value or a stored value) is of another kind. */
#define KX_LINK_WRONG_KIND 17
/* The packet has no further value. */
#define KX_LINK_END_OF_PACKET 18
/* A received packet is read-only. */
#define KX_LINK_READ_ONLY 19
/* The text or packet is larger than the format can carry (2^31 - 1 bytes). */
#define KX_LINK_TOO_LARGE 20
/* Memory ran out, or the process has 1024 agents open, or 4,194,304
 * packets or lists (262,144 in a 32-bit process). */
#define KX_LINK_OUT_OF_MEMORY 21
/* An unexpected failure inside the library. */
#define KX_LINK_INTERNAL_ERROR 22
/* Another thread or process held the region's mutex past the library's
 * limit (1 s; a healthy holder keeps it for microseconds): it has stopped,
 * in a debugger or on purpose. Nothing was read or changed; the call can be
 * repeated, and works again once the holder lets go or ends. A request gets
 * it also when the mutex could not be taken back after the peer answered;
 * the reply then stays in the region until this agent closes. */
#define KX_LINK_REGION_BUSY 23

/* The result's reason in words ("no agent is registered under that name"),
 * a static text that lives as long as the DLL; "unknown result" for a number
 * that is no result. Any thread. */
KXLINK_API const char* KXLINK_CALL KxLinkResultText(KxLinkResult result);

/* The loaded DLL's version ("1.1.0"), a static text. Any thread. */
KXLINK_API const char* KXLINK_CALL KxLinkVersion(void);

/* ---- Names -------------------------------------------------------------- */

/* The region every agent of a desktop meets in. */
#define KX_LINK_CENTER_NAME "kx_center_name_"

#define KX_LINK_ROLE_IM 0       /* "kx_im_name_" */
#define KX_LINK_ROLE_LAUNCHER 1 /* "kx_vnlauncher_name_" */
#define KX_LINK_ROLE_GAME 2     /* "kx_vngame_<suffix>_name_" */

/* The agent name of a role into `buffer`: the IM client's, the launcher's,
 * or a game's with `suffix` (bytes as given; "" gives "kx_vngame__name_").
 * A game's suffix must not be null: a null one gives KX_LINK_NULL_ARGUMENT,
 * as kxagent.dll's AgentConnectByString refuses it (-1), so that a game's
 * name is always the one its suffix makes in both DLLs. The other roles
 * ignore `suffix`, which may be null for them. Any thread. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkRoleName(int32_t role, const char* suffix, char* buffer,
                                                   size_t size, size_t* needed);

/* ---- Packets ------------------------------------------------------------ */

/* A command id and a sequence of typed values, read back in the order
 * written, encoded exactly as kxagent.dll's packets. */
typedef struct KxLinkPacket KxLinkPacket;

/* The command id of a new or cleared packet: 0xDEADBEEF. */
#define KX_LINK_INVALID_COMMAND (-559038737)

/* The kinds of value. */
#define KX_LINK_KIND_EMPTY 0 /* a value without payload (KxLinkPacketWriteEmpty) */
#define KX_LINK_KIND_TEXT 1  /* narrow text: bytes */
#define KX_LINK_KIND_INT32 2 /* signed 32-bit integer */
#define KX_LINK_KIND_INT64 3 /* signed 64-bit integer */
#define KX_LINK_KIND_WIDE 4  /* wide text: UTF-16 */

/* A new empty packet into `*packet`. Any thread. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketCreate(KxLinkPacket** packet);
/* Frees a packet made by KxLinkPacketCreate; null is KX_LINK_NULL_ARGUMENT.
 * A packet handle is not an address, and no call reads memory through it:
 * the calls that get a destroyed packet, or a callback's packet after the
 * callback returned, report KX_LINK_CLOSED_HANDLE (in a 32-bit process until
 * the handle's slot has been taken 16,383 times since, in a 64-bit one for
 * good). */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketDestroy(KxLinkPacket* packet);
/* Back to the state of a new packet: KX_LINK_INVALID_COMMAND, no values. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketClear(KxLinkPacket* packet);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketSetCommand(KxLinkPacket* packet, int32_t command);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketGetCommand(const KxLinkPacket* packet,
                                                           int32_t* command);

/* Writers append one value. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketWriteInt32(KxLinkPacket* packet, int32_t value);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketWriteInt64(KxLinkPacket* packet, int64_t value);
/* A narrow text of `length` bytes, as given (null with length 0: ""). */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketWriteText(KxLinkPacket* packet, const char* bytes,
                                                          size_t length);
/* A wide text from `length` bytes of UTF-8, stored as UTF-16. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketWriteWideUtf8(KxLinkPacket* packet,
                                                              const char* utf8, size_t length);
/* A wide text of `count` UTF-16 units, as given. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketWriteWideUtf16(KxLinkPacket* packet,
                                                               const uint16_t* units, size_t count);
/* A value without payload, of kind KX_LINK_KIND_EMPTY: a test of how a
 * receiver copes with one (kxagent.dll's writers make none). */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketWriteEmpty(KxLinkPacket* packet);

/* Replaces the command and values of `destination` with those of `source`,
 * byte for byte (a rest that does not decode included), and puts its cursor
 * at the first value: keeps a received packet beyond its callback, answers a
 * request with itself, or passes a packet on. `source` may be a received
 * packet; `destination` is KX_LINK_READ_ONLY when it is one. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketCopy(KxLinkPacket* destination,
                                                     const KxLinkPacket* source);

/* Readers take the next value when it is of their kind (KX_LINK_WRONG_KIND
 * and KX_LINK_END_OF_PACKET leave the cursor where it is). */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketReadInt32(KxLinkPacket* packet, int32_t* value);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketReadInt64(KxLinkPacket* packet, int64_t* value);
/* A narrow text's bytes (all of them, a NUL among them included). */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketReadText(KxLinkPacket* packet, char* buffer,
                                                         size_t size, size_t* needed);
/* A wide text as UTF-8; an unpaired surrogate becomes U+FFFD. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketReadWideUtf8(KxLinkPacket* packet, char* buffer,
                                                             size_t size, size_t* needed);
/* A wide text as UTF-16 units; `size` and `needed` count units. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketReadWideUtf16(KxLinkPacket* packet,
                                                              uint16_t* buffer, size_t size,
                                                              size_t* needed);
/* The kind of the next value (a KX_LINK_KIND_*), without taking it;
 * KX_LINK_END_OF_PACKET after the last. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketNextKind(const KxLinkPacket* packet, int32_t* kind);
/* Reading starts again at the first value. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketRewind(KxLinkPacket* packet);
/* Takes the next value whatever its kind, KX_LINK_KIND_EMPTY included;
 * KX_LINK_END_OF_PACKET after the last. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketSkip(KxLinkPacket* packet);
/* The cursor's offset into the packet's encoded values and their whole size,
 * in bytes (docs/wire.md gives the encoding). Once reading meets
 * KX_LINK_END_OF_PACKET, an offset short of the size means that the rest does
 * not decode: a damaged or truncated packet, as a faulty or hostile sender
 * can put in the region. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPacketPosition(const KxLinkPacket* packet, size_t* offset,
                                                         size_t* size);

/* ---- Agents ------------------------------------------------------------- */

typedef struct KxLinkAgent KxLinkAgent;

#define KX_LINK_POST 0    /* one-way: `reply` is null */
#define KX_LINK_REQUEST 1 /* fill `reply`; it goes back as the callback leaves it */
#define KX_LINK_WAKE 2    /* another start tried to open this agent's name */

/* What a callback receives. Everything it points to lives only during the
 * callback: `packet` is a read-only view of the message as it came out of
 * the region (not a copy), `reply` a packet that starts empty. */
typedef struct KxLinkMessage {
  int32_t kind;
  /* The sender's registry node, its identity in the region; 0 for a wake. */
  int32_t senderNode;
  /* The sender's agent name, NUL-terminated; "" for a wake or a sender that
   * left before its message was read. */
  const char* senderName;
  size_t senderNameLength;
  /* A wake's packet has command 0 and one wide text (""). */
  KxLinkPacket* packet;
  /* Only for a request; null otherwise. */
  KxLinkPacket* reply;
} KxLinkMessage;

/* Called on the opening thread with the `context` given to KxLinkOpen; a
 * callback is declared KXLINK_CALL (see the top of this header). It
 * may call any function of this library except KxLinkClose of its own agent,
 * including a request to the agent that sent it. */
typedef void(KXLINK_CALL* KxLinkReceiver)(void* context, const KxLinkMessage* message);

/* Opens an agent under `agentName` (UTF-8, at most 1024 bytes) in the region
 * `regionName` (null: KX_LINK_CENTER_NAME), with its window on the calling
 * thread; `receiver` may be null (the agent then receives nothing, and
 * requests to it get an empty reply). KX_LINK_NAME_HELD when a live agent
 * holds the name: that agent is brought to the front and gets a
 * KX_LINK_WAKE. The handle goes into `*agent` on KX_LINK_OK only. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkOpen(const char* agentName, const char* regionName,
                                               KxLinkReceiver receiver, void* context,
                                               KxLinkAgent** agent);
/* As KxLinkOpen under the name of a role (KxLinkRoleName): a game's null
 * suffix gives KX_LINK_NULL_ARGUMENT and opens nothing. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkOpenRole(int32_t role, const char* suffix,
                                                   const char* regionName, KxLinkReceiver receiver,
                                                   void* context, KxLinkAgent** agent);
/* Unregisters the name (messages still queued for it are dropped), destroys
 * the window and frees the handle; later calls with it get
 * KX_LINK_CLOSED_HANDLE. Opening thread only, never from its own callback. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkClose(KxLinkAgent* agent);
/* The agent's own name. Any thread. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkName(KxLinkAgent* agent, char* buffer, size_t size,
                                               size_t* needed);

/* Dispatches the window messages waiting for this agent's window, after
 * waiting up to `waitMilliseconds` for the first one (0: no wait); requests
 * are answered during the wait. Messages of the thread's other windows and
 * the thread's own messages stay queued for the program's own loop, and
 * neither end the wait early nor shorten it: a loop of KxLinkPump calls
 * sleeps while nothing arrives for the agent. Timer messages (WM_TIMER,
 * WM_SYSTIMER 0x118) for the agent window are taken and dropped without a
 * call: the agent window sets no timer, and the platform's dispatch would
 * call their lParam as a function. A program that dispatches the agent
 * window's messages in its own loop must drop them the same way (it
 * dispatches no WM_TIMER or WM_SYSTIMER with a non-null lParam that it did
 * not set itself). `dispatched` (may be null) receives the number of
 * messages dispatched. Opening thread only. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPump(KxLinkAgent* agent, uint32_t waitMilliseconds,
                                               uint32_t* dispatched);

/* Posts the packet to the agent `peer` and returns without waiting. Any
 * thread. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkPost(KxLinkAgent* agent, const char* peer,
                                               const KxLinkPacket* packet);
/* Sends the request to `peer` and waits up to `timeoutMilliseconds` for its
 * reply, which replaces the command and values of `reply` (on KX_LINK_OK
 * only; its cursor goes back to the first value). While waiting, the
 * calling thread answers requests to its own agents. Any thread. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkRequest(KxLinkAgent* agent, const char* peer,
                                                  const KxLinkPacket* request, KxLinkPacket* reply,
                                                  uint32_t timeoutMilliseconds);

/* ---- The desktop's agents and other lists ------------------------------- */

/* A list taken at one moment: the desktop's agents, or store keys. */
typedef struct KxLinkList KxLinkList;

typedef struct KxLinkAgentInfo {
  /* 1 when the agent's window exists, 0 for an agent that ended without
   * closing (its name stays registered until it is opened again). */
  int32_t alive;
  /* The process that owns the window; 0 when it is gone. */
  uint32_t processId;
  int32_t node;
} KxLinkAgentInfo;

/* The agents registered in the agent's region, in name order. Any thread.
 * The system is asked about each distinct window once per call; a registry
 * that another process has crafted (names leading to one record, again and
 * again) gives a list that ends once the call has taken as many steps as two
 * walks over the region, which an honest registry never reaches. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkListAgents(KxLinkAgent* agent, KxLinkList** list);
/* A number that grows by one at each call that finds the region's agents
 * (their names, windows, liveness) otherwise than the call before: poll it to
 * learn that one joined or left, then list them. The first call gives 0.
 * Any thread. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkChangeCount(KxLinkAgent* agent, uint64_t* count);

KXLINK_API KxLinkResult KXLINK_CALL KxLinkListCount(const KxLinkList* list, size_t* count);
/* Entry `index`'s name: an agent name, or a store key. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkListName(const KxLinkList* list, size_t index,
                                                   char* buffer, size_t size, size_t* needed);
/* Entry `index` of an agent list. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkListAgentInfo(const KxLinkList* list, size_t index,
                                                        KxLinkAgentInfo* info);
/* The full path of the executable of entry `index`'s process (UTF-8; "" when
 * it is gone or cannot be asked). */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkListExecutable(const KxLinkList* list, size_t index,
                                                         char* buffer, size_t size, size_t* needed);
/* The number of posts waiting in the queue of entry `index`'s agent, counted
 * when the list was taken: posted to it and not yet taken by its pump (0 in
 * a list of store keys). A poster may poll it to learn that its post was
 * taken. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkListQueued(const KxLinkList* list, size_t index,
                                                     size_t* count);
/* Frees a list; the calls that still get it report KX_LINK_CLOSED_HANDLE, as
 * for a destroyed packet. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkListFree(KxLinkList* list);

/* ---- The shared store --------------------------------------------------- */
/* Typed values under keys (NUL-terminated bytes) in the region, shared with
 * every agent, kxagent.dll's SharedValue functions included. Any thread;
 * each call holds the region's lock for a moment. */

/* The setters: KX_LINK_NOT_QUEUED, with the previous value kept, when the
 * region cannot hold the value, or when the set would leave less than 1 MiB
 * of the region free, the room kept for messages (unless it takes no more
 * room than the value it replaces gives back). Posts, requests, replies and
 * wakes may use that room, so a store filled by programs that have ended
 * still carries them. */

KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreSetInt32(KxLinkAgent* agent, const char* key,
                                                        int32_t value);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreSetInt64(KxLinkAgent* agent, const char* key,
                                                        int64_t value);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreSetText(KxLinkAgent* agent, const char* key,
                                                       const char* bytes, size_t length);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreSetWideUtf8(KxLinkAgent* agent, const char* key,
                                                           const char* utf8, size_t length);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreSetWideUtf16(KxLinkAgent* agent, const char* key,
                                                            const uint16_t* units, size_t count);
/* The getters: KX_LINK_NOT_FOUND for an absent key, KX_LINK_WRONG_KIND for
 * a value of another kind. A stored text ends at its first NUL. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreGetInt32(KxLinkAgent* agent, const char* key,
                                                        int32_t* value);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreGetInt64(KxLinkAgent* agent, const char* key,
                                                        int64_t* value);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreGetText(KxLinkAgent* agent, const char* key,
                                                       char* buffer, size_t size, size_t* needed);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreGetWideUtf8(KxLinkAgent* agent, const char* key,
                                                           char* buffer, size_t size,
                                                           size_t* needed);
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreGetWideUtf16(KxLinkAgent* agent, const char* key,
                                                            uint16_t* buffer, size_t size,
                                                            size_t* needed);
/* The kind of the key's value (a KX_LINK_KIND_*); KX_LINK_NOT_FOUND when
 * the key is absent. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreKind(KxLinkAgent* agent, const char* key,
                                                    int32_t* kind);
/* `*exists` 1 when the key is in the store, else 0. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreExists(KxLinkAgent* agent, const char* key,
                                                      int32_t* exists);
/* KX_LINK_NOT_FOUND when the key was absent. */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreRemove(KxLinkAgent* agent, const char* key);
/* The keys beginning with `prefix` (null or "": all), in the store's order
 * (bytes compared as signed numbers). */
KXLINK_API KxLinkResult KXLINK_CALL KxLinkStoreListKeys(KxLinkAgent* agent, const char* prefix,
                                                        KxLinkList** list);

#ifdef __cplusplus
}
#endif

#endif
