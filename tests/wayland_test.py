#!/usr/bin/env python3
"""The real game under a headless Wayland compositor.

Starts sway with its headless back end (support/sway_session.py)
with one output of each size 640x480, 1280x720 and 720x720, and the game
on the compatibility layer (--compat) over SDL2's Wayland driver; there it
takes the plain SDL path, as on a handheld's compositor. On each output,
checked on screenshots (grim) against the frames the game draws headless
(x11_frames): the notice page shows at the largest whole multiple that
fits, centred (a window the compositor tiles over the whole output, or
full screen on the 640x480 one, too small for a 2x window with panels);
Return twice, typed through the compositor's virtual keyboard (wtype),
reaches the title menu. The game is pelk_cadence, the real game reporting
what its desktop layer did: it never loads or calls its X11 code here. At
1280x720 the driver is not named (SDL_VIDEODRIVER unset, no DISPLAY): the
game finds the compositor itself.

Exits 77 (skipped) when sway, grim or wtype is missing, or without --compat.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ppm import read_ppm  # noqa: E402
from sway_session import Sway, SwayFailure  # noqa: E402
from x11_session import H, PRECISION, W, Failure, FrameReport, Shot  # noqa: E402

SKIP = 77
TIMEOUT = 20.0
OUTPUTS = (((640, 480), "wayland"), ((1280, 720), None), ((720, 720), "wayland"))


class Compositor:
    """A headless sway (sway_session.py) whose seat has a keyboard: the
    headless seat has none, and a window is given the keyboard only while
    the seat has one, so a virtual one is kept for the whole run; the keys
    then come from short-lived others (wtype)."""

    def __init__(self, workdir, size):
        try:
            self.sway = Sway(size[0], size[1], workdir)
        except SwayFailure as e:
            raise Failure(str(e))
        self.keyboard = subprocess.Popen(["wtype", "-s", "600000"], env=self.env(), stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "SDL_VIDEODRIVER", "LD_LIBRARY_PATH")}
        env.update(self.sway.env())
        return env

    def shot(self):
        taken = self.sway.screenshot()
        if taken is None:
            raise Failure("grim took no screenshot")
        return Shot(*taken)

    def key(self, name, seconds=0.05):
        subprocess.run(["wtype", "-P", name, "-s", str(int(seconds * 1000)), "-p", name], env=self.env(),
                       check=True, timeout=30)

    def close(self):
        if self.keyboard.poll() is None:
            self.keyboard.kill()
        self.keyboard.wait()
        self.sway.close()


def wait_page(comp, game, name, reference, size, workdir):
    """Waits until the output shows the page at the largest whole multiple, centred."""
    scale = min(size[0] // W, size[1] // H)
    x0, y0 = (size[0] - W * scale) // 2, (size[1] - H * scale) // 2
    deadline = time.monotonic() + TIMEOUT
    while True:
        if game.poll() is not None:
            raise Failure(f"waiting for the {name} page: the game ended with status {game.returncode}")
        shot = comp.shot()
        if (shot.width, shot.height) == size and shot.picture(x0, y0, scale) == reference and \
                shot.black_around((0, 0, size[0], size[1]), x0, y0, W * scale, H * scale):
            return scale, (x0, y0)
        if time.monotonic() > deadline:
            path = os.path.join(workdir, f"failed-{name}-{size[0]}x{size[1]}.ppm")
            shot.save_ppm(path)
            raise Failure(f"timed out waiting for the {name} page at {scale}x, at {x0},{y0} on black "
                          f"(last screenshot: {path})")
        time.sleep(0.05)


def check_output(args, refs, size, driver, workdir):
    comp = Compositor(workdir, size)
    game = None
    try:
        env = comp.env()
        env["LD_LIBRARY_PATH"] = args.compat
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        if driver:
            env["SDL_VIDEODRIVER"] = driver
        log = open(os.path.join(workdir, f"game-{size[0]}x{size[1]}.log"), "w")
        game = subprocess.Popen([args.game], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=log, text=True)
        report = FrameReport(game.stdout)
        scale, at = wait_page(comp, game, "notice", refs["notice"], size, workdir)
        comp.key("Return")
        wait_page(comp, game, "logo", refs["logo"], size, workdir)
        comp.key("Return")
        wait_page(comp, game, "title menu", refs["menu"], size, workdir)
        loads, calls, shows = report.x11
        if (loads, calls, shows) != (0, 0, 0):
            raise Failure(f"on Wayland the game's X11 code was loaded or called: {report.x11}")
        how = f"SDL_VIDEODRIVER={driver}" if driver else "no driver named"
        print(f"{size[0]}x{size[1]} ({how}): notice, logo and title menu by Return at {scale}x, at {at[0]},{at[1]}; "
              "X11 neither loaded nor called: ok")
    finally:
        if game is not None and game.poll() is None:
            game.kill()
            game.wait()
        comp.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True, help="pelk_cadence")
    parser.add_argument("--frames", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--compat", help="folder of the compatibility layer's libSDL-1.2.so.0")
    args = parser.parse_args()
    missing = [t for t in ("sway", "grim", "wtype") if shutil.which(t) is None]
    if missing or not args.compat:
        print(f"{', '.join(missing) or 'the compatibility layer'} missing: skipped")
        return SKIP
    os.makedirs(args.workdir, exist_ok=True)
    workdir = tempfile.mkdtemp(dir=os.path.abspath(args.workdir))
    os.chmod(workdir, 0o755)
    subprocess.run([args.frames, workdir], env=dict(os.environ, SDL_VIDEODRIVER="dummy"), check=True, timeout=120)
    refs = {name: read_ppm(os.path.join(workdir, name + ".ppm"), (W, H), PRECISION)[2]
            for name in ("notice", "logo", "menu")}
    try:
        for size, driver in OUTPUTS:
            check_output(args, refs, size, driver, workdir)
    except Failure as e:
        print(f"FAIL: {e}")
        return 1
    shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
