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
 * disconnecting must not run concurrently with any other Agent call. Every
 * other function may be called from several threads at once:
 * - PacketReadWideString, SharedValueGetString, SharedValueGetWideString,
 *   LauncherGetExePath, LauncherGetInstallDir, LauncherGetImExePath,
 *   LauncherGetBinDir and AgentGetName return the calling thread's own
 *   string: another thread's call never changes it. It lives until the
 *   thread's next call of the same function, the end of the thread, or the
 *   unloading of the library, whichever comes first.
 * - PacketReadString points into the packet (or to a constant ""), so it
 *   changes only with that packet.
 * - One packet must not be used by two threads at once. */
#ifndef KXAGENT_H
#define KXAGENT_H

/* KXAGENT_VERSION_MAJOR, _MINOR, _PATCH and _STRING ("1.0.0"): the version of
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
 * the order written. Opaque; made by PacketCreate, freed by PacketDestroy. */
typedef struct KxPacket Packet;

/* The command id of a new or emptied packet. */
#define KX_INVALID_COMMAND ((int32_t)0xDEADBEEF)

/* ---- Agent connection and inbox ---------------------------------------- */

/* Ordinal 1. Connects this process as the game agent "kx_vngame_<pid>_name_"
 * with the process id in decimal. Returns 0 when connected, 1 when a live
 * agent holds the name (that agent is brought to the front and woken; this
 * process stays unconnected), -1 on failure. Connecting again under the name
 * already connected returns 0 and keeps the inbox; another name first drops
 * the current connection and its inbox. */
KXAGENT_API int32_t AgentConnectByProcessId(void);

/* Ordinal 2. As ordinal 1 with the caller's text as the suffix, byte for byte
 * ("" gives "kx_vngame__name_"). A null suffix returns -1 and changes nothing. */
KXAGENT_API int32_t AgentConnectByString(const char* suffix);

