#!/usr/bin/env bash
# deps.sh ARCH [RECIPE...]: cross-builds the libraries in recipes/, or the ones named, side by side and links them
# into build/ARCH/deps, or into the folder DEPS_LINKS.
#
# A recipe sets SOURCE (a Debian source package) and NEEDS (other recipes), and defines build(), which runs
# in the unpacked source and installs into $PREFIX. Results are cached under a digest of the recipe.
. "$(dirname "$0")/common.sh"

ARCH=$1
TRIPLET=$(triplet_of "$ARCH")
recipes=$ROOT/scripts/recipes
compiler_version=$("$TRIPLET-g++-posix" --version | head -n 1)

needs_of() { (NEEDS=; . "$recipes/$1.sh"; echo "$NEEDS"); }

prefix_of() {
    local digest
    digest=$({
        echo "$compiler_version"
        cat "$recipes/$1.sh"
        for need in $(needs_of "$1"); do prefix_of "$need"; done
    } | sha256sum)
    echo "$VEMO_CACHE/deps/$ARCH/$1-${digest:0:12}"
}

# For recipes: configures, builds and installs the CMake project in the given folder.
cmake_install() {
    local roots=
    for need in $NEEDS; do roots+="$(prefix_of "$need");"; done
    cmake -S "$1" -B _build -G Ninja --toolchain "$ROOT/cmake/toolchain-$ARCH.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$roots" -DBUILD_SHARED_LIBS=OFF "${@:2}"
    cmake --build _build -j "$JOBS" --target install
}

run_recipe() {
    SOURCE= NEEDS=
    . "$recipes/$1.sh"
    local work=$PREFIX.work
    rm -rf "$PREFIX" "$work"
    mkdir -p "$PREFIX" "$work/bin"
    # Debian's default MinGW flavour has no std::thread; put the other one first on the path.
    for tool in gcc g++; do ln -s "$(command -v "$TRIPLET-$tool-posix")" "$work/bin/$TRIPLET-$tool"; done
    export PATH=$work/bin:$PATH MAKEFLAGS=-j$JOBS
    if [ -n "$SOURCE" ]; then
        "$ROOT/scripts/fetch-source.sh" "$SOURCE" "$work/source"
        cp "$work/source/.version" "$PREFIX/version"
        cp "$work/source/debian/copyright" "$PREFIX/copyright"
    fi
    mkdir -p "$work/source"
    cd "$work/source"
    build
    cd /
    rm -rf "$work"
}

# The stamp is written last, so an interrupted build starts over. The lock lets clones share the cache.
ensure() {
    local name=$1 PREFIX
    PREFIX=$(prefix_of "$name")
    [ ! -e "$PREFIX/.finished" ] || return 0
    for need in $(needs_of "$name"); do ensure "$need"; done
    (
        flock 8
        [ ! -e "$PREFIX/.finished" ] || exit 0
        say "building $name for $ARCH, once (log: $PREFIX.log)"
        began=$SECONDS
        run_recipe "$name" > "$PREFIX.log" 2>&1 &
        wait $! || { tail -n 30 "$PREFIX.log" >&2; die "$name did not build for $ARCH"; }
        touch "$PREFIX/.finished"
        say "built $(cat "$PREFIX/version" 2> /dev/null || echo "$name") for $ARCH in $((SECONDS - began)) s"
    ) 8> "$PREFIX.lock"
}

links=${DEPS_LINKS:-$ROOT/build/$ARCH/deps}
mkdir -p "$VEMO_CACHE/deps/$ARCH" "$links"
names=("${@:2}")
[ ${#names[@]} -gt 0 ] || for recipe in "$recipes"/*.sh; do names+=("$(basename "$recipe" .sh)"); done
builders=()
for name in "${names[@]}"; do
    ln -sfn "$(prefix_of "$name")" "$links/$name"
    ensure "$name" &
    builders+=($!)
done
failed=0
for builder in "${builders[@]}"; do wait "$builder" || failed=1; done
exit $failed
