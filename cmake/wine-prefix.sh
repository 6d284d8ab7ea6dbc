#!/bin/sh
# Creates the build tree's Wine prefix once and keeps one wineserver alive
# for a test run: wine-prefix.sh start|stop <prefix>
set -eu
action=$1
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$action" in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "initialising Wine prefix $WINEPREFIX"
      mkdir -p "$WINEPREFIX"
      wineboot -i
      wineserver -w
    fi
    # The server outlives this script: it must not hold ctest's output pipe
    # open, or ctest waits for it to end. A server left over from an
    # interrupted run refuses a second one, so that one is ended first.
    if ! wineserver -p </dev/null >/dev/null 2>&1; then
      wineserver -k || true
      wineserver -w
      wineserver -p </dev/null >/dev/null 2>&1
    fi
    # Likewise the prefix's services, which the first Wine program of a run
    # would otherwise start with that test's output as their stderr.
    wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k || true
    ;;
  *)
    echo "usage: $0 start|stop <prefix>" >&2
    exit 2
    ;;
esac
