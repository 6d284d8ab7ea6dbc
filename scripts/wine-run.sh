#!/bin/sh
# Runs one Windows program under the given Wine prefix, quietly and without
# any install prompt, creating the prefix on first use (and afresh when it
# predates i386 Wine): wine-run.sh <prefix> <program> [args...]
prefix=$1
shift
"$(dirname "$0")/wine-prefix.sh" init "$prefix" || exit
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# CMake reads a GoogleTest listing line by line and expects Unix line ends;
# a Windows program writes CR LF.
if [ "${2-}" = --gtest_list_tests ]; then
  status=0
  listing=$(wine "$@") || status=$?
  printf '%s\n' "$listing" | tr -d '\r'
  exit $status
fi
exec wine "$@"
