/* What the consumers' checks share, without any C library: the number of
 * the first check that failed, and a comparison of two texts. Included by
 * one source file of each program. */
#ifndef KX_CHECK_SUPPORT_H
#define KX_CHECK_SUPPORT_H

#include <stdbool.h>
#include <stddef.h>

static int firstFailure;

static void Check(int number, bool ok) {
  if (!ok && firstFailure == 0) {
    firstFailure = number;
  }
}

static bool SameText(const char* a, const char* b) {
  if (a == NULL || b == NULL) {
    return false;
  }
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

#endif
