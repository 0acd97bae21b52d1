#!/usr/bin/env bash
# package.sh: builds the 32-bit delivery and zips it, with its install scripts, into build/package.
. "$(dirname "$0")/common.sh"

cd "$ROOT"
scripts/build.sh x86
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/x86/CMakeCache.txt)
[ -n "$version" ] || die "the x86 build names no product version"
zip="$ROOT/build/package/VEMO-$version.zip"
mkdir -p build/package
rm -f "$zip"
say "packing $zip"
(cd build/x86/stage && python3 -m zipfile -c "$zip" install.cmd uninstall.cmd VEMO)
echo "$zip"
