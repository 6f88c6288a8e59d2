#!/usr/bin/env python3
"""The web page and the desktop game side by side in one run (make bench-web),
both going through the same screens at the same time so that the shared
machine's load falls on both alike: frames per second during play on
level 1, the CPU the idle title menu costs (the desktop game with its X
server; the browser with all its processes), the web page's first frame
after loading and pelk.wasm's compressed size. A benchmark, not a test: it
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
    """Both games side by side, through the same pages at the same time."""
    desktop = Desktop(args)
    web = None
    try:
        web = Web(args)
        games = (desktop, web)
        time.sleep(PAGE_GAP)
        # Notice, logo: then the title menu, idle.
        for _ in range(2):
            for game in games:
                game.key()
            time.sleep(PAGE_GAP)
        menu_cpu = cpu_shares([game.pids for game in games], args.seconds)
        # START, EASY (the difficulty screen reads held keys), the level-start banner.
        for hold in (0.0, 0.2, 0.0):
            for game in games:
                game.key(hold)
            time.sleep(PAGE_GAP)
        play_fps = frame_rates([game.frames for game in games], args.play_seconds)
        return play_fps, menu_cpu, web.first
    finally:
        if web is not None:
            web.close()
        desktop.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", required=True, help="the desktop game as pelk_cadence, which reports its frames")
    parser.add_argument("--web", required=True, help="the web build folder")
    parser.add_argument("--seconds", type=float, default=10.0, help="idle menu measured this long")
    parser.add_argument("--play-seconds", type=float, default=5.0, help="play measured this long")
    args = parser.parse_args()

    (d_fps, w_fps), (d_cpu, w_cpu), first = run(args)
    with open(os.path.join(args.web, "pelk.wasm"), "rb") as f:
        packed = len(gzip.compress(f.read(), 9))
    print(f"{'':28}{'desktop':>10}{'web':>10}")
    print(f"{'play, frames per second':28}{d_fps:10.1f}{w_fps:10.1f}   ({100 * (w_fps / d_fps - 1):+.1f} %)")
    print(f"{'idle title menu, % of a core':28}{d_cpu:10.1f}{w_cpu:10.1f}   ({w_cpu / max(d_cpu, 0.01):.2f} x)")
    print(f"{'first frame after loading, s':28}{'':>10}{first:10.2f}")
    print(f"{'pelk.wasm gzip-compressed, KB':28}{'':>10}{packed / 1024:10.0f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
