# What the scripts of this folder share; sourced, never run. It leaves the
# shell in the repository's root.
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# wine32:i386 runs the x86 programs (the x86 suite and the desktops where x86
# and x64 agents meet): the i386 architecture is added before the packages
# are looked at, and installing it moves the amd64 twins of its libraries to
# the same version, which apt does as part of the install.
# The i686 MinGW packages give the x86 build its runtime and headers and the
# x86 consumer checks their compilers. mono-devel holds the .NET Standard facade that mcs builds the C# binding
# against, and ikdasm and xbuild for its checks; nuget installs its package.
PACKAGES=(cmake ninja-build g++ git googletest libgtest-dev clang clang-format libclang-rt-14-dev
          llvm-14 lld-14 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine64
          wine32:i386 python3-jsonschema mono-mcs mono-devel nuget)
# Only the benchmarks need these: the store and allocator are compared with
# Boost.Interprocess under Google Benchmark.
BENCH_PACKAGES=(libbenchmark-dev libboost-dev)

say() { printf '\n==> %s\n' "$*"; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ensure_packages [extra packages...]: installs whatever of PACKAGES and the
# extras is missing.
ensure_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    say "all required packages are installed"
    return
  fi
  say "installing missing packages: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
  fi
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# forget_stale_configuration <preset>: CMake keeps the compilers it found in
# the build tree's cache even when the toolchain files change, so a tree
# configured before such a change would go on building with the old
# compilers. The cache is dropped (the objects stay) whenever the toolchain
# files differ from those the tree was configured with.
forget_stale_configuration() {
  local tree="build/$1" stamp
  stamp=$(cat cmake/*mingw-w64*.cmake CMakePresets.json | sha256sum | cut -d' ' -f1)
  if [ -f "$tree/CMakeCache.txt" ] && [ "$(cat "$tree/.toolchain-stamp" 2>/dev/null)" != "$stamp" ]; then
    say "the toolchain files changed since build/$1 was configured: configuring it afresh"
    rm -rf "$tree/CMakeCache.txt" "$tree/CMakeFiles"
  fi
  mkdir -p "$tree"
  printf '%s\n' "$stamp" >"$tree/.toolchain-stamp"
}

# build_preset <preset> [targets...]: configures the preset's tree and builds
# the targets (all of them when none are named).
build_preset() {
  local preset=$1
  shift
  say "configuring and building preset '$preset'"
  forget_stale_configuration "$preset"
  cmake --preset "$preset" >/dev/null
  if [ $# -eq 0 ]; then
    cmake --build --preset "$preset"
  else
    cmake --build --preset "$preset" --target "$@"
  fi
}

build_windows() {
  build_preset windows
  say "kxagent.dll is at build/windows/bin/kxagent.dll (import libraries in build/windows/lib)"
}

# at_exit <command> [args...]: runs the command when the script ends, also
# when a step fails; the commands run last registered first.
exit_commands=()
at_exit() {
  exit_commands=("$(printf '%q ' "$@")" "${exit_commands[@]}")
}
run_exit_commands() {
  local command
  for command in "${exit_commands[@]}"; do eval "$command" || true; done
}
trap run_exit_commands EXIT

# temp_dir <variable>: makes a temporary folder, removed at exit, and stores
# its path in the variable.
temp_dir() {
  local dir
  dir=$(mktemp -d)
  at_exit rm -rf "$dir"
  printf -v "$1" '%s' "$dir"
}

# use_wine_prefix <prefix>: makes the prefix ready and its wineserver running
# for the rest of the script. A server that already runs (a test run of the
# same tree, say) is left alone; one started here is stopped at exit.
use_wine_prefix() {
  local code=0
  scripts/wine-prefix.sh attach "$1" || code=$?
  case $code in
    0) at_exit scripts/wine-prefix.sh stop "$1" ;;
    3) ;;
    *) return "$code" ;;
  esac
}
