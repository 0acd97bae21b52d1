#!/usr/bin/env bash
# Installs those of packages.txt that the machine lacks, adding the package architectures that they name.
. "$(dirname "$0")/common.sh"

wanted=$(sed 's/#.*//' "$ROOT/scripts/packages.txt" | xargs -n 1)
# A package of the machine's own architecture is named without it, as packages.txt names it.
installed=$(dpkg-query -W -f '${db:Status-Status} ${binary:Package}\n' |
    sed -n "s/^installed //; T; s/:$(dpkg --print-architecture)\$//; p")
missing=$(echo "$wanted" | { grep -vxF "$installed" || true; } | xargs)
[ -n "$missing" ] || exit 0

say "installing $missing"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=600)
# A package named as name:arch needs its architecture known to dpkg before apt can find it.
for arch in $(echo "$missing" | xargs -n 1 | sed -n 's/.*:\([a-z0-9]*\)$/\1/p' | sort -u); do
    [ "$arch" = "$(dpkg --print-architecture)" ] || dpkg --print-foreign-architectures | grep -qxF "$arch" ||
        as_root dpkg --add-architecture "$arch"
done
as_root "${apt[@]}" update
# shellcheck disable=SC2086
as_root "${apt[@]}" install -y --no-install-recommends $missing > /dev/null
