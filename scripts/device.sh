#!/usr/bin/env bash
# device.sh -- COMMAND...: runs a Linux command beside a freshly booted device.
. "$(dirname "$0")/common.sh"

[ "${1:-}" != -- ] || shift
[ $# -gt 0 ] || die "usage: ./dev device -- COMMAND..."
"$ROOT/scripts/build.sh" x64 >&2
exec "$ROOT/scripts/sandbox.sh" harness.beside "$@"
