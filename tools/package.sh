#!/bin/sh
# Builds the Debian package of pelk from a finished build: stages
# `cmake --install` under /usr, adds the documents Debian asks for, writes the
# control file for the architecture, builds the .deb with dpkg-deb and
# checks it with lintian (no error allowed).
#   usage: package.sh ARCH BUILD_DIR OUT_DIR [SYSROOT]
# SYSROOT (a cross build's, from tools/cross_sysroot.sh) holds the target
# libraries whose symbols files give the minimum versions of the dependencies.
set -e
arch=$1
build=$(cd "$2" && pwd)
mkdir -p "$3"
out=$(cd "$3" && pwd)
sysroot=$4
src=$(cd "$(dirname "$0")/.." && pwd)

# The version is the project's, from CMake.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package: no project version in $build" >&2; exit 1; }

# The host's strip, or the cross build's.
strip=strip
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    strip=$(sh "$src/tools/cross_arch.sh" "$arch" | cut -d' ' -f1)-strip
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/pelk
mkdir -p "$stage/DEBIAN"

# cmake --install records what it wrote in the build's install_manifest.txt;
# keep the one of the last real install.
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp "$manifest" "$work/manifest"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
if [ -f "$work/manifest" ]; then mv "$work/manifest" "$manifest"; else rm -f "$manifest"; fi

# Debian wants games in /usr/games, stripped programs, compressed manual
# pages and changelogs, and the copyright file; directories 755.
mkdir -p "$stage/usr/games"
mv "$stage/usr/bin/pelk" "$stage/usr/games/pelk"
rmdir "$stage/usr/bin"
$strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage/usr/games/pelk"
gzip -9n "$stage/usr/share/man/man6/pelk.6"
doc=$stage/usr/share/doc/pelk
mkdir -p "$doc"
install -m 644 "$src/dist/copyright" "$doc/copyright"
gzip -9nc "$src/dist/changelog" > "$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"
find "$stage" -type d -exec chmod 755 {} +

# Dependencies from the libraries' symbols files (dpkg-shlibdeps): the host's
# installed packages, or a cross build's sysroot. SDL 1.2 comes as the
# classic library or as the compatibility layer over SDL2: either will do.
mkdir -p "$work/src/debian"
printf 'Source: pelk\n\nPackage: pelk\nArchitecture: any\n' > "$work/src/debian/control"
shlib_args=""
[ -n "$sysroot" ] && shlib_args="-S$(cd "$sysroot" && pwd)"
depends=$(cd "$work/src" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O --warnings=0 $shlib_args \
    "$stage/usr/games/pelk" | sed -n 's/^shlibs:Depends=//p')
case "$depends" in
    *libsdl1.2debian*) ;;
    *) echo "package: no SDL 1.2 dependency found in '$depends'" >&2; exit 1 ;;
esac
depends=$(echo "$depends" | sed 's/libsdl1\.2debian ([^)]*)/& | libsdl1.2-compat/')

size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat > "$stage/DEBIAN/control" <<EOF
Package: pelk
Version: $version
Architecture: $arch
Maintainer: pelk developers <dev@pelk.example>
Installed-Size: $size
Depends: $depends
Section: games
Priority: optional
Description: tile puzzle: guide a figure over crumbling tiles
 A single-player puzzle on a field of 20 by 12 tiles that crumble behind
 the figure: single tiles vanish once it steps off them, double tiles turn
 single, one-way tiles, arrows and teleporters steer it. Clear every
 crumbling tile and stop on solid ground before the countdown runs out.
 .
 32 levels with a password each, two difficulties, lives and a score. It
 draws a 320x240 picture through SDL 1.2, enlarged by whole multiples on a
 desktop and full screen on small displays such as ARM Linux handhelds.
EOF
(cd "$stage" && find usr -type f -exec md5sum {} + | sort -k2) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb=$out/pelk_${version}_$arch.deb
rm -f "$out"/pelk_*_"$arch".deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package: $deb ($(du -k "$deb" | cut -f1) KiB), Depends: $depends"

# lintian: errors fail the package; warnings are shown.
lintian --fail-on error --tag-display-limit 0 --allow-root "$deb"
echo "package: lintian found no error in $(basename "$deb")"
