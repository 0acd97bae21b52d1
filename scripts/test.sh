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
# Each test drives a whole device with its services, so the machine runs more than the workers: beyond eight of
# them the devices mostly wait for each other, and their time-outs come near.
workers=${VEMO_JOBS:-$((JOBS < 8 ? JOBS : 8))}
exec scripts/sandbox.sh pytest tests -n "$workers" "${filter[@]}" "$@"
