#!/usr/bin/env python3
"""The web page and the desktop game side by side in one run (make bench-web):
frames per second during play on level 1, the CPU the idle title menu costs
(the desktop game with its X server; the browser with all its processes),
the web page's first frame after loading and pelk.wasm's compressed size.
A benchmark, not a test: it prints figures and checks nothing.
"""
import argparse
import gzip
import os
import sys
import tempfile
import time
from types import SimpleNamespace

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import web_page  # noqa: E402
import x11_test  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PAGE_GAP = 1.5  # seconds for a page to come up before the next key


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / CLOCK_TICKS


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


def cpu_share(pids_of, seconds):
    """Share of one core the processes use over `seconds`, in per cent."""
    pids = pids_of()
    before, start = cpu_seconds(pids), time.monotonic()
    time.sleep(seconds)
    pids = pids_of()
    return 100.0 * (cpu_seconds(pids) - before) / (time.monotonic() - start)


def frame_rate(count, seconds):
    before, start = count(), time.monotonic()
    time.sleep(seconds)
    return (count() - before) / (time.monotonic() - start)


def desktop(args):
    counter = tempfile.NamedTemporaryFile(prefix="pelk-frames-")
    counter.write(bytes(8))
    counter.flush()
    os.environ["PELK_FRAME_COUNTER"] = counter.name
    session = x11_test.Session(SimpleNamespace(game=args.game, workdir=tempfile.mkdtemp(prefix="pelk-bench-")))
    frames = lambda: int.from_bytes(open(counter.name, "rb").read(8), sys.byteorder)
    try:
        session.start_xvfb()
        # Only the game gets the counter.
        os.environ["LD_PRELOAD"] = args.counter
        session.start_game("bench")
        del os.environ["LD_PRELOAD"]
        time.sleep(PAGE_GAP * 2)
        for _ in range(2):  # notice, logo
            session.key("Return")
            time.sleep(PAGE_GAP)
        menu_cpu = cpu_share(lambda: [session.game.pid, session.xvfb.pid], args.seconds)
        session.key("Return")  # START
        time.sleep(PAGE_GAP)
        session.hold("Return", 0.2)  # EASY
        time.sleep(PAGE_GAP)
        session.key("Return")  # level-start banner
        time.sleep(0.5)
        play_fps = frame_rate(frames, args.play_seconds)
    finally:
        session.close()
    return play_fps, menu_cpu


def web(args):
    server = web_page.Server(args.web)
    browser = web_page.Browser()
    try:
        page = web_page.Page(browser, server.url("pelk.html"))
        first = page.wait_first_frame()
        time.sleep(PAGE_GAP)
        for _ in range(2):
            page.key("Return", True)
            page.key("Return", False)
            time.sleep(PAGE_GAP)
        menu_cpu = cpu_share(lambda: process_tree(browser.process.pid), args.seconds)
        page.key("Return", True)
        page.key("Return", False)
        time.sleep(PAGE_GAP)
        page.key("Return", True)
        time.sleep(0.2)
        page.key("Return", False)
        time.sleep(PAGE_GAP)
        page.key("Return", True)
        page.key("Return", False)
        time.sleep(0.5)
        play_fps = frame_rate(page.frames, args.play_seconds)
    finally:
        browser.close()
        server.close()
    return play_fps, menu_cpu, first


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--game", required=True, help="the desktop game")
    parser.add_argument("--counter", required=True, help="the frame counter library")
    parser.add_argument("--web", required=True, help="the web build folder")
    parser.add_argument("--seconds", type=float, default=10.0, help="idle menu measured this long")
    parser.add_argument("--play-seconds", type=float, default=5.0, help="play measured this long")
    args = parser.parse_args()
    args.counter = os.path.abspath(args.counter)

    d_fps, d_cpu = desktop(args)
    w_fps, w_cpu, first = web(args)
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
