#!/usr/bin/env bash
# Installs those of packages.txt that the machine lacks.
. "$(dirname "$0")/common.sh"

installed=$(dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p')
missing=$(sed 's/#.*//' "$ROOT/scripts/packages.txt" | xargs -n 1 | { grep -vxF "$installed" || true; } | xargs)
[ -n "$missing" ] || exit 0

say "installing $missing"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -qq -o DPkg::Lock::Timeout=600)
as_root "${apt[@]}" update
# shellcheck disable=SC2086
as_root "${apt[@]}" install -y --no-install-recommends $missing > /dev/null
