#!/usr/bin/env python3
"""The real program in a real X server.

Starts Xvfb (1920x1080, 24 bits) on a free display, starts the real pelk
binary there, sends real key presses with xdotool and reads real screenshots
with xwd; once on the SDL 1.2 it was built against and once on the
compatibility layer over SDL2 (--compat, the folder of its libSDL-1.2.so.0).
Each page is compared with the frame the game draws headless (x11_frames):
the window, titled "pelk" and carrying an icon, must show it enlarged by a
whole number of at least 3 with every block of scale x scale pixels one
colour. Also: fullscreen both ways with F11 and Alt+Return, centred and back
where the window was; a window resized by the user shows the picture at the
largest whole multiple, centred on black, and one resized below the
picture's size is made 1x again, the picture whole at any size after; the notice, logo, title menu
(START) and difficulty pages, a 150 ms Return on START showing the
difficulty choice and Down, Return choosing DIFFICULT; on level 1, a 100 ms
press of Up and a 230 ms press of Down move one cell each, a 20 ms tap of
Left one cell, and a 400 ms hold more than one; on the password entry a
150 ms press of Down changes the letter once and a 100 ms press of Up
changes it back; with the keys given to another window the game and its
countdown stand still, and go on when they come back; a quit request and
Escape in the title menu each end the
program with status 0. A start at which SDL
cannot open the display (the classic library, without a window manager,
does so now and then) is reported and tried again.

Exits 77 (skipped) when Xvfb, xdotool, xwd, xwininfo, xprop, xdpyinfo or xmessage is missing.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ppm import read_ppm  # noqa: E402
from x11_session import DESK_H, DESK_W, H, PRECISION, W, Failure, Session  # noqa: E402

SKIP = 77
CELL = 16
FIELD_TOP = 48


def field_matches(picture, reference, figure, holes):
    """Every field cell that is not a hole shows the reference, except the
    figure's cell, which must not (the figure is drawn there)."""
    fx, fy = figure
    for cy in range(FIELD_TOP, H, CELL):
        for cx in range(0, W, CELL):
            if (cx, cy) in holes:
                continue
            same = all(picture[(cy + j) * W + cx:(cy + j) * W + cx + CELL] ==
                       reference[(cy + j) * W + cx:(cy + j) * W + cx + CELL] for j in range(CELL))
            if same == ((cx, cy) == (fx, fy)):
                return False
    return True


def read_level(path):
    """Pages drawn headless, and each field state: (figure, holes) by name."""
    level = {"fields": {}}
    with open(path) as f:
        for line in f:
            key, *values = line.split()
            if key == "field":
                name, x, y, *holes = values
                level["fields"][name] = ((int(x), int(y)), {tuple(int(v) for v in h.split(",")) for h in holes})
            else:
                level[key] = values
    return level


