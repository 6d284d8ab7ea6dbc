#!/bin/sh
# Fails when the includes between the top-level folders of src/ form a cycle
# (a folder that includes another that includes it, directly or through
# others), naming the folders of the cycle: include_graph_check.sh <src dir>
set -eu
cd "$1"
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for folder in */; do
  folder=${folder%/}
  grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$folder" |
    sed -E 's/.*"([A-Za-z0-9_]+)\/$/\1/' | sort -u |
    while read -r target; do
      if [ "$target" != "$folder" ] && [ -d "$target" ]; then
        echo "$folder $target"
      fi
    done
done >"$edges"
# tsort reports a loop of its input on stderr and exits non-zero.
if ! tsort "$edges" >/dev/null; then
  echo "the include graph between the folders of src/ has a cycle; its edges:" >&2
  cat "$edges" >&2
  exit 1
fi
echo "include graph between $(ls -d */ | wc -l) folders of src/ is acyclic ($(wc -l <"$edges") edges)"
