#!/usr/bin/env bash
# bench.sh [FILTER]: measures, one benchmark at a time, and prints each figure beside its goal.
. "$(dirname "$0")/common.sh"

cd "$ROOT"
scripts/build.sh x64
VEMO_ON_DISK=1 exec scripts/sandbox.sh pytest bench --timeout 900 -k "${1:-}" "${@:2}"
