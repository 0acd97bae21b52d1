#!/usr/bin/env bash
# bench.sh [FILTER]: measures, one benchmark at a time, and prints each figure beside its goal and the build it is of.
. "$(dirname "$0")/common.sh"

cd "$ROOT"
choose_devices
echo "$DEVICES"
scripts/build.sh "$ARCH"
VEMO_IMAGES=64 VEMO_ON_DISK=1 exec scripts/sandbox.sh pytest bench --timeout 900 -k "${1:-}" "${@:2}"
