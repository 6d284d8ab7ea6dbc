/* A C11 program linked through the MinGW import library, libkxagent.dll.a. */
#include "consumer_checks.h"

int main(void) {
  return RunConsumerChecks();
}
