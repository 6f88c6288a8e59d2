#!/usr/bin/env python3
"""The real program on an X server of a handheld's size: 854x480, 720x720
and 1280x720, no window manager, on the SDL 1.2 it was built against and on
the compatibility layer over SDL2 (--compat, the folder of its
libSDL-1.2.so.0). With no key pressed, the notice page must fill the screen
at the largest whole multiple, centred, only black around it, equal to the
frame the game draws headless (x11_frames); a window in a corner fails.

Exits 77 (skipped) when Xvfb or xwd is missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ppm import read_ppm  # noqa: E402
from x11_session import H, PRECISION, W, Failure, Session  # noqa: E402

SKIP = 77
SCREENS = ((854, 480), (720, 720), (1280, 720))
PAGE_TIMEOUT = 20.0  # seconds


def fills(s, size, notice):
    width, height = size
    scale = min(width // W, height // H)
    x, y = (width - W * scale) // 2, (height - H * scale) // 2
    deadline = time.monotonic() + PAGE_TIMEOUT
    while time.monotonic() < deadline:
        shot = s.grab()
        if shot.picture(x, y, scale) == notice and shot.black_around((0, 0, width, height), x, y, W * scale,
                                                                       H * scale):
            return scale, x, y
        time.sleep(0.2)
    shot.save_ppm(os.path.join(s.work, f"failed-{width}x{height}.ppm"))
    raise Failure(f"on {width}x{height} the notice page is not at {scale}x, {x},{y}, on black")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--game", required=True)
    parser.add_argument("--frames", nargs="+", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--compat")
    args = parser.parse_args()
    if not (shutil.which("Xvfb") and shutil.which("xwd")):
        print("skipped: no Xvfb or xwd", file=sys.stderr)
        return SKIP
    workdir = os.path.abspath(args.workdir)
    shutil.rmtree(workdir, ignore_errors=True)
    refs = os.path.join(workdir, "refs")
    os.makedirs(refs)
    subprocess.run(args.frames + [refs], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    _, _, notice = read_ppm(os.path.join(refs, "notice.ppm"), (W, H), PRECISION)
    libraries = [("classic", None)] + ([("compat", os.path.abspath(args.compat))] if args.compat else [])
    try:
        for name, library in libraries:
            for size in SCREENS:
                s = Session(os.path.abspath(args.game), workdir, library=library, screen=size)
                try:
                    s.start_xvfb()
                    s.start_game(f"pelk-{name}-{size[0]}x{size[1]}")
                    scale, x, y = fills(s, size, notice)
                    print(f"{name}, {size[0]}x{size[1]}: full screen at {scale}x, at {x},{y}: ok")
                finally:
                    s.close()
    except Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
