#!/bin/sh
# Fails when a tracked C++ source differs from what the project's
# .clang-format makes of it: check-format.sh <clang-format> <source dir>
set -eu
cd "$2"
git ls-files '*.cpp' '*.h' | xargs "$1" --dry-run --Werror
