/* An MSVC-ABI IM client linked against kxlink.lib and kxagent.lib with no C
 * runtime at all: its own entry point, whose return value is the process's
 * exit code. */
#include "link_checks.h"

int KxEntry(void) {
  return RunLinkChecks();
}
