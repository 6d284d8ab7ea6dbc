#!/bin/sh
# Windows Node under Wine for the Node binding's tests, on the runtime that
# the fixture node.runtime fetches from the npm registry (scripts/npm-fetch.sh).
#   node.sh install <app> <koffi folder> <kxlink tarball> [scripts...]
#           makes <app>/node_modules of koffi and the binding's npm package,
#           and copies the scripts into <app>
#   node.sh run <prefix> <node folder> <script.js> [args...]
#           runs the script in the prefix; its output goes to the file
#           KX_NODE_LOG names, or is printed once it ends
set -eu
. "$(dirname "$0")/test-runtime.sh"
action=$1
shift

install() {
  app=$1 koffi=$2 tarball=$3
  shift 3
  rm -rf "$app/node_modules"
  mkdir -p "$app/node_modules/kxlink"
  cp -r "$koffi" "$app/node_modules/koffi"
  tar -xzf "$tarball" -C "$app/node_modules/kxlink" --strip-components=1
  if [ $# -gt 0 ]; then cp "$@" "$app/"; fi
}

# Node refuses the Windows version that a fresh prefix reports (7): the
# prefix tells node.exe alone that it runs on Windows 10.
report_windows_10() {
  if ! grep -q 'AppDefaults\\\\node.exe' "$WINEPREFIX/user.reg" 2>/dev/null; then
    wine reg add 'HKCU\Software\Wine\AppDefaults\node.exe' /v Version /d win10 /f >/dev/null 2>&1
  fi
}

run() {
  prefix=$1 folder=$2
  shift 2
  require_runtime "$folder/bin/node.exe" "node.sh: no Node runtime in $folder (the test fixture node.runtime fetches it)"
  enter_prefix "$prefix"
  report_windows_10
  # Node's standard output fails as a pipe under Wine (EBADF): a file it is.
  log=${KX_NODE_LOG:-}
  if [ -n "$log" ]; then
    exec wine "$folder/bin/node.exe" "$@" >"$log" 2>&1
  fi
  log=$(mktemp)
  status=0
  wine "$folder/bin/node.exe" "$@" >"$log" 2>&1 || status=$?
  tr -d '\r' <"$log"
  rm -f "$log"
  exit $status
}

case "$action" in
  install) install "$@" ;;
  run) run "$@" ;;
  *)
    echo "usage: $0 install <app> <koffi folder> <tarball> | run <prefix> <node folder> <script> [args...]" >&2
    exit 2
    ;;
esac
