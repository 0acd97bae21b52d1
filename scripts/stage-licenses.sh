#!/usr/bin/env bash
# stage-licenses.sh DEPS TARGET: writes the licence text of every shipped library into TARGET, as the UTF-16 that the
# tray console shows.
. "$(dirname "$0")/common.sh"

deps=$1 target=$2

# stage NAME HEADING COPYRIGHT-FILE. Debian's files only point to the common licences, so those are appended.
stage() {
    local common
    common=$(grep -oP '/usr/share/common-licenses/[\w.-]*\w' "$3" | sort -u || true)
    {
        printf '\xef\xbb\xbf%s\n\n' "$2"
        cat "$3"
        for license in $common; do printf '\n\n%s\n\n' "${license##*/}" && cat "$license"; done
    } | tr -d '\f' | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE > "$target/$1.txt"
}

rm -rf "$target"
mkdir -p "$target"
for copyright in "$deps"/*/copyright; do
    prefix=$(dirname "$copyright")
    stage "$(basename "$prefix")" "$(cat "$prefix/version")" "$copyright"
done
stage zlib zlib /usr/share/doc/libz-mingw-w64/copyright
stage mingw-w64 "MinGW-w64 run-time libraries" /usr/share/doc/mingw-w64-common/copyright
stage gcc "GCC run-time libraries" /usr/share/doc/gcc-mingw-w64-base/copyright
