#!/bin/sh
# The one table of the cross builds' architectures: prints, for a Debian
# architecture name, its GNU triplet, CMake's processor name, the qemu-user
# program that runs it and the name the handheld port gives its binaries.
# Fails for other names.
#   usage: cross_arch.sh ARCH
set -e
case "$1" in
    armhf) echo "arm-linux-gnueabihf arm qemu-arm armhf" ;;
    armel) echo "arm-linux-gnueabi arm qemu-arm armel" ;;
    arm64) echo "aarch64-linux-gnu aarch64 qemu-aarch64 aarch64" ;;
    s390x) echo "s390x-linux-gnu s390x qemu-s390x s390x" ;;
    *) echo "no cross build for '$1' (armhf, arm64, armel, s390x)" >&2; exit 1 ;;
esac
