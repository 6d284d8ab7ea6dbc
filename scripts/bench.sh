#!/usr/bin/env bash
# Builds and runs the benchmarks and prints each ratio against its target:
# the message path and the store through the exports under Wine (Windows
# tree); the region work of the message path, the store and the allocator
# natively (native tree).
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages "${BENCH_PACKAGES[@]}"
build_preset native kxbench_store
build_preset windows kxbench kxbench_peer
temp_dir out

say "region work as it grows; store and allocator against Boost.Interprocess (native)"
build/native/bench/native/kxbench_store --benchmark_color=false --benchmark_min_time=0.2 |
  tee "$out/native.txt"

say "message path and store as they grow, against the platform calls (Windows, under Wine)"
prefix="$PWD/build/windows/wineprefix"
use_wine_prefix "$prefix"
scripts/wine-run.sh "$prefix" build/windows/bin/kxbench.exe | sed 's/\r$//' | tee "$out/win.txt"

say "every ratio against its target, by family (under Wine, then native)"
cat "$out/win.txt" "$out/native.txt" | grep -E '(PASS|MISS|\(no target\))$' >"$out/ratios.txt" || true
cat "$out/ratios.txt"
printf '\n  %s of %s ratios missed their targets\n' "$(grep -c 'MISS$' "$out/ratios.txt")" \
  "$(grep -cE '(PASS|MISS)$' "$out/ratios.txt")"
