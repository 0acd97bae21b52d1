#!/usr/bin/env bash
# test.sh [FILTER] [PYTEST OPTION...]: runs the unit and system tests side by side.
# test.sh --delivery: runs the 32-bit delivery in an emulated machine (delivery.sh).
. "$(dirname "$0")/common.sh"

cd "$ROOT"
[ "${1:-}" != --delivery ] || exec scripts/delivery.sh
scripts/build.sh x64
filter=()
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    filter=(-k "$1")
    shift
fi
exec scripts/sandbox.sh pytest tests -n "$JOBS" "${filter[@]}" "$@"
