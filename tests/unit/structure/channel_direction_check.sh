#!/bin/sh
# Fails when a file of src/win32/ that the channel object uses reaches back
# into it (includes win32/agent_channel.h), or when the channel object lets
# other code write its fields (declares a friend): inside the folder,
# dependencies run one way, from the channel object down.
#   channel_direction_check.sh <src dir>
set -eu
cd "$1/win32"
status=0
if grep -n 'friend' agent_channel.h >&2; then
  echo "agent_channel.h declares a friend" >&2
  status=1
fi
used=$(grep -hoE '^#include "win32/[A-Za-z0-9_]+\.h"' agent_channel.h agent_channel.cpp |
  sed -E 's/.*"win32\/([A-Za-z0-9_]+)\.h"/\1/' | grep -vx agent_channel | sort -u)
for name in $used; do
  for file in "$name.h" "$name.cpp"; do
    if [ -f "$file" ] && grep -q '^#include "win32/agent_channel.h"' "$file"; then
      echo "$file is used by the channel object and includes win32/agent_channel.h" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "$(echo "$used" | wc -w) files used by the channel object, none reaching back"
exit $status
