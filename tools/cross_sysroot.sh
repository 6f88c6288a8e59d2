#!/bin/sh
# Unpacks Debian's libraries for another architecture into a folder, for
# building pelk with a cross compiler and running it under qemu-user.  The
# host's packages stay as they are: apt runs with a private state and cache
# (the host's sources and keys), downloads the packages, and `dpkg -x`
# unpacks them; nothing is installed.
# KIND is `build` (the default: the host's Debian release, the C library from
# the cross compiler), `old-build` (Debian bullseye, glibc 2.31, with its C
# library, start files and C++ run-time to build against, for the handheld
# port), `old-run` (bullseye's C library, C++ run-time and SDL2 with what
# it needs, and a shell: a handheld firmware as the port's test sees it) or
# `new-run` (the same of the host's release, a firmware with a newer C
# library); `old-run-wayland` is old-run with EGL, for a Wayland compositor.
#   usage: cross_sysroot.sh ARCH DIR [KIND]     (ARCH: armhf, arm64, armel, s390x)
set -e
arch=$1
dir=$2
kind=${3:-build}
[ -n "$arch" ] && [ -n "$dir" ] || { echo "usage: $0 ARCH DIR [build|old-build|old-run|old-run-wayland|new-run]" >&2; exit 2; }

# What the build links against. The -dev packages come alone (their own
# dependencies are only for other ways of linking); the libraries come with
# everything they need at run time, the C and C++ run-time included, so
# that qemu finds a whole system below DIR.
# The desktop machine is built with the headers of X11 and its shared-memory
# extension (it loads their libraries at run time, when SDL's window is an
# X11 one; the X test runs it so under qemu); the PNG writer packs with zlib.
DEV="libsdl1.2-dev libgtest-dev libfreetype-dev libx11-dev libxext-dev x11proto-dev
libxcb1-dev libxau-dev libxdmcp-dev zlib1g-dev"
RUNTIME="libsdl1.2debian libfreetype6 libstdc++6 libc6 libgcc-s1 libx11-6 libxext6 zlib1g"
case "$kind" in
    build) ;;
    old-build)
        export TARGET_SUITE=bullseye
        # The cross compiler's own C library and C++ run-time are newer: the
        # port takes these, and bullseye's compiler's, from the root instead.
        DEV="$DEV libc6-dev linux-libc-dev libcrypt-dev libstdc++-10-dev libgcc-10-dev" ;;
    old-run)
        export TARGET_SUITE=bullseye
        DEV=""
        RUNTIME="libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0 bash busybox" ;;
    # A firmware under a Wayland compositor also has EGL, which bullseye's
    # SDL2 needs for any window there: Mesa's, drawing in software.
    old-run-wayland)
        export TARGET_SUITE=bullseye
        DEV=""
        RUNTIME="libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0 bash busybox libegl1 libegl-mesa0 libgl1-mesa-dri libgles2 libgl1" ;;
    new-run) RUNTIME="libc6 libstdc++6 libgcc-s1 libsdl2-2.0-0" ;;
    *) echo "$0: no sysroot kind '$kind' (build, old-build, old-run, old-run-wayland, new-run)" >&2; exit 2 ;;
esac

stamp="$dir/.complete"
want="$arch $DEV $RUNTIME"
[ "$kind" = build ] || want="$kind $want"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
    exit 0
fi

here=$(cd "$(dirname "$0")" && pwd)
apt_dir="$dir.apt"
rm -rf "$dir" "$apt_dir"
mkdir -p "$dir" "$apt_dir/debs"

apt_private() {
    sh "$here/target_apt.sh" "$arch" "$apt_dir" "$@"
}

echo "sysroot: package lists for $arch" >&2
apt_private update >/dev/null
echo "sysroot: downloading $DEV $RUNTIME and their run-time dependencies" >&2
apt_private install -y --download-only --no-install-recommends $RUNTIME >/dev/null
[ -z "$DEV" ] || (cd "$apt_dir/debs" && apt_private download $DEV >/dev/null)

# The libraries' symbols and shlibs files go to DIR/DEBIAN, where
# dpkg-shlibdeps reads them for programs linked against DIR (packaging).
mkdir -p "$dir/DEBIAN"
for deb in "$apt_dir"/archives/*.deb "$apt_dir"/debs/*.deb; do
    [ -f "$deb" ] || continue
    dpkg -x "$deb" "$dir"
    for member in symbols shlibs; do
        dpkg-deb --info "$deb" "$member" >> "$dir/DEBIAN/$member" 2>/dev/null || true
    done
done

# Absolute symbolic links inside the packages point at the host's files:
# point them into DIR so that the linker and qemu stay inside it. A
# firmware's root is entered as / (proot), where they are right as they are.
case $kind in *-run) ;; *) false ;; esac || find "$dir" -type l | while read -r link; do
    target=$(readlink "$link")
    case "$target" in
        /*) ln -sfn "$dir$target" "$link" ;;
    esac
done

# The package lists stay, for the packages' dependency check.
rm -rf "$apt_dir/archives" "$apt_dir/debs"
echo "$want" > "$stamp"
echo "sysroot: $arch ready in $dir" >&2
