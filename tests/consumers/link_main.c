/* A C11 IM client linked through the MinGW import libraries, libkxlink.dll.a
 * and (for the game beside it) libkxagent.dll.a. */
#include "link_checks.h"

int main(void) {
  return RunLinkChecks();
}
