#!/bin/sh
# Runs one Windows program under the given Wine prefix, quietly and without
# any install prompt: wine-run.sh <prefix> <program> [args...]
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
