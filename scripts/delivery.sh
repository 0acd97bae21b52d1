#!/usr/bin/env bash
# delivery.sh: runs the 32-bit delivery in an emulated machine that has Wine in both widths.
# delivery.sh --machine-only: makes the machine and prints where its root and its start-up lie.
#
# The machine is a Debian root in a folder, a Debian kernel and a small busybox start-up, all cached under a key
# made of their recipe: only the first run builds them. It has one processor, no network, and three shares: its own
# root (read-only), a run folder with the package, the scripts of tests/delivery and the result file, and the cache
# of the Wine prefix that the first run made.
. "$(dirname "$0")/common.sh"

SUITE=bookworm
MIRROR=${VEMO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
SECURITY_MIRROR=${VEMO_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
# What the machine's root has beyond a minimal Debian; the i386 half of Wine comes later, as dpkg needs the
# architecture first.
ROOT_PACKAGES=iproute2,procps,python3,xvfb,xauth,fonts-wine,kmod
WINE_PACKAGES="wine wine64 wine32:i386 libwine:i386 x11-utils"
# The modules that reach the shares, each after those that it needs, and the network card that leads nowhere.
MODULES="virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci netfs fscache 9pnet 9pnet_virtio 9p
    dummy"
# The machine's cache; VEMO_MACHINES moves it, to measure a first run, say.
MACHINES=${VEMO_MACHINES:-$VEMO_CACHE/machine}
MACHINE_MEMORY=${VEMO_MACHINE_MEMORY:-4096}
# A whole run on one emulated processor; the machine is stopped past it.
MACHINE_TIMEOUT=${VEMO_MACHINE_TIMEOUT:-2400}

# A key for each half of the machine, made of what builds it.
root_key() {
    { declare -p SUITE ROOT_PACKAGES WINE_PACKAGES; sed -n '/^in_root()/,/^}/p; /^make_root()/,/^}/p' "$0"; } |
        sha256sum | cut -c1-12
}

start_key() {
    { declare -p MODULES; sed -n '/^make_start()/,/^}/p' "$0"; cat "$ROOT/tests/delivery/init"; } |
        sha256sum | cut -c1-12
}

# cached FOLDER COMMAND...: makes FOLDER with COMMAND FOLDER unless it is there, under the cache's lock.
cached() {
    local folder=$1
    shift
    [ ! -e "$folder" ] || return 0
    local unfinished=$folder.unfinished
    rm -rf --one-file-system "$unfinished" "$unfinished.log"
    mkdir -p "$unfinished"
    "$@" "$unfinished"
    [ ! -e "$unfinished.log" ] || mv "$unfinished.log" "$folder.log"
    mv "$unfinished" "$folder"
}

in_root() {
    local root=$1
    shift
    # A private mount namespace: the root's /proc and /dev go away with the command, however it ends.
    unshare --mount --fork sh -c 'root=$1; shift
        mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev" &&
        exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"' \
        sh "$root" "$@"
}

make_root() {
    local root=$1
    say "making the emulated machine's root with debootstrap, once"
    # In a mount namespace of its own, so that the file systems it mounts inside the root end with it.
    unshare --mount debootstrap --variant=minbase --include="$ROOT_PACKAGES" "$SUITE" "$root" "$MIRROR" \
        > "$root.log" 2>&1 || { tail -20 "$root.log" >&2; die "debootstrap failed; its log is $root.log"; }
    cat > "$root/etc/apt/sources.list" <<EOF
deb $MIRROR $SUITE main
deb $SECURITY_MIRROR $SUITE-security main
EOF
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    in_root "$root" dpkg --add-architecture i386
    in_root "$root" apt-get -qq update
    # shellcheck disable=SC2086
    in_root "$root" apt-get -qq install -y --no-install-recommends $WINE_PACKAGES >> "$root.log" 2>&1 ||
        { tail -20 "$root.log" >&2; die "installing Wine in the machine's root failed; its log is $root.log"; }
    # The kernel comes as a package and the machine needs no boot loader. The package is unpacked into a folder of its
    # own: over the root, its /lib would replace the root's link to /usr/lib.
    in_root "$root" sh -c 'cd /tmp && apt-get -qq download linux-image-amd64 &&
        image=$(apt-cache depends linux-image-amd64 | sed -n "s/.*Depends: \(linux-image-[^ ]*\)/\1/p" | head -1) &&
        apt-get -qq download "$image"'
    for package in "$root"/tmp/linux-image-*.deb; do dpkg-deb -x "$package" "$root/boot/kernel"; done
    rm -f "$root"/tmp/*.deb
    in_root "$root" apt-get -qq clean
    echo "thinclient" > "$root/etc/hostname"
    printf '127.0.0.1 localhost\n127.0.1.1 thinclient\n' > "$root/etc/hosts"
}

# The start-up: busybox, the modules that reach the shares, and tests/delivery/init.
make_start() {
    local root=$1 start=$2
    local kernel version
    kernel=$(find "$root/boot/kernel/boot" -name 'vmlinuz-*' | sort | tail -1)
    version=${kernel##*/vmlinuz-}
    mkdir -p "$start/tree/bin" "$start/tree/lib/modules" "$start/tree/proc" "$start/tree/sys" "$start/tree/dev" \
        "$start/tree/root"
    cp /bin/busybox "$start/tree/bin/busybox"
    for module in $MODULES; do
        local file
        file=$(find "$root/boot/kernel/lib/modules/$version" -name "$module.ko*" | head -1)
        [ -n "$file" ] || continue
        case $file in
            *.xz) xz -dc "$file" > "$start/tree/lib/modules/$module.ko" ;;
            *) cp "$file" "$start/tree/lib/modules/$module.ko" ;;
        esac
    done
    echo "$MODULES" > "$start/tree/lib/modules/order"
    cp "$ROOT/tests/delivery/init" "$start/tree/init"
    chmod 755 "$start/tree/init"
    (cd "$start/tree" && find . | cpio -o -H newc --quiet | gzip -1) > "$start/initrd.gz"
    cp "$kernel" "$start/vmlinuz"
}

