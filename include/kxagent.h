/* kxagent: agents of one desktop find one another by name and exchange typed
 * packets through one shared-memory region; the library also offers a typed
 * key-value store in that region, launcher path discovery and launcher start.
 *
 * Every function is exported by ordinal only (the ordinal stands in each
 * comment); link the import library (libkxagent.dll.a or kxagent.lib) to call
 * them by these names, or bind with GetProcAddress(module, MAKEINTRESOURCEA(n)).
 * No function lets an exception escape. Booleans are one byte (0 or 1). Text
 * results point to library-owned NUL-terminated strings: each text-returning
 * function owns its own string in each thread, which only that thread's next
 * call of the same function replaces.
 *
 * Threads: the library starts none. The agent window belongs to the thread
 * that connected; packets arrive only while that thread dispatches window
 * messages (its own message loop or AgentPumpMessage). Connecting and
 * disconnecting must not run concurrently with any other Agent or SharedValue
 * call. Every other function may be called from several threads at once:
 * - PacketReadWideString, SharedValueGetString, SharedValueGetWideString,
 *   LauncherGetExePath, LauncherGetInstallDir, LauncherGetImExePath,
 *   LauncherGetBinDir and AgentGetName return the calling thread's own
 *   string: another thread's call never changes it. It lives until the
 *   thread's next call of the same function, the end of the thread, or the
 *   unloading of the library, whichever comes first.
 * - PacketReadString points into the packet (or to a constant ""), so it
 *   changes only with that packet.
 * - One packet must not be used by two threads at once.
 *
 * The region's mutex: every Agent and SharedValue call that reads or writes
 * the shared region waits for its mutex at most 1 second (a healthy holder
 * keeps it for microseconds). While another process keeps it longer (it has
 * stopped, in a debugger or on purpose), each such call gives its failure
 * result after that second (false, 0 or ""; a store write keeps the old
 * value; a disconnect leaves the name to be taken over), changes nothing,
 * and the trace says why; everything works again once the holder lets go or
 * ends. Connecting waits up to 10 seconds.
 *
 * Texts: narrow texts and keys are bytes, passed as given. Wide texts (UTF-16
 * in the region) and the launcher paths meet the caller in the process's
 * ANSI code page (ordinals 20, 26, 34 and 40 to 44). Converting to it, a
 * character the code page lacks becomes a space, and a text of n UTF-16
 * units that needs more than 2n + 1 bytes comes back as "" (with UTF-8 as
 * the ANSI code page: a text mostly of characters from U+0800 up).
 * docs/calling.md has the table per function.
 *
 * Trace: the environment variable KXAGENT_TRACE, read once on the first
 * Agent or SharedValue call, switches on a trace of connects, failed calls
 * with their reason, and the packets sent and received (never their bytes):
 * "debug" writes to OutputDebugStringW (a debugger shows it; under Wine,
 * WINEDEBUG=warn+seh puts it on stderr), any other non-empty value names a
 * file that lines are appended to (shared by every process tracing into it);
 * a file that cannot be opened is said once through OutputDebugStringW, and
 * nothing is traced. Unset or empty, nothing is traced. docs/debugging.md
 * tells the lines and how to see the debug output. */
#ifndef KXAGENT_H
#define KXAGENT_H

/* kxagent.dll comes for x64 and for x86 (32-bit): a program loads the one of
 * its own architecture. Both speak one wire, so an x86 and an x64 agent of
 * one desktop exchange packets and share the store.
 *
 * KXAGENT_CALL is the calling convention of every function of this header
 * and of every pointer type of "Binding at run time" below: __stdcall on
 * x86, as the Win32 API's own (x64 has a single convention, and the macro is
 * empty there). A program that declares one of these functions or pointer
 * types by hand, instead of taking this header's, declares it KXAGENT_CALL
 * (or __stdcall, WINAPI) as well: on x86 a declaration without it is
 * __cdecl, which compiles and binds alike, then leaves the stack unbalanced
 * after every call and crashes the program sooner or later. */
#if defined(_WIN32) && !defined(_WIN64)
#define KXAGENT_CALL __stdcall
#else
#define KXAGENT_CALL
#endif

