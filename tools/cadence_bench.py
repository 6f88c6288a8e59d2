#!/usr/bin/env python3
"""Frame cadence and CPU per screen of the real game in Xvfb (1920x1080).

  cadence_bench.py --game build/bench/pelk_cadence --compat DIR [--seconds S]
  cadence_bench.py --game new=PATH --game old=PATH ...   (builds side by side)

Runs the game (pelk_cadence: the game with a thread that reports its flip
and show counts) on the classic SDL 1.2 it was built against and on the
compatibility layer in DIR, each at 4x (the window it opens) and at 2x (the
window resized to 640x480 as a user would), and measures the notice page,
the title menu and level 1 with the figure standing on its start. For each
it prints frames per second (and the frame time), pictures shown per second
and the CPU the whole process used, as a share of one core. The runs come
one after the other in one go, so the machine's load hits them alike.
"""
import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_session import Failure, FrameReport, Session, cpu_seconds  # noqa: E402

SETTLE = 1.0  # seconds on a page before measuring
MENU_FRAME_MS = 45  # frames longer than this are the menus' 60 ms ones, even when slowed


def measure(session, counts, seconds):
    pid = session.game.pid
    ms0, flips0, shows0 = counts.latest
    cpu0 = cpu_seconds([pid])
    t0 = time.monotonic()
    time.sleep(seconds)
    cpu1 = cpu_seconds([pid])
    t1 = time.monotonic()
    ms1, flips1, shows1 = counts.latest
    span = (ms1 - ms0) / 1000.0
    fps = (flips1 - flips0) / span if span > 0 else 0.0
    return {
        "fps": fps,
        "frame_ms": 1000.0 / fps if fps else 0.0,
        "shown": (shows1 - shows0) / span if span > 0 else 0.0,
        "cpu": 100.0 * (cpu1 - cpu0) / (t1 - t0),
    }


def press_until(session, counts, test, what):
    """Presses Return until the frame time passes the test: the way to a
    screen, whichever screens the presses take on the way."""
    for _ in range(8):
        session.hold("Return", 0.15)
        time.sleep(0.4)
        if test(measure(session, counts, 0.3)["frame_ms"]):
            return
    raise Failure(f"{what} never came")


def run(session, label, scale, seconds, rows):
    s = session
    win = s.launch(label.replace(" ", "_"), pipe=True)
    counts = FrameReport(s.game_output)
    try:
        if scale == 2:
            s.run("xdotool", "windowsize", win[0], "640", "480")
            s.wait_for("the 2x window", lambda: (lambda w: w if w and w[3:] == (640, 480) else None)(s.window()))
        time.sleep(SETTLE)
        rows.append((label, scale, "notice page", measure(s, counts, seconds)))
        # The notice and logo pages (5 ms frames), then the title menu (60 ms).
        press_until(s, counts, lambda ms: ms > MENU_FRAME_MS, "the title menu")
        time.sleep(SETTLE)
        rows.append((label, scale, "title menu", measure(s, counts, seconds)))
        # START, the difficulty and the level-start banner (60 ms), then play.
        press_until(s, counts, lambda ms: 0 < ms < MENU_FRAME_MS, "play")
        time.sleep(SETTLE)
        rows.append((label, scale, "play (standing)", measure(s, counts, seconds)))
    finally:
        s.stop_game()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True, action="append", help="PATH or NAME=PATH; may be repeated")
    parser.add_argument("--compat", required=True, help="folder of the compatibility layer's libSDL-1.2.so.0")
    parser.add_argument("--seconds", type=float, default=3.0)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="pelk-cadence-")
    games = [g.split("=", 1) if "=" in g else ["", g] for g in args.game]
    rows = []
    for label, library in (("classic", None), ("compat", args.compat)):
        sessions = [(name, Session(path, work, library)) for name, path in games]
        try:
            for _, session in sessions:
                session.start_xvfb()
            for scale in (4, 2):
                for name, session in sessions:
                    run(session, (name + " " + label).strip(), scale, args.seconds, rows)
        except Failure as e:
            print(f"FAIL ({label}): {e}")
            return 1
        finally:
            for _, session in sessions:
                session.close()
    rows.sort(key=lambda r: (r[0], -r[1]))
    width = max(len(r[0]) for r in rows)
    print(f"{'library':{width}} {'scale':>5}  {'screen':16} {'frames/s':>8} {'frame ms':>8} {'shown/s':>7} {'CPU %':>6}")
    for label, scale, screen, m in rows:
        print(f"{label:{width}} {scale:>4}x  {screen:16} {m['fps']:8.1f} {m['frame_ms']:8.2f} {m['shown']:7.1f} "
              f"{m['cpu']:6.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
