#!/bin/sh
# Unpacks Debian's SDL 1.2 compatibility layer (over SDL2) into DIR, beside
# the classic library the game is built against, so that the X test and the
# frame-cadence benchmark can run the same binary on both:
#   LD_LIBRARY_PATH=DIR build/pelk
# Prints DIR's library folder. The layer needs SDL2 at run time, which
# tools/setup.sh installs.
set -e
dir=${1:?usage: sdl_compat.sh DIR}
lib="$dir/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)/sdl12-compat"
if [ ! -e "$lib/libSDL-1.2.so.0" ]; then
    mkdir -p "$dir"
    cd "$dir"
    # A fresh machine may not have read the package lists yet.
    apt-get download libsdl1.2-compat >/dev/null 2>&1 ||
        { apt-get update -qq >/dev/null 2>&1 || true; apt-get download libsdl1.2-compat >/dev/null; }
    dpkg -x libsdl1.2-compat_*.deb .
    rm -f libsdl1.2-compat_*.deb
    cd - >/dev/null
fi
echo "$lib"