/* KXAGENT_VERSION_MAJOR, _MINOR, _PATCH and _STRING ("1.1.0"): the version of
 * this header; a loaded DLL states its own in its version resource. */
#include "kxagent_version.h"

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifndef KXAGENT_API
#define KXAGENT_API __declspec(dllimport)
#endif

/* A packet: a 32-bit command id and a sequence of typed values, read back in
 * the order written. Opaque; made by PacketCreate, freed by PacketDestroy.
 * The functions take `struct KxPacket*`; the typedef Packet names it too. A
 * program with a Packet type of its own defines KX_NO_PACKET_TYPEDEF before
 * including this header and uses struct KxPacket. */
struct KxPacket;
#ifndef KX_NO_PACKET_TYPEDEF
typedef struct KxPacket Packet;
#endif

/* The command id of a new or emptied packet: 0xDEADBEEF as a signed 32-bit
 * number (written without a cast so that C++ builds with -Wold-style-cast
 * accept it, and usable in #if and case labels). */
#define KX_INVALID_COMMAND (-559038737)

/* What a game sees of other agents:
 * - A post lands in the inbox (AgentPopMessage).
 * - A request lands in the inbox as well and is answered at once, as the
 *   connected thread dispatches it, with an empty reply (command
 *   KX_INVALID_COMMAND, no values): a game does not answer requests itself.
 * - A wake (another start of this game tried to connect under its name) is
 *   the window message KX_WM_AGENT_WAKE posted to the agent window. On a
 *   wake a game brings its own main window to the front (SetForegroundWindow
 *   on it): the agent window is message-only and shows nothing, and the
 *   second start has already let this process take the foreground
 *   (AllowSetForegroundWindow). A wake puts nothing in the inbox and calls
 *   nothing in the game: a game that runs its own message loop sees it in
 *   the MSG it retrieved, before it dispatches it. Dispatch it all the same,
 *   which removes the wake from the shared region. AgentPumpMessage
 *   dispatches it without reporting it, so a game that only calls
 *   AgentPumpMessage never learns of a wake; such a game takes the wakes out
 *   first with a filtered peek, then pumps as before:
 *     MSG msg;
 *     while (PeekMessageW(&msg, NULL, KX_WM_AGENT_WAKE, KX_WM_AGENT_WAKE,
 *                         PM_REMOVE)) {
 *       SetForegroundWindow(mainWindow);   (the game's own window)
 *       DispatchMessageW(&msg);
 *     }
 *     while (AgentPumpMessage()) {}  */
#define KX_WM_AGENT_WAKE 1046

/* ---- Agent connection and inbox ---------------------------------------- */

/* Ordinal 1. Connects this process as the game agent "kx_vngame_<pid>_name_"
 * with the process id in decimal. Returns 0 when connected, 1 when a live
 * agent holds the name (that agent's process is allowed to take the
 * foreground and is then woken, see KX_WM_AGENT_WAKE; this process stays
 * unconnected), -1 on failure. Connecting again under the name
 * already connected returns 0 and keeps the inbox; another name first drops
 * the current connection and its inbox. */
KXAGENT_API int32_t KXAGENT_CALL AgentConnectByProcessId(void);

/* Ordinal 2. As ordinal 1 with the caller's text as the suffix, byte for byte
 * ("" gives "kx_vngame__name_"). A null suffix returns -1 and changes nothing;
 * kxlink.dll refuses a game's null suffix in the same way
 * (KX_LINK_NULL_ARGUMENT), so a null suffix names no game in either DLL. */
KXAGENT_API int32_t KXAGENT_CALL AgentConnectByString(const char* suffix);

/* Ordinal 3. As ordinal 1 with the suffix "a_b_c_d" in decimal. */
KXAGENT_API int32_t KXAGENT_CALL AgentConnectByQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

/* Ordinal 4. Closes the connection (the name is unregistered, messages still
 * queued for it are dropped) and empties the inbox. Does nothing when not
 * connected. */
KXAGENT_API void KXAGENT_CALL AgentDisconnect(void);

/* Ordinal 5. True when connected, the agent's own window still exists and
 * the agent's registration still names that window (so that peers reach this
 * agent). Window messages from other processes cannot close the window. */
KXAGENT_API bool KXAGENT_CALL AgentIsConnected(void);

