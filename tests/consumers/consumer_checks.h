/* The calls every consumer of the installed package makes, whichever way it
 * links: packets, a connection under the game name, the shared store. */
#ifndef KX_CONSUMER_CHECKS_H
#define KX_CONSUMER_CHECKS_H

#ifdef __cplusplus
extern "C" {
#endif

/* 0 when every call gave what kxagent.h promises, else the number of the
 * first check that failed (the consumer's exit code). Needs the macros
 * KX_CONSUMER_NAME (the connection's suffix, also in the store keys) and
 * KX_EXPECTED_VERSION (the project's version as text). Uses no C library, so
 * that a program without one can run it. */
int RunConsumerChecks(void);

#ifdef __cplusplus
}
#endif

#endif
