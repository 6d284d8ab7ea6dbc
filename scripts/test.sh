#!/usr/bin/env bash
# Every test: the native unit tests, the same under ASan and UBSan, a bounded
# run of each fuzz target, the Windows tests as x86 programs under Wine's
# WoW64 with the checks of the x86 package, and the Windows tests as x64
# programs (with the desktops where x86 and x64 agents meet); then a summary.
set -euo pipefail
source "$(dirname "$0")/common.sh"

results=()
run_suite() {
  local preset=$1 label=$2
  say "running $label tests (preset '$preset')"
  if ctest --preset "$preset" --output-on-failure; then
    results+=("PASS  $label")
  else
    results+=("FAIL  $label")
  fi
}

ensure_packages
build_preset native
run_suite native "native unit"
build_preset native-asan
run_suite native-asan "native unit (ASan+UBSan)"
build_preset fuzz
run_suite fuzz "fuzz (bounded run)"
build_preset windows-x86
run_suite windows-x86 "Windows x86 under Wine (WoW64)"
build_preset windows
run_suite windows "Windows x64 under Wine"

say "summary"
printf '  %s\n' "${results[@]}"
for r in "${results[@]}"; do
  case "$r" in FAIL*) exit 1 ;; esac
done