/* Ordinal 10. Moves the oldest received packet (posted or requested to this
 * agent) into `destination`, replacing its command, values and read cursor,
 * and returns true. With an empty inbox returns false and resets
 * `destination` to a new packet's state. A null destination returns false
 * and leaves the inbox as it is. */
KXAGENT_API bool KXAGENT_CALL AgentPopMessage(struct KxPacket* destination);

/* Ordinal 49. The full agent name while connected, else "". Valid until the
 * calling thread's next call of AgentGetName. */
KXAGENT_API const char* KXAGENT_CALL AgentGetName(void);

/* ---- Peer operations ---------------------------------------------------- */

/* Ordinals 6 and 7. One-way post of the packet to the IM client
 * ("kx_im_name_") or the launcher ("kx_vnlauncher_name_"). True when the
 * packet was queued and the peer's window notified; false when not
 * connected, the peer is not registered or has no window, the region is full,
 * or the packet is null.
 * True does not mean that the peer has taken the post: it does so when its
 * thread next dispatches window messages, and it names the sender from this
 * agent's registration at that moment. A game that posts and disconnects at
 * once (or ends) may be gone by then, and the peer sees the post from an
 * unknown sender; nothing tells a game that its post was taken. A game whose
 * posts must be attributed either stays connected for a while after its
 * last post (as a game that keeps running its frame loop does), writes its
 * own name (AgentGetName) into the packet, or sends the packet as a request
 * (ordinals 8 and 9), which returns true only once the peer has taken it
 * under this agent's name. */
KXAGENT_API bool KXAGENT_CALL AgentPostToIm(const struct KxPacket* packet);
KXAGENT_API bool KXAGENT_CALL AgentPostToLauncher(const struct KxPacket* packet);

/* How long ordinals 8 and 9 wait for the peer's answer at most. */
#define KX_REQUEST_LIMIT_MILLISECONDS 20000

/* Ordinals 8 and 9. Sends the request to the IM client or the launcher and
 * waits until the peer's window thread has answered, at most
 * KX_REQUEST_LIMIT_MILLISECONDS; while it waits, the calling thread still
 * handles requests sent to it. A peer whose thread has not retrieved window
 * messages for about 5 seconds counts as hung, and the call returns false
 * at once. True when the reply's command and values were read into `reply`
 * (its read cursor stays where it was); on false `reply` is unchanged. A
 * false that came from the limit leaves the request in the region until the
 * peer takes it, unregisters or has its name taken over; the peer's late
 * reply is released when this thread next retrieves messages
 * (AgentPumpMessage or the game's own loop) and never reaches the inbox.
 * Null packets return false. */
KXAGENT_API bool KXAGENT_CALL AgentSendToIm(const struct KxPacket* request, struct KxPacket* reply);
KXAGENT_API bool KXAGENT_CALL AgentSendToLauncher(const struct KxPacket* request,
                                                  struct KxPacket* reply);

/* Ordinals 45 and 46. True when the IM client or the launcher is registered
 * and its window exists. False when not connected. */
KXAGENT_API bool KXAGENT_CALL AgentIsImAlive(void);
KXAGENT_API bool KXAGENT_CALL AgentIsLauncherAlive(void);

/* ---- Packets (never touch the agent) ------------------------------------ */
/* Every packet function accepts a null packet: it then does nothing and
 * returns 0, or the empty text. */

/* Ordinal 11. A new packet: command KX_INVALID_COMMAND, no values, cursor at
 * the start. Null when memory is exhausted. */
KXAGENT_API struct KxPacket* KXAGENT_CALL PacketCreate(void);
/* Ordinal 12. Frees the packet. */
KXAGENT_API void KXAGENT_CALL PacketDestroy(struct KxPacket* packet);
/* Ordinal 13. Sets the command id. */
KXAGENT_API void KXAGENT_CALL PacketSetCommand(struct KxPacket* packet, int32_t command);
/* Ordinal 14. The command id. */
KXAGENT_API int32_t KXAGENT_CALL PacketGetCommand(const struct KxPacket* packet);
/* Ordinals 15 and 16. Appends a 32-bit value. Out of memory leaves the
 * packet as it was (this holds for every writer). */
