#!/bin/sh
# Builds the handheld port's zip from finished port builds (cmake/port.cmake):
# the top folder pelk/ with the start script, port.json, gameinfo.xml,
# README.md and screenshot.png, and the port folder pelk/pelk/ with the game
# for each architecture (pelk.aarch64, pelk.armhf, stripped), its SDL 1.2
# layer in libs.ARCH/, the mapper's pelk.gptk and the licences.
# The layer is Debian's compatibility layer over SDL2 (the firmwares ship
# SDL2), which needs dlopen, dlsym and dlclose at GLIBC_2.34; older C
# libraries have them in libdl.so.2: their versions are cleared, libdl.so.2
# added, and GLIBC_2.34 dropped from the versions it needs.
#   usage: port.sh OUT.zip SCREENSHOT.png WORKDIR ARCH:BUILD_DIR:ROOT...
set -e
out=$1
screenshot=$2
work=$3
shift 3
[ -n "$out" ] && [ -f "$screenshot" ] && [ -n "$work" ] && [ $# -gt 0 ] ||
    { echo "usage: $0 OUT.zip SCREENSHOT.png WORKDIR ARCH:BUILD_DIR:ROOT..." >&2; exit 2; }
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$work" "$(dirname "$out")"
work=$(cd "$work" && pwd)
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

stage=$work/stage
rm -rf "$stage"
top=$stage/pelk
port=$top/pelk
mkdir -p "$port/licenses"
install -m 755 "$src/dist/port/Pelk.sh" "$top/Pelk.sh"
for f in port.json gameinfo.xml README.md; do
    install -m 644 "$src/dist/port/$f" "$top/$f"
done
install -m 644 "$screenshot" "$top/screenshot.png"
install -m 644 "$screenshot" "$port/screenshot.png"
install -m 644 "$src/dist/port/pelk.gptk" "$port/pelk.gptk"
install -m 644 "$src/dist/copyright" "$port/licenses/pelk.txt"

for target in "$@"; do
    arch=${target%%:*}
    rest=${target#*:}
    build=${rest%%:*}
    root=${rest#*:}
    triplet=$(sh "$src/tools/cross_arch.sh" "$arch" | cut -d' ' -f1)
    name=$(sh "$src/tools/cross_arch.sh" "$arch" | cut -d' ' -f4)

    "$triplet-strip" --strip-unneeded --remove-section=.comment -o "$port/pelk.$name" "$build/pelk"
    chmod 755 "$port/pelk.$name"

    # The layer from the host's Debian release, where it is packaged.
    layer=$work/$arch/sdl12-compat
    if [ ! -e "$layer/.complete" ]; then
        rm -rf "$layer"
        mkdir -p "$layer/debs"
        sh "$src/tools/target_apt.sh" "$arch" "$layer/apt" update >/dev/null
        (cd "$layer/debs" && sh "$src/tools/target_apt.sh" "$arch" "$layer/apt" download libsdl1.2-compat >/dev/null)
        dpkg -x "$layer"/debs/libsdl1.2-compat_*.deb "$layer/x"
        touch "$layer/.complete"
    fi
    lib=$(find "$layer/x" -name 'libSDL-1.2.so.*.*' -type f | head -n 1)
    [ -n "$lib" ] || { echo "port: no SDL 1.2 layer in the $arch package" >&2; exit 1; }
    mkdir -p "$port/libs.$name"
    cp "$lib" "$port/libs.$name/libSDL-1.2.so.0"
    patchelf --clear-symbol-version dlopen --clear-symbol-version dlsym --clear-symbol-version dlclose \
        --add-needed libdl.so.2 "$port/libs.$name/libSDL-1.2.so.0"
    python3 "$src/tools/elf_drop_version.py" "$port/libs.$name/libSDL-1.2.so.0" GLIBC_2.34
    chmod 644 "$port/libs.$name/libSDL-1.2.so.0"
    cp "$layer/x/usr/share/doc/libsdl1.2-compat/copyright" "$port/licenses/sdl12-compat.txt"
    # Linked in: GCC's C++ run-time and libgcc, and the C library's start files.
    cp "$root/usr/share/doc/libstdc++6/copyright" "$port/licenses/gcc-runtime.txt"
    cp "$root/usr/share/doc/libc6-dev/copyright" "$port/licenses/glibc.txt"
done
chmod 644 "$port"/licenses/*

# The same files give the same zip: fixed times, sorted names, no extra fields.
find "$stage" -exec touch -h -d 2000-01-01T00:00:00Z {} +
rm -f "$out"
(cd "$stage" && find pelk | LC_ALL=C sort | zip -q -X -D "$out" -@)
echo "port: wrote $out" >&2
