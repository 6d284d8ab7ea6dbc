#!/bin/sh
# The Wine prefix of a build tree (never the user's ~/.wine) and its
# wineserver: wine-prefix.sh init|start|attach|stop <prefix> [desktop holder]
#   init    creates the prefix once
#   start   for a test run: one persistent server, replacing any left over,
#           and the desktop holder program, when named, running until the
#           server ends
#   attach  for a script: a persistent server unless one runs already; exits
#           0 when this call started it (the caller stops it), 3 when not
#   stop    ends the prefix's server
set -eu
action=$1
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# Messages go to stderr: the first program run in a fresh prefix may be a
# test listing that its caller reads from stdout.
# A prefix made while Wine had no 32-bit half has no 32-bit system folder and
# runs no x86 program even after i386 Wine is installed: it is made afresh.
init_prefix() {
  if [ -f /usr/lib/i386-linux-gnu/wine/i386-windows/kernel32.dll ] &&
    [ -f "$WINEPREFIX/system.reg" ] &&
    [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
    echo "Wine prefix $WINEPREFIX has no 32-bit system folder: making it afresh" >&2
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  fi
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "initialising Wine prefix $WINEPREFIX" >&2
    mkdir -p "$WINEPREFIX"
    wineboot -i >&2
    wineserver -w
  fi
}

# The server outlives this script: it must not hold the caller's output pipe
# open, or a caller such as ctest waits for it to end.
persistent_server() {
  wineserver -p </dev/null >/dev/null 2>&1
}

# Likewise the prefix's services, which the first Wine program would
# otherwise start with that program's output as their stderr.
start_services() {
  wineboot </dev/null >/dev/null 2>&1
}

# The holder keeps the desktop in use (see tests/win/common/desktop_holder),
# with nothing for output so that the desktop process it starts holds no
# caller's pipe. Waits until its window exists, at most half a minute.
start_desktop_holder() {
  ready="$WINEPREFIX/desktop-holder.ready"
  rm -f "$ready"
  wine "$1" "$(winepath -w "$ready")" </dev/null >/dev/null 2>&1 &
  tries=0
  while [ ! -f "$ready" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
      echo "the desktop holder did not start in $WINEPREFIX" >&2
      return 1
    fi
    sleep 0.1
  done
}

case "$action" in
  init)
    init_prefix
    ;;
  start)
    init_prefix
    # A server left over from an interrupted run refuses a second one.
    if ! persistent_server; then
      wineserver -k || true
      wineserver -w
      persistent_server
    fi
    start_services
    if [ -n "${3-}" ]; then start_desktop_holder "$3"; fi
    ;;
  attach)
    init_prefix
    started=3
    if persistent_server; then started=0; fi
    start_services
    exit $started
    ;;
  stop)
    wineserver -k || true
    ;;
  *)
    echo "usage: $0 init|start|attach|stop <prefix>" >&2
    exit 2
    ;;
esac