KXAGENT_API void KXAGENT_CALL PacketWriteInt32(struct KxPacket* packet, int32_t value);
/* Ordinals 17 and 18. Appends a 64-bit value. */
KXAGENT_API void KXAGENT_CALL PacketWriteInt64(struct KxPacket* packet, int64_t value);
/* Ordinal 19. Appends a narrow text byte for byte; null is the empty text. */
KXAGENT_API void KXAGENT_CALL PacketWriteString(struct KxPacket* packet, const char* text);
/* Ordinal 20. Appends a text in the ANSI code page as UTF-16; null is the
 * empty text. */
KXAGENT_API void KXAGENT_CALL PacketWriteWideString(struct KxPacket* packet, const char* text);
/* Ordinals 21 and 22. The next value if it is a 32-bit value (the cursor
 * moves past it), else 0 with the cursor unchanged. */
KXAGENT_API int32_t KXAGENT_CALL PacketReadInt32(struct KxPacket* packet);
/* Ordinals 23 and 24. The next value if it is a 64-bit value, else 0 with the
 * cursor unchanged. */
KXAGENT_API int64_t KXAGENT_CALL PacketReadInt64(struct KxPacket* packet);
/* Ordinal 25. Consumes the next complete value of any kind and returns its
 * text when it is a narrow text, else "". Nothing is consumed at the end or
 * at a damaged value. The pointer points into the packet and stays valid
 * until the packet's values change. */
KXAGENT_API const char* KXAGENT_CALL PacketReadString(struct KxPacket* packet);
/* Ordinal 26. As ordinal 25 for a wide text, converted to the ANSI code page
 * (characters it lacks become spaces). Valid until the calling thread's next
 * call of PacketReadWideString. */
KXAGENT_API const char* KXAGENT_CALL PacketReadWideString(struct KxPacket* packet);

/* ---- Shared values ------------------------------------------------------ */
/* Typed values under keys in the shared region, visible to every connected
 * process. A key holds one value of one kind; getters of another kind return
 * 0 or "" (there is no conversion). Without a connection, or with a null key,
 * nothing touches the region: setters do nothing, getters return 0, "" or
 * false. Setters report nothing; a value that the region cannot hold is not
 * stored and the previous value stays. The store leaves 1 MiB of the
 * region's 8 MiB free for messages: a set that would leave less free space
 * fails in the same way, unless it takes no more room than the value it
 * replaces gives back. Posts, requests, replies and wakes may use that room,
 * so a store filled by programs that have ended still carries them. */

/* Ordinal 27. True when the key is present. */
KXAGENT_API bool KXAGENT_CALL SharedValueExists(const char* key);
/* Ordinal 28. Removes the key; true when it was present. */
KXAGENT_API bool KXAGENT_CALL SharedValueRemove(const char* key);
/* Ordinals 29 and 30. */
KXAGENT_API void KXAGENT_CALL SharedValueSetInt32(const char* key, int32_t value);
/* Ordinals 31 and 32. */
KXAGENT_API void KXAGENT_CALL SharedValueSetInt64(const char* key, int64_t value);
/* Ordinal 33. Stores the text's bytes; null is the empty text. */
KXAGENT_API void KXAGENT_CALL SharedValueSetString(const char* key, const char* value);
/* Ordinal 34. Stores a text in the ANSI code page as UTF-16; null is the
 * empty text. */
KXAGENT_API void KXAGENT_CALL SharedValueSetWideString(const char* key, const char* value);
/* Ordinals 35 and 36. The key's 32-bit value, else 0. */
KXAGENT_API int32_t KXAGENT_CALL SharedValueGetInt32(const char* key);
/* Ordinals 37 and 38. The key's 64-bit value, else 0. */
KXAGENT_API int64_t KXAGENT_CALL SharedValueGetInt64(const char* key);
/* Ordinal 39. The key's narrow text, else "". Valid until the calling
 * thread's next call of SharedValueGetString. */
KXAGENT_API const char* KXAGENT_CALL SharedValueGetString(const char* key);
/* Ordinal 40. The key's wide text in the ANSI code page, else "". Valid until
 * the calling thread's next call of SharedValueGetWideString. */
KXAGENT_API const char* KXAGENT_CALL SharedValueGetWideString(const char* key);