def check_window(s, refs):
    """Title, icon, whole scale; fullscreen both ways; a resized window."""
    win, scale, at, picture = s.wait_page("notice", refs["notice"])
    wid, x, y, w, h = win
    print(f"window {w}x{h} at {x},{y}: scale {scale}, sharp")
    if scale < 3 or (w, h) != (W * scale, H * scale):
        raise Failure(f"window {w}x{h} is not a whole scale of at least 3")
    props = s.run("xprop", "-id", wid, "WM_NAME", "WM_HINTS", "_NET_WM_ICON", check=False)
    if not re.search(r'^WM_NAME\(\w+\) = "pelk"$', props, re.M):
        raise Failure("the window's title is not pelk")
    # Classic SDL gives the window manager an icon pixmap, SDL2 an ARGB icon.
    if "bitmap id # to use for icon" not in props and "_NET_WM_ICON(CARDINAL)" not in props:
        raise Failure("the window carries no icon")

    def showing(size, ref, origin=None):
        def test():
            st = s.shown()
            if st and st[0][3:] == size and st[3] == ref and (origin is None or st[0][1:3] == origin):
                return st
            return None
        return test

    # Fullscreen and back, both keys; Alt+Return must not also confirm the page.
    for keys in (["F11"], ["alt+Return"]):
        s.key(*keys)
        # The window is moved and grown in two steps: the test waits for both.
        full = s.wait_for(f"fullscreen by {keys[0]}", showing((DESK_W, DESK_H), refs["notice"], (0, 0)))
        (_, fx, fy, fw, fh), scale_full, (px, py), _ = full
        if (fx, fy, scale_full, px, py) != (0, 0, 4, 320, 60) or \
                not s.last_shot.black_around((fx, fy, fw, fh), px, py, W * 4, H * 4):
            raise Failure(f"fullscreen picture at {px},{py} scale {scale_full} in a {fw}x{fh} window "
                          f"at {fx},{fy}, or its borders not black")
        s.key(*keys)
        s.wait_for(f"the window back where it was by {keys[0]}", showing((w, h), refs["notice"], (x, y)))
        print(f"fullscreen with {keys[0]}, centred, and back in place: ok")

    # The user makes the window smaller, then smaller than the picture, which
    # is undone (no window manager here holds the window to its least
    # size), and then larger again: the whole picture every time.
    for asked, size, want in (((700, 500), (700, 500), (2, 30, 10)), ((100, 100), (W, H), (1, 0, 0)),
                              ((1000, 700), (1000, 700), (2, 180, 110)), ((w, h), (w, h), (scale, 0, 0))):
        s.run("xdotool", "windowsize", s.window()[0], str(asked[0]), str(asked[1]))
        st = s.wait_for(f"the picture in a {size[0]}x{size[1]} window after {asked[0]}x{asked[1]}",
                        showing(size, refs["notice"]))
        (_, wx, wy, ww, wh), got_scale, (px, py), _ = st
        if (got_scale, px - wx, py - wy) != want or \
                not s.last_shot.black_around((wx, wy, ww, wh), px, py, W * got_scale, H * got_scale):
            raise Failure(f"in a {ww}x{wh} window the picture is at scale {got_scale}, "
                          f"{px - wx},{py - wy} from its corner, or its borders are not black")
    print("resized window: largest whole scale, centred on black; below 1x undone: ok")


def check_moves(s, refs, level):
    """Up 100 ms and Down 230 ms, one cell each (two would fall); a 20 ms tap
    of Left, one cell; four cells on, on the solid tile before a hole, a
    400 ms hold of Left goes on into the hole instead of stopping there.
    A single tile crumbles under a figure standing on it for half a second,
    so a screenshot that came too late sees a fall: then the level starts
    again and the moves are made anew."""
    fields = level["fields"]

    def field(name):
        figure, holes = fields[name]
        ref = refs["field_" + name]

        def test():
            st = s.shown()
            return st if st and st[3] and field_matches(st[3], ref, figure, holes) else None
        return test

    for attempt in range(3):
        s.wait_for("level 1 with the figure on its start", field("start"))
        s.hold("Up", 0.1)
        s.hold("Down", 0.23)
        try:
            s.wait_for("the figure up one cell and back down", field("UD"), timeout=2.0)
            s.hold("Left", 0.02)
            s.wait_for("the figure one cell left after a tap", field("UDL"), timeout=0.6)
        except Failure as e:
            print(f"{e}; the figure fell or the screenshot came late: again")
            s.key("Return")  # the fall's banner
            s.wait_page("level-start banner", refs["banner"])
            s.key("Return")
            continue
        break
    else:
        raise Failure("one-cell presses were never seen")
    for _ in range(3):
        s.hold("Left", 0.02)
    s.hold("Left", 0.4)
    time.sleep(1.0)
    if field("UDLLLLL")():
        raise Failure("a 400 ms hold of Left moved the figure only one cell")
    print("100 and 230 ms presses and a 20 ms tap: one cell; a 400 ms hold: more: ok")


