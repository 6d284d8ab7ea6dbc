// Asks kxagent.dll (bound by ordinal) for the launcher's executable once and
// prints "exe=<path>": a process of its own, so that the trace it writes is
// chosen by the KXAGENT_TRACE it was started with.
#include <cstdio>

#include "kx_ordinals.h"

int main() {
  std::printf("exe=%s\n", kx::test::Kx().LauncherGetExePath());
  return 0;
}