/* ---- Launcher ------------------------------------------------------------ */
/* Paths are found afresh on every call, from the two places where the
 * launcher records the full path of its executable, in this order:
 * 1. The INI file "VarnoLaucher.ini" (spelled so) in the all-users
 *    application-data folder (CSIDL_COMMON_APPDATA, C:\ProgramData on a
 *    usual Windows), section [example.com-Launcher], key InstallPath. It is
 *    taken when the file it names exists, and only when the INI file's
 *    installer could have written it: any user of the machine may create
 *    files in that folder, so its owner must be the Administrators group,
 *    SYSTEM, TrustedInstaller or the user this process runs as, and no other
 *    principal may change it (write it, delete it, or change its owner or
 *    access list). Any other file counts as absent and the registry
 *    answers; the trace (KXAGENT_TRACE) says which and why.
 * 2. Otherwise the default value, of type REG_SZ, of the registry key
 *    HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\VarnoLauncher.exe
 *    in the 32-bit view of the registry (KEY_WOW64_32KEY: on 64-bit
 *    Windows, under SOFTWARE\WOW6432Node), where a 32-bit installer writes,
 *    from the x64 DLL and from the x86 DLL on 32-bit Windows; the x86 DLL
 *    in a 32-bit process on 64-bit Windows (under WOW64) reads the 64-bit
 *    view instead (KEY_WOW64_64KEY: SOFTWARE itself). Only that one view is
 *    read. Without a value there, the INI value with the white space around
 *    it removed.
 * Despite its name, InstallPath holds the executable's path, not a folder:
 * a folder there counts as the executable, and the install directory becomes
 * that folder's parent ("C:" for C:\Launcher). Quotes around a path are
 * not removed: a quoted path names no file. The section is a build setting
 * of the DLL; [example.com-Launcher] is this package's. Results are in the
 * ANSI code page; "" means nothing usable was found. Each function's text is
 * valid until the calling thread's next call of it. */

/* Ordinal 41. Full path of the launcher executable, from the first of the
 * two places above whose path exists. */
KXAGENT_API const char* KXAGENT_CALL LauncherGetExePath(void);
/* Ordinal 42. The launcher's install directory: the executable's path up to
 * its last backslash, when that folder exists. */
KXAGENT_API const char* KXAGENT_CALL LauncherGetInstallDir(void);
/* Ordinal 43. The IM client's executable: <install dir>\bin\kovatin.exe. */
KXAGENT_API const char* KXAGENT_CALL LauncherGetImExePath(void);
/* Ordinal 44. The launcher's bin directory: <install dir>\bin. */
KXAGENT_API const char* KXAGENT_CALL LauncherGetBinDir(void);

/* Ordinal 47. Starts the launcher with the command line
 * "<parameters> -c <encoded>": `parameters` (UTF-8, may be null) goes on
 * unchanged; `text` (may be null or empty: then no switch) is passed intact
 * in base64 with '#' for '+' and '$' for '/'. Does not wait. True when the
 * shell reports that it started the launcher; false when no launcher was
 * found. */
KXAGENT_API bool KXAGENT_CALL LauncherStart(const char* parameters, const char* text);

/* ---- Message pump --------------------------------------------------------- */

/* Ordinal 48. Retrieves and dispatches one window message of the calling
 * thread; false at once when none is waiting. Needs no connection.
 * Timer messages (WM_TIMER, WM_SYSTIMER 0x118) addressed to an agent window
 * are taken and dropped: the agent window sets no timer, and the platform's
 * DispatchMessageW calls a timer message's lParam as a function instead of
 * the window procedure, so any process of the desktop could post one naming
 * ExitProcess. Timer messages of the game's own windows and of the thread
 * are dispatched as the game's own loop would. A game that runs its own
 * message loop does the same before DispatchMessageW: it dispatches no
 * WM_TIMER or WM_SYSTIMER with a non-null lParam that it did not set itself
 * (docs/reliability.md). */
KXAGENT_API bool KXAGENT_CALL AgentPumpMessage(void);

/* ---- Binding at run time ------------------------------------------------ */
/* For callers that bind with GetProcAddress instead of the import library:
 * an ordinal constant KX_ORDINAL_<NAME> and a pointer type Kx<Name>Fn for
 * every function. A function exported twice has a second constant, named
 * with its second ordinal.
 *
 *   KxPacketCreateFn create = (KxPacketCreateFn)GetProcAddress(
 *       dll, MAKEINTRESOURCEA(KX_ORDINAL_PACKET_CREATE));  */
