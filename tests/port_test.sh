#!/bin/sh
# The handheld port's zip (make port), tried as a player's firmware would:
#   port_test.sh layout ZIP        the port layout, port.json, the script's mode
#   port_test.sh floor ZIP         every ELF file needs no C-library version
#                                  above GLIBC_2.30, no GLIBCXX or CXXABI
#                                  version, and no X11 library
#   port_test.sh floor-refuses ZIP DIR
#                                  the same check fails on the zip with the
#                                  layer as Debian ships it (found in DIR) in
#                                  place of the port's
#   port_test.sh start ZIP ARCH ROOT WORKDIR
#       unpacks the zip into a firmware's ports folder beside a stand-in
#       control folder (control.txt setting DEVICE_ARCH and GPTOKEYB, a stub
#       mapper that records its arguments), enters ROOT (bullseye's C
#       library, C++ run-time and SDL2 only, no SDL 1.2) through proot and
#       qemu-user, and runs Pelk.sh on SDL2's dummy display: the game must
#       pass the notice and logo pages on scripted presses and leave from
#       the title menu with status 0 on Escape, and the mapper must have
#       been given pelk.gptk.
#   port_test.sh run ZIP ARCH ROOT WORKDIR
#       the game alone on the same presses under qemu-user -L ROOT (a root
#       of another C library, without a shell): status 0.
# Exits 77 (skipped) when the zip has not been built.
set -e
what=$1
zip=$2
[ -f "$zip" ] || { echo "port test: no $zip (make port)" >&2; exit 77; }
fail() { echo "port test: $*" >&2; exit 1; }

tools=$(cd "$(dirname "$0")/../tools" && pwd)

# The port's name of a Debian architecture and its emulator, from the one
# table of architectures: name, qemu.
port_arch() {
    case "$1" in
        arm64|armhf) ;;
        *) fail "no port for $1" ;;
    esac
    qemu=$(sh "$tools/cross_arch.sh" "$1" | cut -d' ' -f3)
    name=$(sh "$tools/cross_arch.sh" "$1" | cut -d' ' -f4)
}

case "$what" in
layout)
    listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
    for f in pelk/Pelk.sh pelk/port.json pelk/README.md pelk/screenshot.png pelk/gameinfo.xml \
             pelk/pelk/pelk.aarch64 pelk/pelk/pelk.armhf pelk/pelk/pelk.gptk \
             pelk/pelk/libs.aarch64/libSDL-1.2.so.0 pelk/pelk/libs.armhf/libSDL-1.2.so.0 \
             pelk/pelk/licenses/pelk.txt pelk/pelk/licenses/sdl12-compat.txt \
             pelk/pelk/licenses/gcc-runtime.txt pelk/pelk/licenses/glibc.txt; do
        echo "$listing" | grep -qx "$f" || fail "$f missing from the zip"
    done
    extra=$(echo "$listing" | grep -v '^pelk/' || true)
    [ -z "$extra" ] || fail "files outside the top folder pelk/: $extra"
    # The script and the games must keep their mode bits.
    for f in pelk/Pelk.sh pelk/pelk/pelk.aarch64 pelk/pelk/pelk.armhf; do
        unzip -Z "$zip" "$f" | grep -q '^-rwxr-xr-x' || fail "$f is not executable in the zip"
    done
    unzip -p "$zip" pelk/port.json | python3 -c '
import json, sys
p = json.load(sys.stdin)
a = p["attr"]
assert p["name"] == "pelk.zip" and sorted(p["items"]) == ["Pelk.sh", "pelk"], p
for key in ("title", "desc", "genres", "arch", "min_glibc", "rtr"):
    assert key in a, key
assert sorted(a["arch"]) == ["aarch64", "armhf"] and a["min_glibc"] == "2.30" and a["rtr"] is True, a
' || fail "port.json lacks its fields"
    unzip -p "$zip" pelk/gameinfo.xml | python3 -c 'import sys, xml.dom.minidom as m; m.parseString(sys.stdin.read())' ||
        fail "gameinfo.xml is not XML"
    unzip -p "$zip" pelk/screenshot.png | head -c 8 | od -An -c | grep -q 'P   N   G' || fail "screenshot.png is not a PNG"
    gptk=$(unzip -p "$zip" pelk/pelk/pelk.gptk)
    for line in "back = esc" "start = enter" "a = space" "up = up" "left_analog_left = left"; do
        echo "$gptk" | grep -qx "$line" || fail "pelk.gptk lacks '$line'"
    done
    echo "port layout: ok"
    ;;
