#!/usr/bin/env bash
# sandbox.sh MODULE [ARGUMENT...]: runs a Python module where test devices can be made.
#
# Mounts, host name and processes are private to the run, so however it ends, nothing of it is left.
# Devices lie in memory; with VEMO_ON_DISK=1 they lie on the disk, where a flush costs what it really costs.
. "$(dirname "$0")/common.sh"

if [ "$1" != --inside ]; then
    mkdir -p "$VEMO_CACHE/scratch"
    VEMO_SCRATCH=$(mktemp -d "$VEMO_CACHE/scratch/XXXXXX")
    export VEMO_SCRATCH
    trap 'rm -rf "$VEMO_SCRATCH"' EXIT
    user=()
    [ "$(id -u)" = 0 ] || user=(--map-root-user)
    unshare "${user[@]}" --mount --uts --net --pid --fork --kill-child --mount-proc "$0" --inside "$@"
    exit
fi
shift

[ -n "${VEMO_ON_DISK:-}" ] || mount -t tmpfs -o mode=700,size=90% scratch "$VEMO_SCRATCH"
export PATH=$PATH:/usr/sbin:/sbin PYTHONPATH=$ROOT/tests PYTHONDONTWRITEBYTECODE=1
/usr/bin/python3 -m harness.image
# This shell stays, as the first process must collect the orphans.
/usr/bin/python3 -m "$@"
exit
