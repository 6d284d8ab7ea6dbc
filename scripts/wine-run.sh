#!/bin/sh
# Runs one Windows program under the given Wine prefix, quietly and without
# any install prompt, creating the prefix on first use:
# wine-run.sh <prefix> <program> [args...]
prefix=$1
shift
if [ ! -f "$prefix/system.reg" ]; then
  "$(dirname "$0")/wine-prefix.sh" init "$prefix" || exit
fi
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
