#!/bin/sh
# Installs into a staging folder as `make install DESTDIR=...` does, checks
# the layout and the menu entry, then uninstalls and checks that nothing is
# left.  usage: install_test.sh BUILD_DIR
set -eu
build=$1
command -v desktop-file-validate >/dev/null 2>&1 || { echo "desktop-file-validate missing: skipped"; exit 77; }

stage=$(mktemp -d)
manifest="$build/install_manifest.txt"
saved=""
if [ -f "$manifest" ]; then
    saved=$(mktemp)
    cp "$manifest" "$saved"
fi
cleanup() {
    rm -rf "$stage"
    if [ -n "$saved" ]; then mv "$saved" "$manifest"; else rm -f "$manifest"; fi
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"
[ -x "$root/bin/pelk" ] || fail "no executable bin/pelk"
[ -f "$root/share/man/man6/pelk.6" ] || fail "no manual page"
grep -q '^\.TH PELK 6' "$root/share/man/man6/pelk.6" || fail "manual page has no title line"
desktop-file-validate "$root/share/applications/pelk.desktop" || fail "desktop entry does not validate"
grep -qx 'Exec=pelk' "$root/share/applications/pelk.desktop" || fail "desktop entry does not start pelk"
grep -qx 'Icon=pelk' "$root/share/applications/pelk.desktop" || fail "desktop entry names no icon"
for size in 32 64 128; do
    png="$root/share/icons/hicolor/${size}x${size}/apps/pelk.png"
    [ -f "$png" ] || fail "no ${size}px icon"
    # PNG signature, then the IHDR's width and height as 4-byte numbers.
    head=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    hex=$(printf '%08x' "$size")
    case "$head" in
        89504e470d0a1a0a0000000d49484452${hex}${hex}) ;;
        *) fail "${size}px icon is not a ${size}x${size} PNG ($head)" ;;
    esac
done
[ "$(grep -c "" "$manifest")" -eq 6 ] || fail "manifest lists $(grep -c "" "$manifest") files, not 6"

DESTDIR="$stage" cmake -DMANIFEST="$manifest" -P "$(dirname "$0")/../dist/uninstall.cmake" >/dev/null
left=$(find "$stage" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
echo "install layout, desktop entry and uninstall: ok"
