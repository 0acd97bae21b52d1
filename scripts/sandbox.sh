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
# Without its preloader, a 64-bit Wine process reserves 0x7ff00000 to 0x7fff0000, where Windows keeps the shared user
# data, only once its loader runs. The kernel puts a 64-bit process's heap anywhere in the gigabyte above the loader,
# and a heap in that range ends the process at once with 1, silently as devices run Wine; an explorer that ends so
# leaves its desktop without a display driver, on which no window can be made. With fixed addresses the heap lies
# just above the loader, and every start is alike.
no_randomization=(setarch "$(uname -m)" --addr-no-randomize)
"${no_randomization[@]}" /usr/bin/python3 -m harness.image
# This shell stays, as the first process must collect the orphans.
"${no_randomization[@]}" /usr/bin/python3 -m "$@"
exit
