#!/usr/bin/env bash
# Builds and runs the benchmarks and prints each ratio against its target:
# the message path and the store through the exports under Wine (Windows
# tree); the message path of an x86 game, to an x64 IM client and with x86
# on both sides (the x86 tree under WoW64); the bindings through their
# runtimes, C# on .NET and JavaScript on Node (under Wine); the region work
# of the message path, the store and the allocator natively (native tree).
#   bench.sh [native] [x64] [x86] [bindings]   those parts alone (default: all)
set -euo pipefail
source "$(dirname "$0")/common.sh"

parts=("$@")
if [ ${#parts[@]} -eq 0 ]; then parts=(native x64 x86 bindings); fi
for part in "${parts[@]}"; do
  case $part in
    native | x64 | x86 | bindings) ;;
    *)
      echo "usage: $0 [native] [x64] [x86] [bindings]" >&2
      exit 2
      ;;
  esac
done
wanted() { [[ " ${parts[*]} " == *" $1 "* ]]; }

prefix="$PWD/build/windows/wineprefix"
# Every run against the same plan, so that the parts' ratios compare.
plan=(0.3 9)
bench_env=build/windows/bench/win/bindings/bindings.env

build() {
  ensure_packages "${BENCH_PACKAGES[@]}"
  if wanted native; then build_preset native kxbench_store; fi
  local targets=(kxbench kxbench_peer)
  if wanted x86; then targets+=(kxagent_x86); fi
  if wanted bindings; then targets+=(kxbench_csharp kxlink_npm); fi
  build_preset windows "${targets[@]}"
}

run_native() {
  say "region work as it grows; store and allocator against Boost.Interprocess (native)"
  build/native/bench/native/kxbench_store --benchmark_color=false --benchmark_min_time=0.2 |
    tee "$out/native.txt"
}

# wine_bench <output> <program> [args...]: runs a benchmark program under Wine.
wine_bench() {
  local output=$1
  shift
  scripts/wine-run.sh "$prefix" "$@" | sed -u 's/\r$//' | tee "$out/$output"
}

run_x64() {
  say "message path and store as they grow, against the platform calls (Windows, under Wine)"
  wine_bench win.txt build/windows/bin/kxbench.exe "${plan[@]}"
}

# The x86 side meets the x64 peer in the same prefix; the floor of each pair
# is measured between the same two architectures.
run_x86() {
  local x64_peer
  x64_peer=$(WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w build/windows/bin/kxbench_peer.exe)
  say "message path of an x86 game to an x64 IM client, against the floor between them (WoW64)"
  wine_bench x86-x64.txt build/windows-x86/bin/kxbench.exe "${plan[@]}" payload-floor,post-rate \
    "$x64_peer"
  say "message path with x86 on both sides, against the floor between them (WoW64)"
  wine_bench x86.txt build/windows-x86/bin/kxbench.exe "${plan[@]}" payload-floor,post-rate
}

# The runtimes are those the bindings' tests run on, fetched by their
# fixtures; the programs run from the folder of kxbench_bindings.dll.
run_bindings() {
  source "$bench_env"
  say "fetching the bindings' runtimes, if they are not cached yet"
  ctest --test-dir build/windows -R '^(dotnet|node)\.runtime$' --output-on-failure
  scripts/node.sh install "$bench_node_app" "$bench_koffi_root" "$bench_npm_tarball" \
    "$bench_node_script"
  local scripts="$PWD/scripts"
  say "requests and posts through the C# binding (.NET, under Wine), against the floor and C"
  (cd "$bench_bin" && "$scripts/dotnet.sh" run "$prefix" "$bench_dotnet_root" "$bench_csharp" \
    "${plan[@]}") | sed -u 's/\r$//' | tee "$out/csharp.txt"
  say "requests and posts through the Node binding (Node, under Wine), against the floor and C"
  (cd "$bench_bin" && "$scripts/node.sh" run "$prefix" "$bench_node_root" \
    "$bench_node_app/binding_bench.js" "${plan[@]}") | tee "$out/node.txt"
}

build
temp_dir out
if wanted native; then run_native; fi
if wanted x64 || wanted x86 || wanted bindings; then use_wine_prefix "$prefix"; fi
if wanted x64; then run_x64; fi
if wanted x86; then run_x86; fi
if wanted bindings; then run_bindings; fi

say "every ratio against its target, by family (under Wine, then native)"
outputs=()
for file in win.txt x86-x64.txt x86.txt csharp.txt node.txt native.txt; do
  if [ -f "$out/$file" ]; then outputs+=("$out/$file"); fi
done
cat "${outputs[@]}" | grep -E '(PASS|MISS|\(no target\))$' >"$out/ratios.txt" || true
cat "$out/ratios.txt"
printf '\n  %s of %s ratios missed their targets\n' "$(grep -c 'MISS$' "$out/ratios.txt")" \
  "$(grep -cE '(PASS|MISS)$' "$out/ratios.txt")"
