#!/bin/sh
# Fails when a folder of src/ includes a folder that is not below it in the
# order of the layers, or when a folder of src/ is not in that order, or when
# one of the two DLLs does not stand on the agent layer (includes nothing of
# src/agent/): layer_order_check.sh <src dir>
set -eu
cd "$1"
# Lowest first: each folder may include only the folders before it.
order="trace text packet region lock launcher messaging agent win32 kxagent kxlink"
status=0
for folder in */; do
  folder=${folder%/}
  case " $order " in
    *" $folder "*) ;;
    *)
      echo "src/$folder is not in the order of the layers" >&2
      status=1
      ;;
  esac
done
below=""
for folder in $order; do
  targets=$(grep -rhoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' "$folder" |
    sed -E 's/.*"([A-Za-z0-9_]+)\/$/\1/' | sort -u)
  for target in $targets; do
    if [ "$target" != "$folder" ] && [ -d "$target" ]; then
      case " $below " in
        *" $target "*) ;;
        *)
          echo "src/$folder includes src/$target, which is not below it" >&2
          status=1
          ;;
      esac
    fi
  done
  below="$below $folder"
done
for dll in kxagent kxlink; do
  if ! grep -rqE '^#include "agent/' "$dll"; then
    echo "src/$dll does not stand on src/agent/" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "every folder of src/ includes only the layers below it; both DLLs stand on src/agent/"
exit $status