def check_focus(s, refs, level):
    """With the keys given to another window the game stands still: the same
    picture two seconds apart, the countdown too; with them back it goes on."""
    figure, holes = level["fields"]["start"]
    ref = refs["field_start"]

    def playing():
        st = s.shown()
        return st if st and st[3] and field_matches(st[3], ref, figure, holes) else None

    s.wait_for("level 1 with the figure on its start", playing)
    # In the screen's far corner, clear of the game's window.
    other = subprocess.Popen(["xmessage", "-geometry", "-0-0", "elsewhere"], env=s.env(),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wid = s.wait_for("another window", lambda: s.run("xdotool", "search", "--onlyvisible", "--class",
                                                          "Xmessage", check=False).split())[0]
        s.run("xdotool", "windowfocus", "--sync", wid)
        time.sleep(0.3)
        away = playing()
        time.sleep(2.0)
        later = playing()
        if not away or not later or away[3] != later[3]:
            raise Failure("the game went on while another window had the keys")
        s.run("xdotool", "windowfocus", "--sync", s.window()[0])
        panel = W * FIELD_TOP

        def counting():
            st = playing()
            return st if st and st[3][:panel] != away[3][:panel] else None
        s.wait_for("the countdown going on with the keys back", counting, timeout=3.0)
    finally:
        other.kill()
        other.wait()
    print("another window with the keys: the game and its countdown stand still, then go on: ok")


def ends_cleanly(s, what):
    try:
        status = s.game.wait(30)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what} did not end the game")
    if status != 0:
        raise Failure(f"{what} ended the game with status {status}")
    s.stop_game()


def check(s, refs, level):
    s.launch("game")
    check_window(s, refs)
    s.key("Return")
    s.wait_page("logo", refs["logo"])
    s.key("Return")
    # START is selected first; a Return held for 150 ms chooses it and
    # shows the difficulty choice, EASY first, DIFFICULT after Down.
    s.wait_page("title menu", refs["menu"])
    s.hold("Return", 0.15)
    s.wait_page("difficulty", refs["easy"])
    s.key("Down")
    s.wait_page("difficulty with DIFFICULT", refs["difficult"])
    s.key("Return")
    s.wait_page("level-start banner", refs["banner"])
    s.key("Return")
    check_focus(s, refs, level)
    check_moves(s, refs, level)

    # A quit request (SIGTERM becomes SDL's quit event) ends the level and the program cleanly.
    s.game.terminate()
    ends_cleanly(s, "a quit request")

    s.launch("escape")
    s.wait_page("notice", refs["notice"])
    s.key("Return")
    s.wait_page("logo", refs["logo"])
    s.key("Return")
    s.wait_page("title menu", refs["menu"])
    # PASSWORD; one letter a press, even one held for 150 ms.
    s.key("Down")
    s.key("Return")
    s.wait_page("password entry", refs["password"])
    s.hold("Down", 0.15)
    s.wait_page("password entry with BAAA", refs["password_b"])
    s.hold("Up", 0.1)
    s.wait_page("password entry with AAAA again", refs["password"])
    # A refused word goes back to the menu on PASSWORD after a second; Up,
    # once the entry has taken the confirm, chooses START there; then Escape.
    s.key("Return")
    time.sleep(0.4)
    s.key("Up")
    s.wait_page("title menu", refs["menu"])
    s.key("Escape")
    ends_cleanly(s, "Escape in the title menu")
    print("Escape in the title menu: status 0")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--frames", required=True)
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--compat", help="folder of the compatibility layer's libSDL-1.2.so.0")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "xwd", "xwininfo", "xprop", "xdpyinfo", "xmessage"):
        if shutil.which(tool) is None:
            print(f"{tool} missing: skipped")
            return SKIP
    os.makedirs(args.workdir, exist_ok=True)
    args.workdir = tempfile.mkdtemp(dir=args.workdir)
    subprocess.run([args.frames, args.workdir], env=dict(os.environ, SDL_VIDEODRIVER="dummy"), check=True,
                   timeout=120)
    level = read_level(os.path.join(args.workdir, "level.txt"))
    missing = {"notice", "logo", "menu", "password", "password_b", "easy", "difficult", "banner"} - set(level["pages"])
    if missing:
        print(f"FAIL: the game drew no {', '.join(sorted(missing))} page headless")
        return 1
    refs = {name: read_ppm(os.path.join(args.workdir, name + ".ppm"), (W, H), PRECISION)[2]
            for name in level["pages"] + ["field_" + f for f in level["fields"]]}
    libraries = [("the classic library", None)]
    if args.compat:
        libraries.append(("the compatibility layer", args.compat))
    for label, library in libraries:
        print(f"--- {label}")
        session = Session(args.game, args.workdir, library)
        try:
            session.start_xvfb()
            check(session, refs, level)
        except Failure as e:
            print(f"FAIL on {label}: {e}")
            return 1
        finally:
            session.close()
    shutil.rmtree(args.workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
