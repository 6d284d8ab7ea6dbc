/* An MSVC-ABI program linked against kxagent.lib with no C runtime at all:
 * its own entry point, whose return value is the process's exit code. */
#include "consumer_checks.h"

int KxEntry(void) {
  return RunConsumerChecks();
}
