#!/bin/sh
# The host's half of huespin-disk's tests under Wine, where mkfs.fat,
# sfdisk, fsck.fat and mtools, Linux programs, cannot run.
#   wine_images.sh make FOLDER   makes the images the Windows tests use
#   wine_images.sh check FOLDER  checks what those tests left in them
# Without the tools, make makes nothing (the Windows tests then report
# that, as they report any lack) and check is skipped (status 77), or
# fails where HUESPIN_TESTS_REQUIRE_ALL is set.
set -eu
step=$1
folder=$2

tools_lacking() {
    for tool in mkfs.fat fsck.fat mtype sfdisk; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "needs $tool (dosfstools, mtools, fdisk), which this machine lacks"
            return 0
        fi
    done
    return 1
}

# The images, named as the Windows tests know them: a FAT12 floppy, and a
# 16 MiB disk whose one partition holds a FAT16 volume from sector 2048.
make_images() {
    rm -rf "$folder"
    mkdir -p "$folder"
    # Wine runs the tests as an unprivileged user.
    chmod 777 "$folder"
    tools_lacking && return 0
    mkfs.fat -C -i 12345678 "$folder/floppy.img" 1440 >/dev/null
    truncate -s 16M "$folder/fat16.img"
    echo 'start=2048, type=6' | sfdisk -q "$folder/fat16.img"
    mkfs.fat -F 16 -i 12345678 --offset 2048 "$folder/fat16.img" 15360 >/dev/null
    chmod 666 "$folder"/*.img
}

# fsck.fat -n on each volume alone (it takes no offset), and mtype's
# LOGO.SYS against the bytes the Windows test expected.
check_image() {
    name=$1
    first=$2
    if [ ! -f "$folder/$name.expected" ]; then
        echo "$name: the Windows test left no result"
        return 1
    fi
    volume="$folder/$name.volume"
    tail -c +$((first + 1)) "$folder/$name.img" >"$volume"
    fsck.fat -n "$volume"
    rm -f "$volume"
    mtype -i "$folder/$name.img@@$first" ::/LOGO.SYS | cmp - "$folder/$name.expected"
}

case $step in
make)
    make_images
    ;;
check)
    if tools_lacking; then
        [ -n "${HUESPIN_TESTS_REQUIRE_ALL:-}" ] && exit 1
        exit 77
    fi
    check_image floppy 0
    check_image fat16 1048576
    ;;
*)
    echo "usage: wine_images.sh make|check folder" >&2
    exit 2
    ;;
esac
