#!/bin/sh
# Checks a built package: its dependencies resolve in Debian's archive with
# either SDL 1.2 flavour, it installs into an empty root with dpkg, the
# installed game starts (under qemu for another architecture) with SDL's
# dummy drivers and keeps running, and purging it leaves the root empty.
#   usage: package_test.sh ARCH DEB APT_DIR [SYSROOT]
# APT_DIR holds private package lists for ARCH (tools/target_apt.sh);
# SYSROOT is a cross build's, whose libraries the emulated game uses.
set -eu
arch=$1
deb=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
apt_dir=$3
sysroot=${4:-}
tools=$(cd "$(dirname "$0")/../tools" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
apt_target() { sh "$tools/target_apt.sh" "$arch" "$apt_dir" "$@"; }

# Dependencies: resolved from nothing installed, once as they come (the
# classic library) and once with the compatibility layer chosen and the
# classic library refused.
[ -n "$(ls "$apt_dir/lists" 2>/dev/null | grep Packages || true)" ] || apt_target update >/dev/null
plan=$(apt_target install -s --no-install-recommends "$deb") || fail "dependencies of $deb do not resolve"
echo "$plan" | grep -q '^Inst libsdl1.2debian ' || fail "the classic SDL 1.2 is not chosen by default"
plan=$(apt_target install -s --no-install-recommends "$deb" libsdl1.2-compat libsdl1.2debian-) \
    || fail "the SDL 1.2 compatibility layer does not satisfy $deb"
echo "$plan" | grep -q '^Inst pelk ' || fail "pelk not installed beside the compatibility layer"
echo "dependencies resolve with either SDL 1.2: ok"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: > "$root/var/lib/dpkg/status"
: > "$root/var/lib/dpkg/available"
not_root=""
[ "$(id -u)" = 0 ] || not_root="--force-not-root"
dpkg_root() { dpkg --root="$root" --log=/dev/null $not_root "$@"; }
[ "$arch" = "$(dpkg --print-architecture)" ] || dpkg_root --add-architecture "$arch"

# The root is empty, so its dependencies are not there: dpkg is told to go on.
dpkg_root --force-depends -i "$deb" >/dev/null 2>&1 || dpkg_root --force-depends -i "$deb"
dpkg_root -s pelk | grep -q '^Status: install ok installed' || fail "pelk not installed"
game=$root/usr/games/pelk
[ -x "$game" ] || fail "no executable usr/games/pelk"
for f in usr/share/applications/pelk.desktop usr/share/man/man6/pelk.6.gz \
         usr/share/doc/pelk/copyright usr/share/doc/pelk/changelog.gz \
         usr/share/icons/hicolor/32x32/apps/pelk.png usr/share/icons/hicolor/128x128/apps/pelk.png; do
    [ -f "$root/$f" ] || fail "no $f"
done

# The game has no options and waits for the player: alive after a few
# seconds (timeout's status 124) means it started up; anything else failed.
emulator=""
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    emulator="$(sh "$tools/cross_arch.sh" "$arch" | cut -d' ' -f3) -L $sysroot"
fi
status=0
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 8 $emulator "$game" >"$root/run.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "installed game ended with status $status: $(cat "$root/run.log")"
rm -f "$root/run.log"
echo "installed game starts and runs: ok"

dpkg_root -P pelk >/dev/null
dpkg_root -s pelk >/dev/null 2>&1 && fail "pelk still known to dpkg after purge"
left=$(cd "$root" && find . -path ./var -prune -o ! -type d -print)
[ -z "$left" ] || fail "purge left: $left"
[ -z "$(find "$root/usr" -mindepth 1 2>/dev/null)" ] || fail "purge left folders: $(find "$root/usr" -mindepth 1)"
echo "package $(basename "$deb"): install, run and purge in an empty root: ok"
