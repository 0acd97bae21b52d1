#!/usr/bin/env bash
# Takes a device through its life, from its installation to its removal, and tells each step.
. "$(dirname "$0")/common.sh"

"$ROOT/scripts/build.sh" x64
exec "$ROOT/scripts/sandbox.sh" demo
