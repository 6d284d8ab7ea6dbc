/* The calls every consumer of kxlink.dll in the installed package makes: an
 * IM client on kxlink.dll and a game on kxagent.dll in the same process,
 * each reaching the other through the region. */
#ifndef KX_LINK_CHECKS_H
#define KX_LINK_CHECKS_H

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when every call gave what kxlink.h and kxagent.h promise, else the
 * number of the first check that failed (the consumer's exit code). Needs
 * KX_CONSUMER_NAME (the game's suffix and the store keys' part) and
 * KX_EXPECTED_VERSION. Uses no C library. */
int RunLinkChecks(void);

#ifdef __cplusplus
}
#endif

#endif
