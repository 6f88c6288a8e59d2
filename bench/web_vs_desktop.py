#!/usr/bin/env python3
"""The web page and the desktop game side by side in one run (make bench-web),
both going through the same screens at the same time so that the shared
machine's load falls on both alike, next to two floor pages in browsers of
their own: frames per second and CPU during play on level 1 with the
figure standing, the CPU the idle title menu costs (the desktop game with
its X server; each browser with all its processes), the web page's first
frame after loading and pelk.wasm's compressed size. The floors are what a
page costs the browser at least: one that puts a static 320x240 picture on
the canvas every animation frame, for play, and an empty one whose only
work is a 60 ms timer, for the idle menu. A benchmark, not a test: it
prints figures and checks nothing.
"""
import argparse
import gzip
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import web_page  # noqa: E402
from x11_session import FrameReport, Session, cpu_seconds  # noqa: E402

# Both show the picture twice enlarged: the page in a window of this size,
# the desktop game on an X screen of this size, where its window opens at 2x.
SCREEN_W, SCREEN_H = 800, 600
PAGE_GAP = 1.5  # seconds for a page to come up before the next key

# The floors, shown at 2x as the game is.
PICTURE_FLOOR = """<!doctype html>
<html><body style="margin:0;background:#000;display:flex;align-items:center;justify-content:center;height:100vh">
<canvas id="c" width="320" height="240" style="width:640px;height:480px;image-rendering:pixelated"></canvas>
<script>
const picture = document.createElement('canvas');
picture.width = 320;
picture.height = 240;
const p = picture.getContext('2d');
for (let i = 0; i < 300; ++i) {
    p.fillStyle = `hsl(${i * 37 % 360}, 60%, 50%)`;
    p.fillRect(i * 53 % 320, i * 31 % 240, 16, 16);
}
const ctx = document.getElementById('c').getContext('2d');
let frames = 0;
function frame() {
    ctx.drawImage(picture, 0, 0);
    window.pelkFrames = ++frames;
    requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>
"""
TIMER_FLOOR = """<!doctype html>
<html><body style="margin:0;background:#000">
<script>
let ticks = 0;
function tick() { window.pelkFrames = ++ticks; setTimeout(tick, 60); }
tick();
</script></body></html>
"""


