#!/bin/sh
# Fails when a file outside src/region/ uses a field offset of the region's
# byte layout (the block, node, record and queue fields of
# src/region/layout.h): everything else goes through the region's named
# operations. The unit tests of the portable code (tests/unit) build and
# corrupt region images byte by byte and are not covered.
#   layout_use_check.sh <source dir>
set -eu
cd "$1"
fields=$(grep -oE '^inline constexpr int32_t k(Block|Node|Record|Queue)[A-Za-z]*' src/region/layout.h |
  sed 's/^inline constexpr int32_t //' | grep -v 'Size$')
if [ -z "$fields" ]; then
  echo "no field offsets found in src/region/layout.h" >&2
  exit 1
fi
pattern=$(echo "$fields" | paste -sd '|' -)
found=$(find src tools bench examples fuzz tests/win -path src/region -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -type f -print |
  xargs grep -nwE "$pattern" || true)
if [ -n "$found" ]; then
  echo "field offsets of the region layout used outside src/region/:" >&2
  echo "$found" >&2
  exit 1
fi
echo "$(echo "$fields" | wc -l) field offsets, used only inside src/region/"
