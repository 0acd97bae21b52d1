# Shared by the scripts in this folder. Source it; it runs nothing.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export VEMO_CACHE=${VEMO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vemo}
JOBS=${VEMO_JOBS:-$(nproc)}

say() { printf '==> %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

triplet_of() {
    case $1 in
        x64) echo x86_64-w64-mingw32 ;;
        x86) echo i686-w64-mingw32 ;;
        *) die "unknown architecture '$1': x64 or x86" ;;
    esac
}

# The build that the test devices run: the delivery, x86, where the kernel runs 32-bit code (Wine's 32-bit loader
# starts), else x64. VEMO_ARCH chooses one. Sets ARCH, DEVICES to the line that says what runs where, and NO_32_BIT
# when the machine cannot run the delivery itself.
choose_devices() {
    NO_32_BIT=
    if [ -n "${VEMO_ARCH:-}" ]; then
        ARCH=$VEMO_ARCH
    elif /usr/lib/wine/wine --version > /dev/null 2>&1; then
        ARCH=x86
    else
        ARCH=x64 NO_32_BIT=1
    fi
    triplet_of "$ARCH" > /dev/null
    if [ "$ARCH" = x86 ]; then
        DEVICES="devices: the x86 build, the delivery, installed by its install.cmd on a 64-bit Windows, and on a 32-bit one for what depends on the width"
    elif [ -n "${VEMO_ARCH:-}" ]; then
        DEVICES="devices: the x64 build, as VEMO_ARCH asks; the delivery is not run"
    else
        DEVICES="devices: the x64 build, as this machine's kernel runs no 32-bit code; the delivery runs in the emulated machine"
    fi
    export VEMO_ARCH=$ARCH
}
