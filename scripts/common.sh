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
