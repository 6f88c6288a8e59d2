#!/usr/bin/env python3
"""The handheld port's arm64 game under a Wayland compositor that gives its
window the whole screen, as on the handhelds whose firmware runs sway.

For 720x720, 854x480 and 1280x720: a headless sway with one output of that
size (support/sway_session.py), and the game from the zip, on its own SDL 1.2
layer over a Debian bullseye root's SDL2, started under
qemu-user (-L) with SDL2's Wayland driver (and the root's EGL, drawing in
software, which that driver needs). One scripted press of Return turns the
notice page to the logo page, which fills the whole picture; a screenshot
must show it at the largest whole multiple of 320x240 that fits, centred,
every block of scale x scale pixels one colour and equal to the frame the
game draws headless (x11_frames), with only black around it.

Exits 77 (skipped) when the zip, the root, sway, grim or qemu-aarch64 is missing.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ppm import read_ppm  # noqa: E402
from sway_session import Sway, SwayFailure, available  # noqa: E402
from x11_session import H, PRECISION, W, Shot  # noqa: E402

SKIP = 77
SCREENS = ((720, 720), (854, 480), (1280, 720))
PAGE_TIMEOUT = 90.0  # seconds: the game runs under emulation


class Failure(Exception):
    pass


def expected(width, height):
    scale = min(width // W, height // H)
    return scale, (width - W * scale) // 2, (height - H * scale) // 2


def start_game(sway, root, port, workdir):
    env = {"PATH": "/usr/bin:/bin", "HOME": "/root", "SDL_VIDEODRIVER": "wayland",
           "SDL_AUDIODRIVER": "dummy", "PELK_PAD": "off", "PELK_TEST_KEYS": "return",
           "LD_LIBRARY_PATH": os.path.join(port, "libs.aarch64"),
           # As in the start test: bullseye's SDL2 crashes at its joysticks' end without udev.
           "SDL_JOYSTICK_DISABLE_UDEV": "1", **sway.env()}
    log = open(os.path.join(workdir, f"game-{sway.size[0]}x{sway.size[1]}.log"), "w")
    # The game alone starts no program, so qemu finds the root's libraries
    # itself (-L); proot, which the start script needs, is not steady with
    # the many threads of SDL2's Wayland and software EGL under emulation.
    command = ["qemu-aarch64", "-L", root, "./pelk.aarch64"]
    return subprocess.Popen(command, cwd=port, env=env, stdout=log, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, start_new_session=True), log


def stop_game(game):
    if game.poll() is None:
        os.killpg(game.pid, signal.SIGTERM)
        try:
            game.wait(timeout=15)
        except subprocess.TimeoutExpired:
            os.killpg(game.pid, signal.SIGKILL)
            game.wait()


def check_screen(size, root, port, logo, workdir):
    width, height = size
    scale, x, y = expected(width, height)
    sway = Sway(width, height, workdir)
    game = log = None
    try:
        game, log = start_game(sway, root, port, workdir)
        deadline = time.monotonic() + PAGE_TIMEOUT
        while True:
            shot = Shot(*sway.screenshot())
            if shot.picture(x, y, scale) == logo and \
                    shot.black_around((0, 0, width, height), x, y, W * scale, H * scale):
                break
            if game.poll() is not None:
                raise Failure(f"{width}x{height}: the game ended with status {game.returncode} (see {log.name})")
            if time.monotonic() > deadline:
                path = os.path.join(workdir, f"shot-{width}x{height}.ppm")
                shot.save_ppm(path)
                raise Failure(f"{width}x{height}: no logo page at {scale}x, {x},{y}, on black; last shot {path}")
            time.sleep(0.5)
        print(f"{width}x{height}: the logo page at {scale}x, at {x},{y}, black around it: ok")
    finally:
        if game is not None:
            stop_game(game)
            log.close()
        sway.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--zip", required=True)
    parser.add_argument("--root", required=True, help="bullseye arm64 root with SDL2 and EGL")
    parser.add_argument("--frames", nargs="+", required=True, help="command of x11_frames")
    parser.add_argument("--workdir", required=True)
    args = parser.parse_args()
    missing = [what for what, ok in (("the zip", os.path.isfile(args.zip)), ("the root", os.path.isdir(args.root)),
                                     ("sway and grim", available()),
                                     ("qemu-aarch64", shutil.which("qemu-aarch64")))
               if not ok]
    if missing:
        print("skipped: no " + ", ".join(missing), file=sys.stderr)
        return SKIP

    workdir = os.path.abspath(args.workdir)
    shutil.rmtree(workdir, ignore_errors=True)
    os.makedirs(workdir)
    with zipfile.ZipFile(args.zip) as z:
        z.extractall(os.path.join(workdir, "unpacked"))
    port = os.path.join(workdir, "unpacked", "pelk", "pelk")
    os.chmod(os.path.join(port, "pelk.aarch64"), 0o755)  # zipfile keeps no modes
    refs = os.path.join(workdir, "refs")
    os.makedirs(refs)
    subprocess.run(args.frames + [refs], check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    _, _, logo = read_ppm(os.path.join(refs, "logo.ppm"), (W, H), PRECISION)

    try:
        for size in SCREENS:
            check_screen(size, os.path.abspath(args.root), port, logo, workdir)
    except (Failure, SwayFailure) as e:
        print(f"FAILED: {e}", file=sys.stderr)
        return 1
    print("the port's game fills every screen at the largest whole multiple, centred: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
