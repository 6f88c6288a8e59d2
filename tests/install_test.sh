#!/bin/sh
# Installs into a staging folder as `make install DESTDIR=...` does, checks
# the layout and the menu entry, then uninstalls and checks that nothing is
# left: no file, and no folder but one that was there before the install.
# usage: install_test.sh BUILD_DIR
set -eu
build=$1
command -v desktop-file-validate >/dev/null 2>&1 || { echo "desktop-file-validate missing: skipped"; exit 77; }

stage=$(mktemp -d)
manifest="$build/install_manifest.txt"
record="$build/install_dirs.txt"
saved=$(mktemp -d)
for f in "$manifest" "$record"; do
    [ ! -f "$f" ] || cp "$f" "$saved/"
done
cleanup() {
    rm -rf "$stage"
    for f in "$manifest" "$record"; do
        if [ -f "$saved/${f##*/}" ]; then mv "$saved/${f##*/}" "$f"; else rm -f "$f"; fi
    done
    rm -rf "$saved"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# A folder that is there before the install, empty, must be there after
# the uninstall; every other folder was the install's to make and remove.
mkdir -p "$stage/usr/share/applications"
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

DESTDIR="$stage" cmake -DMANIFEST="$manifest" -DRECORD="$record" -P "$(dirname "$0")/../dist/uninstall.cmake" >/dev/null
left=$(find "$stage" -type f)
[ -z "$left" ] || fail "uninstall left: $left"
folders=$(cd "$stage" && find . -mindepth 1 -type d | sort | tr '\n' ' ')
[ "$folders" = "./usr ./usr/share ./usr/share/applications " ] ||
    fail "uninstall left the folders $folders (only usr/share/applications was there before)"

# Installed twice, the folders the first install made still go.
rm -rf "$stage/usr"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
DESTDIR="$stage" cmake -DMANIFEST="$manifest" -DRECORD="$record" -P "$(dirname "$0")/../dist/uninstall.cmake" >/dev/null
left=$(find "$stage" -mindepth 1)
[ -z "$left" ] || fail "uninstall after two installs left: $left"
echo "install layout, desktop entry and uninstall with its folders: ok"