# machine: makes the machine's two halves unless they are cached, and sets MACHINE_ROOT and MACHINE_START.
machine() {
    local machines=$MACHINES
    mkdir -p "$machines"
    MACHINE_ROOT=$machines/root-$(root_key)
    MACHINE_START=$machines/start-$(start_key)
    exec 9> "$machines/lock"
    flock 9
    cached "$MACHINE_ROOT" make_root
    cached "$MACHINE_START" make_start "$MACHINE_ROOT"
    exec 9>&-
}


# make_run_folder RUN ZIP: the folder that the machine sees as /mnt: the package unpacked, the scripts that run
# inside, and the loaders.
make_run_folder() {
    local run=$1 zip=$2
    python3 -m zipfile -e "$zip" "$run/package"
    cp "$ROOT/tests/delivery/inside.py" "$ROOT/tests/harness/"{prefix,path_table}.py "$ROOT/device/paths.txt" "$run/"
    i686-w64-mingw32-gcc -O2 -static -o "$run/loader32.exe" "$ROOT/tests/delivery/loader.c" -lole32 -luuid
    x86_64-w64-mingw32-gcc -O2 -static -o "$run/loader64.exe" "$ROOT/tests/delivery/loader.c" -lole32 -luuid
    i686-w64-mingw32-gcc -O2 -static -o "$run/outside.exe" "$ROOT/tests/delivery/outside.c"
    mkdir "$run/cache"
    echo "${VEMO_SLOW:-1}" > "$run/slow"
}

# boot RUN CACHE: runs the machine until inside.py is done, and leaves its console in RUN/console.txt.
boot() {
    local run=$1 cache=$2
    local share=local,security_model=passthrough
    # Software emulation: a host that lends its processor to a nested machine was seen to hang it at once. With the
    # emulator's richest processor model, the kernel faulted where Wine returns from a system call.
    timeout --kill-after=10 "$MACHINE_TIMEOUT" qemu-system-x86_64 -accel tcg -cpu qemu64 -smp 1 \
        -m "$MACHINE_MEMORY" -nic none -display none -monitor none -no-reboot \
        -serial "file:$run/console.txt" \
        -kernel "$MACHINE_START/vmlinuz" -initrd "$MACHINE_START/initrd.gz" \
        -append "console=ttyS0 quiet panic=-1" \
        -virtfs "$share,path=$MACHINE_ROOT,mount_tag=root,readonly=on" \
        -virtfs "$share,path=$run,mount_tag=run" \
        -virtfs "$share,path=$cache,mount_tag=cache" || true
}

# report RUN: prints the table of what ran, and fails unless every step passed and the machine got to the end.
report() {
    local result=$1/result.txt
    [ -s "$result" ] || { tail -30 "$1/console.txt" >&2; die "the machine wrote no result"; }
    awk -F '\t' '{ printf "%-4s  %-52s %s\n", $2, $1, substr($3, 1, 90) }' "$result"
    local failed passed
    failed=$(awk -F '\t' '$2 != "ok"' "$result" | wc -l)
    passed=$(awk -F '\t' '$2 == "ok"' "$result" | wc -l)
    grep -q '^end	' "$result" || { failed=$((failed + 1)); echo "FAIL  the machine stopped before the end"; }
    echo "delivery: $passed passed, $failed failed"
    [ "$failed" = 0 ]
}

main() {
    [ "${1:-}" != --machine-only ] || { machine; echo "$MACHINE_ROOT $MACHINE_START"; exit; }

    cd "$ROOT"
    local zip
    zip=$(scripts/package.sh | tail -1)
    machine
    # The prefix is Wine's own work, so the root's key is its key.
    prefix_cache=$MACHINES/prefix-$(basename "$MACHINE_ROOT")
    mkdir -p "$prefix_cache" "$VEMO_CACHE/scratch"
    run=$(mktemp -d "$VEMO_CACHE/scratch/delivery-XXXXXX")
    trap 'rm -rf --one-file-system "$run"' EXIT
    make_run_folder "$run" "$zip"
    say "running the 32-bit delivery in the emulated machine"
    started=$SECONDS
    boot "$run" "$prefix_cache"
    say "the machine ran $((SECONDS - started)) s"
    # What the machine printed and found stays in the build folder.
    mkdir -p build/x86/delivery
    rm -f build/x86/delivery/*
    for file in console result xplog crashes; do
        [ ! -e "$run/$file.txt" ] || cp "$run/$file.txt" build/x86/delivery/
    done
    report "$run"
}

# All of it is read before it runs, so that an edit of this file cannot reach a run under way.
main "$@"
