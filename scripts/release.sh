#!/usr/bin/env bash
# The package archive, its symbols archive and the test bundle for real
# Windows, packed by cpack from the windows build (see cmake/KxInstall.cmake
# and tests/bundle), and the NuGet package of the C# binding that the build
# writes (bindings/csharp), into dist/; prints their SHA-256.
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
env ${epoch:+SOURCE_DATE_EPOCH=$epoch} cpack --config "$build/CPackConfig.cmake" -B "$dist" >/dev/null
rm -rf "$dist/_CPack_Packages"
cp "$build/nuget/KxAgent.$version.nupkg" "$dist/"
say "release archives (SHA-256)"
sha256sum "$dist/kxagent-$version-win64.zip" "$dist/kxagent-$version-win64-symbols.zip" \
  "$dist/kxagent-$version-win64-tests.zip" "$dist/KxAgent.$version.nupkg"
for dll in kxagent kxlink; do
  printf 'stripped %s.dll: %s bytes\n' "$dll" "$(stat -c %s "$build/bin/$dll.dll")"
done
