#!/usr/bin/env bash
# The package archive, its symbols archive and the test bundle for real
# Windows, packed by cpack from the windows build (whose package takes in the
# x86 DLLs of build/windows-x86, which it builds), and the NuGet package of
# the C# binding and the npm package of the Node binding that the build
# writes (see cmake/KxInstall.cmake, cmake/pack_release.cmake, tests/bundle,
# bindings/csharp and bindings/node), into dist/,
# with SHA256SUMS beside them; prints their SHA-256.
set -euo pipefail
source "$(dirname "$0")/common.sh"

ensure_packages
build_windows
build=build/windows
dist=dist
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
say "packing kxagent $version into $dist/"
# The archived files' times are the last commit's, so that one commit
# packs to the same bytes wherever it is built.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || true)}
env ${epoch:+SOURCE_DATE_EPOCH=$epoch} cmake -DBUILD="$build" -DDIST="$dist" -P cmake/pack_release.cmake
say "release archives (SHA-256, also in $dist/SHA256SUMS)"
(cd "$dist" && sha256sum -c SHA256SUMS)
cat "$dist/SHA256SUMS"
for dll in kxagent kxlink; do
  printf 'stripped %s.dll: %s bytes (x64), %s bytes (x86)\n' "$dll" "$(stat -c %s "$build/bin/$dll.dll")" \
    "$(stat -c %s "build/windows-x86/bin/$dll.dll")"
done
