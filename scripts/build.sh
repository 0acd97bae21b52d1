#!/usr/bin/env bash
# build.sh [ARCH [TARGET...]]: builds, and stages the product folder in build/ARCH/stage/VEMO.
. "$(dirname "$0")/common.sh"

arch=${1:-x64}
cd "$ROOT"
scripts/deps.sh "$arch"
companions=()
if [ "$arch" = x86 ]; then
    # GoogleTest of 64 bits, for the unit tests of the nested build that makes the delivery's 64-bit libraries.
    DEPS_LINKS=$ROOT/build/x86/deps-x64 scripts/deps.sh x64 googletest
    companions=(build/x86/deps-x64/*)
fi

# A changed recipe moves its library, so the links decide whether to configure again.
libraries=$(readlink "build/$arch/deps"/* "${companions[@]}")
if [ "$libraries" != "$(cat "build/$arch/deps.configured" 2> /dev/null)" ]; then
    cmake --preset "$arch" --fresh --log-level=WARNING
    echo "$libraries" > "build/$arch/deps.configured"
fi
say "building $arch"
ninja -C "build/$arch" -j "$JOBS" --quiet "${@:2}"