#define KX_ORDINAL_AGENT_CONNECT_BY_PROCESS_ID 1
#define KX_ORDINAL_AGENT_CONNECT_BY_STRING 2
#define KX_ORDINAL_AGENT_CONNECT_BY_QUAD 3
#define KX_ORDINAL_AGENT_DISCONNECT 4
#define KX_ORDINAL_AGENT_IS_CONNECTED 5
#define KX_ORDINAL_AGENT_POST_TO_IM 6
#define KX_ORDINAL_AGENT_POST_TO_LAUNCHER 7
#define KX_ORDINAL_AGENT_SEND_TO_IM 8
#define KX_ORDINAL_AGENT_SEND_TO_LAUNCHER 9
#define KX_ORDINAL_AGENT_POP_MESSAGE 10
#define KX_ORDINAL_PACKET_CREATE 11
#define KX_ORDINAL_PACKET_DESTROY 12
#define KX_ORDINAL_PACKET_SET_COMMAND 13
#define KX_ORDINAL_PACKET_GET_COMMAND 14
#define KX_ORDINAL_PACKET_WRITE_INT32 15
#define KX_ORDINAL_PACKET_WRITE_INT32_16 16
#define KX_ORDINAL_PACKET_WRITE_INT64 17
#define KX_ORDINAL_PACKET_WRITE_INT64_18 18
#define KX_ORDINAL_PACKET_WRITE_STRING 19
#define KX_ORDINAL_PACKET_WRITE_WIDE_STRING 20
#define KX_ORDINAL_PACKET_READ_INT32 21
#define KX_ORDINAL_PACKET_READ_INT32_22 22
#define KX_ORDINAL_PACKET_READ_INT64 23
#define KX_ORDINAL_PACKET_READ_INT64_24 24
#define KX_ORDINAL_PACKET_READ_STRING 25
#define KX_ORDINAL_PACKET_READ_WIDE_STRING 26
#define KX_ORDINAL_SHARED_VALUE_EXISTS 27
#define KX_ORDINAL_SHARED_VALUE_REMOVE 28
#define KX_ORDINAL_SHARED_VALUE_SET_INT32 29
#define KX_ORDINAL_SHARED_VALUE_SET_INT32_30 30
#define KX_ORDINAL_SHARED_VALUE_SET_INT64 31
#define KX_ORDINAL_SHARED_VALUE_SET_INT64_32 32
#define KX_ORDINAL_SHARED_VALUE_SET_STRING 33
#define KX_ORDINAL_SHARED_VALUE_SET_WIDE_STRING 34
#define KX_ORDINAL_SHARED_VALUE_GET_INT32 35
#define KX_ORDINAL_SHARED_VALUE_GET_INT32_36 36
#define KX_ORDINAL_SHARED_VALUE_GET_INT64 37
#define KX_ORDINAL_SHARED_VALUE_GET_INT64_38 38
#define KX_ORDINAL_SHARED_VALUE_GET_STRING 39
#define KX_ORDINAL_SHARED_VALUE_GET_WIDE_STRING 40
#define KX_ORDINAL_LAUNCHER_GET_EXE_PATH 41
#define KX_ORDINAL_LAUNCHER_GET_INSTALL_DIR 42
#define KX_ORDINAL_LAUNCHER_GET_IM_EXE_PATH 43
#define KX_ORDINAL_LAUNCHER_GET_BIN_DIR 44
#define KX_ORDINAL_AGENT_IS_IM_ALIVE 45
#define KX_ORDINAL_AGENT_IS_LAUNCHER_ALIVE 46
#define KX_ORDINAL_LAUNCHER_START 47
#define KX_ORDINAL_AGENT_PUMP_MESSAGE 48
#define KX_ORDINAL_AGENT_GET_NAME 49

/* The pointer type of each function, for GetProcAddress. */
typedef int32_t(KXAGENT_CALL* KxAgentConnectByProcessIdFn)(void);
typedef int32_t(KXAGENT_CALL* KxAgentConnectByStringFn)(const char* suffix);
typedef int32_t(KXAGENT_CALL* KxAgentConnectByQuadFn)(uint32_t a, uint32_t b, uint32_t c,
                                                      uint32_t d);
