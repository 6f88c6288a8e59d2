#!/bin/sh
# Installs the Debian packages that building, running and testing pelk need,
# when any is missing. Uses sudo when not run as root. `setup.sh fuzz` also
# installs the fuzzing compiler, which only `make fuzz` needs; `package` the
# Debian packaging tools; `cross ARCH` the cross compiler for a Debian
# architecture (armhf, arm64, armel, s390x), qemu-user and the packaging
# tools; `web` what the web build and its browser test need; `port` and
# `port-test` what the handheld port and its tests need.
set -e

# Build and tests. SDL 1.2 comes either as the classic library or as the
# compatibility layer; both provide pkg-config's "sdl".
PACKAGES="cmake make g++ pkg-config libgtest-dev libbenchmark-dev xvfb xdotool x11-utils
imagemagick desktop-file-utils valgrind"
# The test in a real X server: its driver, and xwd for screenshots.
PACKAGES="$PACKAGES python3 x11-apps"
# The desktop layer places its window and draws into the compatibility
# layer's through X11 (and its shared-memory extension), whose headers it is
# built with and whose libraries it loads at run time; the X test and the
# frame-cadence benchmark also run the game on the SDL 1.2 compatibility
# layer (tools/sdl_compat.sh unpacks it), which needs SDL2.
PACKAGES="$PACKAGES libx11-dev libxext-dev libsdl2-2.0-0"
# The test under a headless Wayland compositor: sway, its screenshots
# (grim) and key presses (wtype).
PACKAGES="$PACKAGES sway grim wtype"

# The picture generator reads letter outlines with FreeType from the DejaVu
# fonts (Bitstream Vera licence with public-domain changes; the math font
# under the GUST Font License), both free to render into pictures.
PACKAGES="$PACKAGES libfreetype-dev zlib1g-dev fonts-dejavu-core fonts-dejavu-extra"

case "$1" in
    fuzz) PACKAGES="$PACKAGES clang libclang-rt-dev" ;;
    package) PACKAGES="$PACKAGES dpkg-dev lintian" ;;
    cross)
        triplet=$(sh "$(dirname "$0")/cross_arch.sh" "$2" | cut -d' ' -f1)
        PACKAGES="$PACKAGES g++-$triplet qemu-user dpkg-dev lintian" ;;
    # The handheld port (make port, port-test): both cross compilers,
    # qemu-user, Debian's patchelf for the SDL 1.2 layer, zip, and proot to
    # enter a firmware's root; its full test also runs headless sway.
    port) PACKAGES="$PACKAGES g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user patchelf zip unzip proot" ;;
    port-test) PACKAGES="$PACKAGES g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user patchelf zip unzip proot sway grim" ;;
    # The web build (make web) and its test: emscripten and the browser the
    # test drives through the DevTools protocol.
    web) PACKAGES="$PACKAGES emscripten chromium" ;;
esac

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if ! pkg-config --exists sdl 2>/dev/null; then
    missing="$missing libsdl1.2-dev"
fi

[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "setup: missing packages:$missing (run as root or install sudo)" >&2
    exit 1
fi
echo "setup: installing$missing" >&2
$SUDO apt-get update -qq >&2
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing >&2