/* Ordinal 3. As ordinal 1 with the suffix "a_b_c_d" in decimal. */
KXAGENT_API int32_t AgentConnectByQuad(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

/* Ordinal 4. Closes the connection (the name is unregistered, messages still
 * queued for it are dropped) and empties the inbox. Does nothing when not
 * connected. */
KXAGENT_API void AgentDisconnect(void);

/* Ordinal 5. True when connected and the agent's own window still exists. */
KXAGENT_API bool AgentIsConnected(void);

/* Ordinal 10. Moves the oldest received packet (posted or requested to this
 * agent) into `destination`, replacing its command, values and read cursor,
 * and returns true. With an empty inbox returns false and resets
 * `destination` to a new packet's state. A null destination returns false
 * and leaves the inbox as it is. */
KXAGENT_API bool AgentPopMessage(Packet* destination);

/* Ordinal 49. The full agent name while connected, else "". Valid until the
 * calling thread's next call of AgentGetName. */
KXAGENT_API const char* AgentGetName(void);

/* ---- Peer operations ---------------------------------------------------- */

/* Ordinals 6 and 7. One-way post of the packet to the IM client
 * ("kx_im_name_") or the launcher ("kx_vnlauncher_name_"). True when the
 * packet was queued and the peer's window notified; false when not
 * connected, the peer is not registered or has no window, the region is full,
 * or the packet is null. */
KXAGENT_API bool AgentPostToIm(const Packet* packet);
KXAGENT_API bool AgentPostToLauncher(const Packet* packet);

/* Ordinals 8 and 9. Sends the request to the IM client or the launcher and
 * waits, without a time-out, until the peer's window thread has answered.
 * True when the reply's command and values were read into `reply` (its read
 * cursor stays where it was); on false `reply` is unchanged. Null packets
 * return false. */
KXAGENT_API bool AgentSendToIm(const Packet* request, Packet* reply);
KXAGENT_API bool AgentSendToLauncher(const Packet* request, Packet* reply);

/* Ordinals 45 and 46. True when the IM client or the launcher is registered
 * and its window exists. False when not connected. */
KXAGENT_API bool AgentIsImAlive(void);
KXAGENT_API bool AgentIsLauncherAlive(void);

/* ---- Packets (never touch the agent) ------------------------------------ */
/* Every packet function accepts a null packet: it then does nothing and
 * returns 0, or the empty text. */

/* Ordinal 11. A new packet: command KX_INVALID_COMMAND, no values, cursor at
 * the start. Null when memory is exhausted. */
KXAGENT_API Packet* PacketCreate(void);
/* Ordinal 12. Frees the packet. */
KXAGENT_API void PacketDestroy(Packet* packet);
/* Ordinal 13. Sets the command id. */
KXAGENT_API void PacketSetCommand(Packet* packet, int32_t command);
/* Ordinal 14. The command id. */
KXAGENT_API int32_t PacketGetCommand(const Packet* packet);
/* Ordinals 15 and 16. Appends a 32-bit value. Out of memory leaves the
 * packet as it was (this holds for every writer). */
KXAGENT_API void PacketWriteInt32(Packet* packet, int32_t value);
/* Ordinals 17 and 18. Appends a 64-bit value. */
KXAGENT_API void PacketWriteInt64(Packet* packet, int64_t value);
/* Ordinal 19. Appends a narrow text byte for byte; null is the empty text. */
KXAGENT_API void PacketWriteString(Packet* packet, const char* text);
/* Ordinal 20. Appends a text in the ANSI code page as UTF-16; null is the
 * empty text. */
KXAGENT_API void PacketWriteWideString(Packet* packet, const char* text);
/* Ordinals 21 and 22. The next value if it is a 32-bit value (the cursor
 * moves past it), else 0 with the cursor unchanged. */
KXAGENT_API int32_t PacketReadInt32(Packet* packet);
/* Ordinals 23 and 24. The next value if it is a 64-bit value, else 0 with the
 * cursor unchanged. */
KXAGENT_API int64_t PacketReadInt64(Packet* packet);
/* Ordinal 25. Consumes the next complete value of any kind and returns its
 * text when it is a narrow text, else "". Nothing is consumed at the end or
 * at a damaged value. The pointer points into the packet and stays valid
 * until the packet's values change. */
KXAGENT_API const char* PacketReadString(Packet* packet);
/* Ordinal 26. As ordinal 25 for a wide text, converted to the ANSI code page
 * (characters it lacks become spaces). Valid until the calling thread's next
 * call of PacketReadWideString. */
KXAGENT_API const char* PacketReadWideString(Packet* packet);

/* ---- Shared values ------------------------------------------------------ */
/* Typed values under keys in the shared region, visible to every connected
 * process. A key holds one value of one kind; getters of another kind return
 * 0 or "" (there is no conversion). Without a connection, or with a null key,
 * nothing touches the region: setters do nothing, getters return 0, "" or
 * false. Setters report nothing; a value that the region cannot hold is not
 * stored and the previous value stays. */

/* Ordinal 27. True when the key is present. */
KXAGENT_API bool SharedValueExists(const char* key);
/* Ordinal 28. Removes the key; true when it was present. */
KXAGENT_API bool SharedValueRemove(const char* key);
/* Ordinals 29 and 30. */
KXAGENT_API void SharedValueSetInt32(const char* key, int32_t value);
/* Ordinals 31 and 32. */
KXAGENT_API void SharedValueSetInt64(const char* key, int64_t value);
/* Ordinal 33. Stores the text's bytes; null is the empty text. */
KXAGENT_API void SharedValueSetString(const char* key, const char* value);
/* Ordinal 34. Stores a text in the ANSI code page as UTF-16; null is the
 * empty text. */
KXAGENT_API void SharedValueSetWideString(const char* key, const char* value);
/* Ordinals 35 and 36. The key's 32-bit value, else 0. */
KXAGENT_API int32_t SharedValueGetInt32(const char* key);
/* Ordinals 37 and 38. The key's 64-bit value, else 0. */
KXAGENT_API int64_t SharedValueGetInt64(const char* key);
/* Ordinal 39. The key's narrow text, else "". Valid until the calling
 * thread's next call of SharedValueGetString. */
KXAGENT_API const char* SharedValueGetString(const char* key);
/* Ordinal 40. The key's wide text in the ANSI code page, else "". Valid until
 * the calling thread's next call of SharedValueGetWideString. */
KXAGENT_API const char* SharedValueGetWideString(const char* key);

/* ---- Launcher ------------------------------------------------------------ */
/* Paths are found afresh on every call: the launcher's INI file in the
 * all-users application-data folder first, then its App Paths registry entry.
 * Results are in the ANSI code page; "" means nothing usable was found. Each
 * function's text is valid until the calling thread's next call of it. */

/* Ordinal 41. Full path of the launcher executable. */
KXAGENT_API const char* LauncherGetExePath(void);
/* Ordinal 42. The launcher's install directory. */
KXAGENT_API const char* LauncherGetInstallDir(void);
/* Ordinal 43. The IM client's executable: <install dir>\bin\kovatin.exe. */
KXAGENT_API const char* LauncherGetImExePath(void);
/* Ordinal 44. The launcher's bin directory: <install dir>\bin. */
KXAGENT_API const char* LauncherGetBinDir(void);

/* Ordinal 47. Starts the launcher with the command line
 * "<parameters> -c <encoded>": `parameters` (UTF-8, may be null) goes on
 * unchanged; `text` (may be null or empty: then no switch) is passed intact
 * in base64 with '#' for '+' and '$' for '/'. Does not wait. True when the
 * shell reports that it started the launcher; false when no launcher was
 * found. */
KXAGENT_API bool LauncherStart(const char* parameters, const char* text);

/* ---- Message pump --------------------------------------------------------- */

/* Ordinal 48. Retrieves and dispatches one window message of the calling
 * thread; false at once when none is waiting. Needs no connection. */
KXAGENT_API bool AgentPumpMessage(void);

#ifdef __cplusplus
}
#endif

#endif /* KXAGENT_H */