typedef void(KXAGENT_CALL* KxAgentDisconnectFn)(void);
typedef bool(KXAGENT_CALL* KxAgentIsConnectedFn)(void);
typedef bool(KXAGENT_CALL* KxAgentPostToImFn)(const struct KxPacket* packet);
typedef bool(KXAGENT_CALL* KxAgentPostToLauncherFn)(const struct KxPacket* packet);
typedef bool(KXAGENT_CALL* KxAgentSendToImFn)(const struct KxPacket* request,
                                              struct KxPacket* reply);
typedef bool(KXAGENT_CALL* KxAgentSendToLauncherFn)(const struct KxPacket* request,
                                                    struct KxPacket* reply);
typedef bool(KXAGENT_CALL* KxAgentPopMessageFn)(struct KxPacket* destination);
typedef struct KxPacket*(KXAGENT_CALL* KxPacketCreateFn)(void);
typedef void(KXAGENT_CALL* KxPacketDestroyFn)(struct KxPacket* packet);
typedef void(KXAGENT_CALL* KxPacketSetCommandFn)(struct KxPacket* packet, int32_t command);
typedef int32_t(KXAGENT_CALL* KxPacketGetCommandFn)(const struct KxPacket* packet);
typedef void(KXAGENT_CALL* KxPacketWriteInt32Fn)(struct KxPacket* packet, int32_t value);
typedef void(KXAGENT_CALL* KxPacketWriteInt64Fn)(struct KxPacket* packet, int64_t value);
typedef void(KXAGENT_CALL* KxPacketWriteStringFn)(struct KxPacket* packet, const char* text);
typedef void(KXAGENT_CALL* KxPacketWriteWideStringFn)(struct KxPacket* packet, const char* text);
typedef int32_t(KXAGENT_CALL* KxPacketReadInt32Fn)(struct KxPacket* packet);
typedef int64_t(KXAGENT_CALL* KxPacketReadInt64Fn)(struct KxPacket* packet);
typedef const char*(KXAGENT_CALL* KxPacketReadStringFn)(struct KxPacket* packet);
typedef const char*(KXAGENT_CALL* KxPacketReadWideStringFn)(struct KxPacket* packet);
typedef bool(KXAGENT_CALL* KxSharedValueExistsFn)(const char* key);
typedef bool(KXAGENT_CALL* KxSharedValueRemoveFn)(const char* key);
typedef void(KXAGENT_CALL* KxSharedValueSetInt32Fn)(const char* key, int32_t value);
typedef void(KXAGENT_CALL* KxSharedValueSetInt64Fn)(const char* key, int64_t value);
typedef void(KXAGENT_CALL* KxSharedValueSetStringFn)(const char* key, const char* value);
typedef void(KXAGENT_CALL* KxSharedValueSetWideStringFn)(const char* key, const char* value);
typedef int32_t(KXAGENT_CALL* KxSharedValueGetInt32Fn)(const char* key);
typedef int64_t(KXAGENT_CALL* KxSharedValueGetInt64Fn)(const char* key);
typedef const char*(KXAGENT_CALL* KxSharedValueGetStringFn)(const char* key);
typedef const char*(KXAGENT_CALL* KxSharedValueGetWideStringFn)(const char* key);
typedef const char*(KXAGENT_CALL* KxLauncherGetExePathFn)(void);
typedef const char*(KXAGENT_CALL* KxLauncherGetInstallDirFn)(void);
typedef const char*(KXAGENT_CALL* KxLauncherGetImExePathFn)(void);
typedef const char*(KXAGENT_CALL* KxLauncherGetBinDirFn)(void);
typedef bool(KXAGENT_CALL* KxAgentIsImAliveFn)(void);
typedef bool(KXAGENT_CALL* KxAgentIsLauncherAliveFn)(void);
typedef bool(KXAGENT_CALL* KxLauncherStartFn)(const char* parameters, const char* text);
typedef bool(KXAGENT_CALL* KxAgentPumpMessageFn)(void);
typedef const char*(KXAGENT_CALL* KxAgentGetNameFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* KXAGENT_H */
