#!/usr/bin/env bash
# device.sh -- COMMAND...: runs a Linux command beside a freshly booted device, of the build that the tests run.
. "$(dirname "$0")/common.sh"

[ "${1:-}" != -- ] || shift
[ $# -gt 0 ] || die "usage: ./dev device -- COMMAND..."
choose_devices
echo "$DEVICES" >&2
"$ROOT/scripts/build.sh" "$ARCH" >&2
VEMO_IMAGES=64 exec "$ROOT/scripts/sandbox.sh" harness.beside "$@"