def process_tree(root):
    """root and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            children.setdefault(ppid, []).append(int(entry))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def cpu_shares(groups, seconds):
    """Share of one core each group of processes uses over the same
    `seconds`, in per cent; each group is a function giving its pids."""
    before = [cpu_seconds(pids_of()) for pids_of in groups]
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return [100.0 * (cpu_seconds(pids_of()) - b) / elapsed for pids_of, b in zip(groups, before)]


def frame_rates(counters, seconds):
    """Frames per second of each game over the same `seconds`; each counter
    gives (seconds on its own clock, frames so far)."""
    before = [count() for count in counters]
    time.sleep(seconds)
    after = [count() for count in counters]
    return [(f1 - f0) / (t1 - t0) for (t0, f0), (t1, f1) in zip(before, after)]


class Desktop:
    """The desktop game (pelk_cadence) in Xvfb; its frames are the ones its
    desktop layer reports flipped, as the page counts the frames it ends."""

    def __init__(self, args):
        self.session = Session(args.game, tempfile.mkdtemp(prefix="pelk-bench-"), screen=(SCREEN_W, SCREEN_H))
        self.session.start_xvfb()
        self.session.launch("bench", pipe=True)
        self.report = FrameReport(self.session.game_output)

    def frames(self):
        # The report's own time: its lines come every 100 ms.
        ms, flipped, _ = self.report.latest
        return ms / 1000.0, flipped

    def pids(self):
        return [self.session.game.pid, self.session.xvfb.pid]

    def key(self, seconds=0.0):
        if seconds:
            self.session.hold("Return", seconds)
        else:
            self.session.key("Return")

    def close(self):
        self.session.close()


class Floor:
    """A floor page in a browser of its own."""

    def __init__(self, folder, name):
        self.server = web_page.Server(folder)
        self.browser = web_page.Browser()
        self.page = web_page.Page(self.browser, self.server.url(name), SCREEN_W, SCREEN_H)

    def pids(self):
        return process_tree(self.browser.process.pid)

    def close(self):
        self.browser.close()
        self.server.close()


class Web:
    """The page in headless Chromium."""

    def __init__(self, args):
        self.server = web_page.Server(args.web)
        self.browser = web_page.Browser()
        self.page = web_page.Page(self.browser, self.server.url("pelk.html"), SCREEN_W, SCREEN_H)
        self.first = self.page.wait_first_frame()

    def frames(self):
        return time.monotonic(), self.page.frames()

    def pids(self):
        return process_tree(self.browser.process.pid)

    def key(self, seconds=0.0):
        self.page.key("Return", True)
        time.sleep(seconds)
        self.page.key("Return", False)

    def close(self):
        self.browser.close()
        self.server.close()


def run(args):
    """Both games side by side, through the same pages at the same time, the
    floors beside them."""
    folder = tempfile.mkdtemp(prefix="pelk-floors-")
    for name, text in (("picture.html", PICTURE_FLOOR), ("timer.html", TIMER_FLOOR)):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    opened = []
    try:
        desktop = Desktop(args)
        opened.append(desktop)
        web = Web(args)
        opened.append(web)
        picture = Floor(folder, "picture.html")
        opened.append(picture)
        timer = Floor(folder, "timer.html")
        opened.append(timer)
        games = (desktop, web)
        time.sleep(PAGE_GAP)
        # Notice, logo: then the title menu, idle.
        for _ in range(2):
            for game in games:
                game.key()
            time.sleep(PAGE_GAP)
        menu_cpu = cpu_shares([desktop.pids, web.pids, timer.pids], args.seconds)
        # START, EASY (the difficulty screen reads held keys), the level-start banner.
        for hold in (0.0, 0.2, 0.0):
            for game in games:
                game.key(hold)
            time.sleep(PAGE_GAP)
        play_fps = frame_rates([game.frames for game in games], args.play_seconds)
        play_cpu = cpu_shares([desktop.pids, web.pids, picture.pids], args.play_seconds)
        return play_fps, play_cpu, menu_cpu, web.first
    finally:
        for opened_one in reversed(opened):
            opened_one.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", required=True, help="the desktop game as pelk_cadence, which reports its frames")
    parser.add_argument("--web", required=True, help="the web build folder")
    parser.add_argument("--seconds", type=float, default=10.0, help="idle menu measured this long")
    parser.add_argument("--play-seconds", type=float, default=5.0, help="play measured this long")
    args = parser.parse_args()

    (d_fps, w_fps), (d_play, w_play, picture), (d_menu, w_menu, timer), first = run(args)
    with open(os.path.join(args.web, "pelk.wasm"), "rb") as f:
        packed = len(gzip.compress(f.read(), 9))
    print(f"{'':30}{'desktop':>9}{'web':>9}{'floor':>9}   web against the floor (target)")
    print(f"{'play, frames per second':30}{d_fps:9.1f}{w_fps:9.1f}{'':9}   ({100 * (w_fps / d_fps - 1):+.1f} % on the desktop)")
    print(f"{'play, % of a core':30}{d_play:9.1f}{w_play:9.1f}{picture:9.1f}   "
          f"{w_play / max(picture, 0.01):.2f} x (at most 0.5 x)   floor: a picture every animation frame")
    print(f"{'idle title menu, % of a core':30}{d_menu:9.1f}{w_menu:9.1f}{timer:9.1f}   "
          f"{w_menu / max(timer, 0.01):.2f} x (at most 2 x)     floor: an empty page with a 60 ms timer")
    print(f"{'first frame after loading, s':30}{'':>9}{first:9.2f}")
    print(f"{'pelk.wasm gzip-compressed, KB':30}{'':>9}{packed / 1024:9.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
