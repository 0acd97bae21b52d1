#!/usr/bin/env bash
# fetch-source.sh PACKAGE FOLDER: unpacks the newest downloadable version of a Debian source package.
# The source list is private, made from the machine's own, so the machine's apt set-up stays untouched.
. "$(dirname "$0")/common.sh"

package=$1 target=$2
apt_home=$VEMO_CACHE/apt
apt_options=(
    -o "Dir::Etc::SourceList=$apt_home/sources.list" -o Dir::Etc::SourceParts=-
    -o "Dir::State::Lists=$apt_home/lists" -o "Dir::Cache=$apt_home/cache" -o APT::Sandbox::User=root
)

update_lists() {
    mkdir -p "$apt_home/lists/partial" "$apt_home/cache"
    [ -z "$(find "$apt_home" -maxdepth 1 -name updated -mmin -60)" ] || return 0
    apt-get indextargets --format 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(REPO_URI) $(RELEASE) main' \
        'Identifier: Packages' 'Origin: Debian' | sort -u > "$apt_home/sources.list"
    [ -s "$apt_home/sources.list" ] || die "apt knows no Debian archive; run 'apt-get update'"
    apt-get "${apt_options[@]}" -qq update
    touch "$apt_home/updated"
}

versions_newest_first() {
    apt-cache "${apt_options[@]}" showsrc --only-source "$package" | sed -n 's/^Version: //p' | sort -urV
}

mkdir -p "$apt_home/downloads"
cd "$apt_home/downloads"
exec 9> "$apt_home/lock"
flock 9
update_lists
for version in $(versions_newest_first); do
    if apt-get "${apt_options[@]}" -qq source --download-only --only-source "$package=$version"; then
        flock -u 9
        dpkg-source --no-check --no-copy -x "${package}_${version#*:}.dsc" "$target"
        echo "$package $version" > "$target/.version"
        exit 0
    fi
done
die "no version of the source package $package can be downloaded"
