#!/usr/bin/env bash
# test.sh [FILTER] [PYTEST OPTION...]: runs the unit and system tests side by side, on the delivery where the machine
# runs 32-bit code and on the x64 build where it does not (its first line says which).
# test.sh --delivery: runs the 32-bit delivery in an emulated machine (delivery.sh).
. "$(dirname "$0")/common.sh"

cd "$ROOT"
[ "${1:-}" != --delivery ] || exec scripts/delivery.sh
choose_devices
echo "$DEVICES"
# Both builds, as the check of the import tables reads both.
scripts/build.sh x64
[ "$ARCH" = x64 ] || scripts/build.sh x86
filter=()
if [ $# -gt 0 ] && [[ $1 != -* ]]; then
    filter=(-k "$1")
    shift
fi
# Each test drives a whole device with its services, so the machine runs more than the workers: beyond eight of
# them the devices mostly wait for each other, and their time-outs come near.
workers=${VEMO_JOBS:-$((JOBS < 8 ? JOBS : 8))}
scripts/sandbox.sh pytest tests -n "$workers" "${filter[@]}" "$@"
# Without 32-bit code on the machine, the delivery runs only in the emulated machine, which has its own kernel.
if [ -n "$NO_32_BIT" ] && [ ${#filter[@]} = 0 ]; then
    scripts/delivery.sh
fi
