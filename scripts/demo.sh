#!/usr/bin/env bash
# The demo: kxpeer stands in for the IM client and the launcher, the example
# game talks to both, a second start of the game is refused, and kxinspect
# shows the region; then the example IM client on kxlink.dll answers the
# example game on kxagent.dll. Builds the Windows tree first; runs under its Wine prefix.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages
build_windows
bin=build/windows/bin
prefix="$PWD/build/windows/wineprefix"
temp_dir out

# Processes started in the background; ended at exit, also when a step fails.
demo_pids=()
stop_demo_processes() {
  local pid
  for pid in "${demo_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${demo_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}

run() { scripts/wine-run.sh "$prefix" "$bin/$1.exe" "${@:2}"; }
show() { sed 's/\r$//; s/^/    /' "$1"; }
fail() {
  printf '\ndemo failed: %s\n' "$*" >&2
  exit 1
}
# Waits (up to 60 s) until the file holds a line with the text.
await_line() {
  local i
  for i in $(seq 600); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  show "$1"
  fail "no \"$2\" from $1"
}
background() {
  local name=$1
  shift
  run "$@" >"$out/$name.txt" 2>&1 &
  demo_pids+=($!)
}
finish() {
  local code=0
  wait "$1" || code=$?
  [ "$code" -eq "$2" ] || fail "$3 ended with exit code $code, not $2"
}

say "starting Wine (prefix $prefix)"
use_wine_prefix "$prefix"
# Registered after the server's own clean-up, so it runs before it.
at_exit stop_demo_processes

say "kxpeer stands in for the IM client and the launcher"
background im kxpeer --as im --reply "300 i32:7 str:welcome" --count 3 --timeout 120
im=${demo_pids[-1]}
background launcher kxpeer --as launcher --count 2 --timeout 120
launcher=${demo_pids[-1]}
await_line "$out/im.txt" "listening as"
await_line "$out/launcher.txt" "listening as"
show "$out/im.txt"
show "$out/launcher.txt"

say "the example game connects, posts to both, asks the IM client and sets shared values"
run example_game >"$out/game.txt" 2>&1 || {
  show "$out/game.txt"
  fail "example_game failed"
}
show "$out/game.txt"

say "a second start of the same game is refused, and the first one is woken"
background first example_game --hold 60
first=${demo_pids[-1]}
await_line "$out/first.txt" "holding for"
code=0
run example_game >"$out/second.txt" 2>&1 || code=$?
show "$out/second.txt"
[ "$code" -eq 3 ] || fail "the second start ended with exit code $code, not 3"
finish "$first" 0 "the first start"
grep -q "^woken" "$out/first.txt" || {
  show "$out/first.txt"
  fail "the first start was not woken"
}
printf '    first start:\n'
show "$out/first.txt"

say "kxinspect shows the region: agents, shared values, allocator, invariant check"
run kxinspect >"$out/inspect.txt" 2>&1 || {
  show "$out/inspect.txt"
  fail "kxinspect failed"
}
show "$out/inspect.txt"
grep -q "^Check: ok" "$out/inspect.txt" || fail "the region check did not pass"

say "what the IM client and the launcher received (a last post each ends them)"
run kxpeer --post im 999 str:bye >/dev/null
run kxpeer --post launcher 999 str:bye >/dev/null
finish "$im" 0 "the IM stand-in"
finish "$launcher" 0 "the launcher stand-in"
show "$out/im.txt"
show "$out/launcher.txt"

say "the example IM client on kxlink.dll answers the example game on kxagent.dll"
background client example_im_client --seconds 60
client=${demo_pids[-1]}
await_line "$out/client.txt" "listening as the IM client"
run example_game --name withclient >"$out/game2.txt" 2>&1 || {
  show "$out/game2.txt"
  fail "example_game failed"
}
show "$out/game2.txt"
grep -q 'reply command 300, number 7, text "welcome"' "$out/game2.txt" ||
  fail "the example IM client did not answer the game"
run kxpeer --post im 999 >/dev/null
finish "$client" 0 "the example IM client"
printf '    the example IM client:\n'
show "$out/client.txt"
say "demo finished"
