#!/usr/bin/env bash
# Takes a device through its life, from its installation to its removal, and tells each step.
. "$(dirname "$0")/common.sh"

choose_devices
echo "$DEVICES"
"$ROOT/scripts/build.sh" "$ARCH"
VEMO_IMAGES=64 exec "$ROOT/scripts/sandbox.sh" demo
