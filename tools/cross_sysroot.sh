#!/bin/sh
# Unpacks Debian's libraries for another architecture into a folder, for
# building pelk with a cross compiler and running it under qemu-user.  The
# host's packages stay as they are: apt runs with a private state and cache
# (the host's sources and keys), downloads the packages, and `dpkg -x`
# unpacks them; nothing is installed.
#   usage: cross_sysroot.sh ARCH DIR     (ARCH: armhf, arm64, armel, s390x)
set -e
arch=$1
dir=$2
[ -n "$arch" ] && [ -n "$dir" ] || { echo "usage: $0 ARCH DIR" >&2; exit 2; }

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

stamp="$dir/.complete"
want="$arch $DEV $RUNTIME"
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
(cd "$apt_dir/debs" && apt_private download $DEV >/dev/null)

# The libraries' symbols and shlibs files go to DIR/DEBIAN, where
# dpkg-shlibdeps reads them for programs linked against DIR (packaging).
mkdir -p "$dir/DEBIAN"
for deb in "$apt_dir"/archives/*.deb "$apt_dir"/debs/*.deb; do
    dpkg -x "$deb" "$dir"
    for member in symbols shlibs; do
        dpkg-deb --info "$deb" "$member" >> "$dir/DEBIAN/$member" 2>/dev/null || true
    done
done

# Absolute symbolic links inside the packages point at the host's files:
# point them into DIR so that the linker and qemu stay inside it.
find "$dir" -type l | while read -r link; do
    target=$(readlink "$link")
    case "$target" in
        /*) ln -sfn "$dir$target" "$link" ;;
    esac
done

# The package lists stay, for the packages' dependency check.
rm -rf "$apt_dir/archives" "$apt_dir/debs"
echo "$want" > "$stamp"
echo "sysroot: $arch ready in $dir" >&2
