#!/bin/sh
# Every tracked C++ source against the project's .clang-format:
# format.sh check|apply [clang-format]
#   check  fails when a source differs from what clang-format makes of it
#   apply  formats the sources in place
set -eu
action=$1
clang_format=${2:-clang-format}
cd "$(dirname "$0")/.."
# Only a git work tree (a clone or a worktree) knows which files are tracked.
if ! git rev-parse --is-inside-work-tree >/dev/null; then
  echo "format.sh: $PWD is not a git work tree" >&2
  exit 1
fi
case "$action" in
  check) options="--dry-run --Werror" ;;
  apply) options="-i" ;;
  *)
    echo "usage: $0 check|apply [clang-format]" >&2
    exit 2
    ;;
esac
if [ "$(git ls-files '*.cpp' '*.h' | wc -l)" -eq 0 ]; then
  echo "format.sh: no tracked C++ sources in $PWD" >&2
  exit 1
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 "$clang_format" $options
