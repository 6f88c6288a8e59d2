#!/usr/bin/env python3
"""Each way the desktop machine can show the game, chosen at run time.

Runs pelk_cadence (the real game with a thread that reports what the
desktop layer did, see bench/cadence_report.cpp) on each path and checks
from its report that the game runs (frames flipped and shown go on) and
which of its X11 code it took:
- headless: the classic library on SDL's dummy display, the compatibility
  layer on SDL2's dummy and offscreen drivers (--compat): plain SDL, the
  game's own X11 code neither loaded nor called, although SDL2 has libX11
  in the process for its own sake;
- --xvfb: in an X server, the classic library with X11 loaded for its
  window's extras but showing through SDL, and the compatibility layer
  showing through the X11 canvas.

Exits 77 (skipped) when Xvfb is needed and missing.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_session import Failure, FrameReport, Session  # noqa: E402

SKIP = 77
RUN_SECONDS = 1.5


def watch(proc, what):
    """The report after RUN_SECONDS, and a second later, of a running game."""
    report = FrameReport(proc.stdout)
    time.sleep(RUN_SECONDS)
    first = report.latest, report.x11
    time.sleep(1.0)
    second = report.latest, report.x11
    if proc.poll() is not None:
        raise Failure(f"{what}: the game ended with status {proc.returncode}")
    (ms0, flipped0, shown0), _ = first
    (ms1, flipped1, shown1), x11 = second
    if ms1 <= ms0 or flipped1 <= flipped0 or shown1 < 1:
        raise Failure(f"{what}: the game does not run: reports {first} then {second}")
    return x11


def expect(what, x11, loaded, canvas):
    loads, calls, shows = x11
    if loaded and (loads != 1 or calls < 1):
        raise Failure(f"{what}: its X11 extra was not taken (loads {loads}, calls {calls})")
    if not loaded and (loads, calls, shows) != (0, 0, 0):
        raise Failure(f"{what}: its X11 code was loaded or called: loads {loads}, calls {calls}, shows {shows}")
    if canvas != (shows > 0):
        raise Failure(f"{what}: {shows} pictures through the X11 canvas")
    print(f"{what}: runs; X11 {'loaded' if loads else 'not loaded'}, {calls} calls, "
          f"{shows} pictures through the canvas")


def start(game, env):
    return subprocess.Popen([game], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)


def stop(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def headless(game, compat):
    paths = [("the classic library on the dummy display", None, "dummy")]
    if compat:
        paths += [("the compatibility layer on SDL2's dummy driver", compat, "dummy"),
                  ("the compatibility layer on SDL2's offscreen driver", compat, "offscreen")]
    for what, library, driver in paths:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH")}
        env["SDL_VIDEODRIVER"] = driver
        if library:
            env["LD_LIBRARY_PATH"] = library
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        proc = start(game, env)
        try:
            expect(what, watch(proc, what), loaded=False, canvas=False)
        finally:
            stop(proc)


def in_xvfb(game, compat, workdir):
    paths = [("the classic library in an X server", None, False)]
    if compat:
        paths.append(("the compatibility layer in an X server", compat, True))
    for what, library, canvas in paths:
        session = Session(game, workdir, library)
        try:
            session.start_xvfb()
            session.launch("paths", pipe=True)
            report = FrameReport(session.game_output)
            time.sleep(RUN_SECONDS)
            if session.game.poll() is not None:
                raise Failure(f"{what}: the game ended with status {session.game.returncode}")
            expect(what, report.x11, loaded=True, canvas=canvas)
        finally:
            session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True, help="pelk_cadence")
    parser.add_argument("--compat", help="folder of the compatibility layer's libSDL-1.2.so.0")
    parser.add_argument("--xvfb", action="store_true")
    args = parser.parse_args()
    if args.xvfb and shutil.which("Xvfb") is None:
        print("Xvfb missing: skipped")
        return SKIP
    work = tempfile.mkdtemp(prefix="pelk-paths-")
    try:
        if args.xvfb:
            in_xvfb(args.game, args.compat, work)
        else:
            headless(args.game, args.compat)
    except Failure as e:
        print(f"FAIL: {e}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
