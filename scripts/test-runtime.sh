# What the runners of the tests' Windows runtimes (dotnet.sh, node.sh) share;
# sourced, never run.

# require_runtime <program> <message>: ends with the message when the
# runtime's program is not there.
require_runtime() {
  if [ ! -f "$1" ]; then
    echo "$2" >&2
    exit 1
  fi
}

# enter_prefix <prefix>: makes the Wine prefix if it is new (or afresh, when
# it predates i386 Wine) and sets the environment a test program runs in.
# winedbg is off: an unhandled exception ends the program with an exit code
# instead of starting a debugger that waits for ever.
enter_prefix() {
  "$(dirname "$0")/wine-prefix.sh" init "$1"
  export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
}