floor)
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    unzip -q "$zip" -d "$dir"
    count=0
    for f in $(find "$dir" -type f); do
        head -c 4 "$f" | grep -q 'ELF' || continue
        count=$((count + 1))
        name=${f#$dir/}
        # Versions its symbols carry, and those its list of needs names (weak ones aside).
        versions=$( (objdump -T "$f" | grep -o '(GLIBC[A-Z]*_[0-9.]*)\|CXXABI_[0-9.]*' | tr -d '()';
                     readelf -V "$f" | sed -n 's/.*Name: \(GLIBC[A-Z]*_[0-9.]*\)  Flags: none.*/\1/p') | sort -u)
        top=$(echo "$versions" | sed -n 's/^GLIBC_//p' | sort -V | tail -n 1)
        echo "$name: highest GLIBC_$top"
        [ -n "$top" ] || fail "$name needs no C-library version at all: not read"
        [ "$(printf '%s\n2.30\n' "$top" | sort -V | tail -n 1)" = 2.30 ] || fail "$name needs GLIBC_$top, above 2.30"
        cxx=$(echo "$versions" | grep -E '^(GLIBCXX|CXXABI)_' || true)
        [ -z "$cxx" ] || fail "$name needs the C++ run-time's $cxx"
        x11=$(readelf -d "$f" | grep NEEDED | grep -E 'libX|libxcb|libwayland' || true)
        [ -z "$x11" ] || fail "$name needs window-system libraries: $x11"
    done
    [ "$count" -ge 4 ] || fail "only $count ELF files in the zip"
    echo "C-library floor: $count ELF files, none above GLIBC_2.30: ok"
    ;;
floor-refuses)
    lib=$(find "$3" -name 'libSDL-1.2.so.*.*' -type f | head -n 1)
    [ -n "$lib" ] || exit 77
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    mkdir -p "$dir/pelk/pelk/libs.aarch64"
    cp "$zip" "$dir/bad.zip"
    cp "$lib" "$dir/pelk/pelk/libs.aarch64/libSDL-1.2.so.0"
    (cd "$dir" && zip -q bad.zip pelk/pelk/libs.aarch64/libSDL-1.2.so.0)
    if sh "$0" floor "$dir/bad.zip" > "$dir/out.txt" 2>&1; then
        cat "$dir/out.txt"
        fail "the floor check passed the unpatched layer"
    fi
    grep -q 'libs.aarch64/libSDL-1.2.so.0 needs GLIBC_2.34, above 2.30' "$dir/out.txt" ||
        { cat "$dir/out.txt"; fail "the floor check failed for another reason"; }
    echo "the floor check refuses the layer as shipped (GLIBC_2.34): ok"
    ;;
start)
    arch=$3
    root=$(cd "$4" && pwd)
    work=$5
    port_arch "$arch"
    [ -z "$(find "$root" -name 'libSDL-1.2*')" ] || fail "the firmware's root $root holds an SDL 1.2"
    rm -rf "$work"
    mkdir -p "$work/ports/tools" "$work/bin"
    work=$(cd "$work" && pwd)
    unzip -q "$zip" -d "$work/unpacked"
    # The firmware's ports folder: the items port.json names.
    mv "$work/unpacked/pelk/Pelk.sh" "$work/unpacked/pelk/pelk" "$work/ports/"
    control=$work/ports/tools
    cat > "$control/control.txt" <<CONTROL
directory=roms
DEVICE_ARCH=$name
GPTOKEYB="/roms/ports/tools/mapper"
CONTROL
    cat > "$control/mapper" <<'STUB'
#!/bin/bash
echo "$@" > /roms/ports/tools/mapper.args
if [ "$2" = -c ] && [ -f "$3" ]; then echo "read $3" >> /roms/ports/tools/mapper.args; fi
STUB
    chmod 755 "$control/mapper"
    # The firmware's shell tools, from the root's busybox.
    for tool in dirname tee sleep cat grep; do ln -s /bin/busybox "$work/bin/$tool"; done
    # SDL2 before 2.0.16 crashes as it shuts its joysticks down when udev
    # cannot be reached, as under qemu-user: the root's 2.0.14 does.
    status=0
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        SDL_JOYSTICK_DISABLE_UDEV=1 PELK_TEST_KEYS=return,return,escape \
        timeout 180 proot -q "$qemu" -r "$root" -b /dev -b /proc -b "$work/ports:/roms/ports" -b "$work/bin:/usr/local/bin" \
        -w /roms/ports /bin/bash /roms/ports/Pelk.sh > "$work/out.txt" 2>&1 || status=$?
    cat "$work/out.txt"
    [ "$status" = 0 ] || fail "$arch: Pelk.sh ended with status $status"
    grep -q "test key escape" "$work/out.txt" || fail "$arch: the game ended before Escape was pressed"
    grep -q "test key escape" "$work/ports/pelk/log.txt" || fail "$arch: the script left no log.txt of the game"
    [ -f "$control/mapper.args" ] || fail "$arch: the mapper was not started"
    grep -qx "pelk.$name -c /roms/ports/pelk/pelk.gptk" "$control/mapper.args" &&
        grep -qx "read /roms/ports/pelk/pelk.gptk" "$control/mapper.args" ||
        fail "$arch: the mapper was not given pelk.gptk: $(cat "$control/mapper.args")"
    echo "$arch: Pelk.sh started the game on its own SDL 1.2 layer, the title menu came, Escape ended it with 0: ok"
    ;;
run)
    # The game alone (no script) under qemu-user -L ROOT, for a root without a shell.
    arch=$3
    root=$(cd "$4" && pwd)
    work=$5
    port_arch "$arch"
    rm -rf "$work"
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
    unzip -q "$zip" -d "$work"
    port=$work/pelk/pelk
    status=0
    (cd "$port" && env -i LD_LIBRARY_PATH="$port/libs.$name" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        SDL_JOYSTICK_DISABLE_UDEV=1 PELK_PAD=off PELK_TEST_KEYS=return,return,escape \
        timeout 180 "$qemu" -L "$root" "./pelk.$name") > "$work/out.txt" 2>&1 || status=$?
    cat "$work/out.txt"
    [ "$status" = 0 ] || fail "$arch: the game ended with status $status"
    grep -q "test key escape" "$work/out.txt" || fail "$arch: the game ended before Escape was pressed"
    echo "$arch: the game and its layer ran on the C library of $root, Escape ended it with 0: ok"
    ;;
*)
    echo "usage: $0 layout|floor ZIP, floor-refuses ZIP DIR, start ZIP ARCH ROOT WORKDIR, or run ZIP ARCH ROOT WORKDIR" >&2
    exit 2
    ;;
esac
