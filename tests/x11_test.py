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
largest whole multiple, centred on black; the notice, logo, title menu
(START) and difficulty pages, a 150 ms Return on START showing the
difficulty choice and Down, Return choosing DIFFICULT; on level 1, a 100 ms
press of Up and a 150 ms press of Down move one cell each, a 20 ms tap of
Left one cell, and a 400 ms hold more than one; a quit request and Escape in
the title menu each end the program with status 0. A start at which SDL
cannot open the display (the classic library, without a window manager,
does so now and then) is reported and tried again.

Exits 77 (skipped) when Xvfb, xdotool, xwd, xwininfo, xprop or xdpyinfo is missing.
"""
import argparse
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from array import array

SKIP = 77
W, H = 320, 240
CELL = 16
FIELD_TOP = 48
DESK_W, DESK_H = 1920, 1080
# Pictures are compared at the game's 16-bit precision: SDL2 widens the
# 5- and 6-bit channels to 8 bits in its own way.
PRECISION = 0xF8FCF8
PAGE_TIMEOUT = 20.0  # seconds; a loaded machine with sanitizers is slow
# What SDL says when it cannot reach the X server at start-up.
DISPLAY_ERRORS = ("No available video device", "Couldn't open X11 display")


class Failure(Exception):
    pass


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    header = b"P6\n%d %d\n255\n" % (W, H)
    if not data.startswith(header):
        raise Failure(f"{path}: not a {W}x{H} PPM")
    rgb = data[len(header):]
    return array("I", ((rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]) & PRECISION for i in range(0, len(rgb), 3)))


class Shot:
    """A screenshot as 0xRRGGBB values, rows top first."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def picture(self, x0, y0, scale):
        """The 320x240 picture at (x0, y0), at the game's precision, if every
        scale x scale block there is one colour, else None."""
        small = array("I")
        for sy in range(H):
            top = (y0 + sy * scale) * self.width + x0
            row = self.pixels[top:top + W * scale]
            pixels = row[::scale]
            if array("I", (v for v in pixels for _ in range(scale))) != row:
                return None
            for k in range(1, scale):
                start = top + k * self.width
                if self.pixels[start:start + W * scale] != row:
                    return None
            small.extend(v & PRECISION for v in pixels)
        return small

    def black_around(self, area, x0, y0, w, h):
        """True when the visible part of area (x, y, width, height) is black
        outside the rectangle at x0, y0 of w x h."""
        ax, ay, aw, ah = area
        left, right = max(ax, 0), min(ax + aw, self.width)
        for y in range(max(ay, 0), min(ay + ah, self.height)):
            row = self.pixels[y * self.width + left:y * self.width + right]
            if y < y0 or y >= y0 + h:
                if any(row):
                    return False
            elif any(row[:x0 - left]) or any(row[x0 + w - left:]):
                return False
        return True

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(bytes(b for v in self.pixels for b in (v >> 16 & 255, v >> 8 & 255, v & 255)))


class Session:
    """An Xvfb server of its own and the game in it. `library` is a folder
    with another SDL 1.2 to run the same binary on (the compatibility layer),
    or None for the one it was built against."""

    def __init__(self, game, workdir, library=None):
        self.game_path = game
        self.work = workdir
        self.library = library
        self.xvfb = None
        self.display = None
        self.game = None
        self.game_log = None
        self.game_output = None
        self.last_shot = None

    # --- processes -----------------------------------------------------
    def start_xvfb(self):
        # A display number of our own choosing: servers that pick the first free
        # number themselves race each other when several tests start at once.
        for _ in range(20):
            number = random.randrange(100, 30000)
            if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
                continue
            self.display = f":{number}"
            # -noreset: by default the server resets whenever its last client
            # leaves, and a client connecting meanwhile is turned away.
            self.xvfb = subprocess.Popen(
                ["Xvfb", self.display, "-screen", "0", f"{DESK_W}x{DESK_H}x24", "-nolisten", "tcp", "-noreset"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 30
            while self.xvfb.poll() is None:
                ready = subprocess.run(["xdpyinfo"], env=self.env(), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, timeout=30)
                if ready.returncode == 0:
                    return
                if time.monotonic() > deadline:
                    raise Failure(f"Xvfb on {self.display} did not come up")
                time.sleep(0.05)
            # The server ended at once: the number was taken after all.
        raise Failure("Xvfb found no free display")

    def env(self):
        env = dict(os.environ, DISPLAY=self.display)
        env.pop("SDL_VIDEODRIVER", None)
        return env

    def launch(self, name, pipe=False):
        """Starts the game and waits for its window; a start at which SDL
        could not open the display is reported and made again. With pipe,
        the game's standard output can be read from self.game_output."""
        for attempt in range(3):
            if pipe:
                read_end, write_end = os.pipe()
                self.start_game(name, stdout=write_end)
                os.close(write_end)
                self.game_output = os.fdopen(read_end)
            else:
                self.start_game(name)
            log = os.path.join(self.work, name + ".log")
            try:
                return self.wait_for("the window", self.window)
            except Failure:
                with open(log) as f:
                    text = f.read()
                if self.game.poll() is None or not any(m in text for m in DISPLAY_ERRORS):
                    raise
                print(f"note: SDL could not open the display (start {attempt + 1}): {text.strip()}")
                self.stop_game()
        raise Failure("SDL could not open the display at three starts")

    def start_game(self, name, stdout=None):
        self.game_log = open(os.path.join(self.work, name + ".log"), "w")
        env = self.env()
        if self.library:
            env["LD_LIBRARY_PATH"] = self.library
            # SDL2, D-Bus and the GL drivers below the layer keep blocks until
            # exit, reached only through stacks the leak checker cannot read;
            # the classic run checks the game's own for leaks.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        self.game = subprocess.Popen([self.game_path], env=env, stdin=subprocess.DEVNULL,
                                     stdout=stdout or self.game_log, stderr=self.game_log)

    def stop_game(self):
        if self.game is not None and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        self.game = None
        if self.game_log:
            self.game_log.close()
            self.game_log = None

    def close(self):
        self.stop_game()
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()

    def run(self, *cmd, check=True):
        result = subprocess.run(cmd, env=self.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(cmd)}: {result.stderr.decode().strip()}")
        return result.stdout.decode()

    # --- window and screenshots ------------------------------------------
    def window(self):
        """Id, position and size of the game's window, or None while it has none."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", "^pelk$", check=False).split()
        for wid in out:
            info = self.run("xwininfo", "-id", wid, check=False)
            fields = {}
            for line in info.splitlines():
                key, _, value = line.strip().partition(":")
                fields[key] = value.strip()
            try:
                geometry = tuple(int(fields[k]) for k in
                                 ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
            except (KeyError, ValueError):
                continue
            if fields.get("Map State") == "IsViewable":
                return (wid,) + geometry
        return None

    def wait_for(self, what, test, timeout=PAGE_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            if self.game is not None and self.game.poll() is not None:
                raise Failure(f"waiting for {what}: the game ended with status {self.game.returncode}")
            result = test()
            if result:
                return result
            if time.monotonic() > deadline:
                if self.last_shot is not None:
                    path = os.path.join(self.work, "failed-" + what.replace(" ", "_") + ".ppm")
                    self.last_shot.save_ppm(path)
                    raise Failure(f"timed out waiting for {what} (last screenshot: {path})")
                raise Failure(f"timed out waiting for {what}")
            time.sleep(0.02)

    def grab(self):
        # A window that changes size while xwd reads it makes the read fail: try again.
        for _ in range(10):
            result = subprocess.run(["xwd", "-root", "-silent"], env=self.env(), stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=30)
            data = result.stdout
            if result.returncode == 0 and len(data) >= 100:
                break
            time.sleep(0.1)
        else:
            raise Failure("xwd gave no picture: " + result.stderr.decode().strip())
        (header_size, _, _, _, width, height, _, byte_order, _, _, _, bpp, line_bytes, _, red, green, blue,
         _, _, ncolors) = struct.unpack(">20I", data[:80])
        # xwd writes 24-bit pixels when windows of several visuals are on screen.
        if bpp not in (24, 32) or (red, green, blue) != (0xFF0000, 0xFF00, 0xFF):
            raise Failure(f"unexpected screen format: {bpp} bits, masks {red:x} {green:x} {blue:x}")
        size = bpp // 8
        start = header_size + ncolors * 12
        used = bytearray()
        for y in range(height):
            row = start + y * line_bytes
            used += data[row:row + width * size]
        raw = bytearray(width * height * 4)
        for k in range(3):
            # Pixels as 0xRRGGBB in the machine's order; the fourth byte stays 0.
            src = k if byte_order == 0 else size - 1 - k
            dst = k if sys.byteorder == "little" else 3 - k
            raw[dst::4] = used[src::size]
        pixels = array("I")
        pixels.frombytes(raw)
        self.last_shot = Shot(width, height, pixels)
        return self.last_shot

    def shown(self):
        """(window, picture) as the game shows it now, the picture None when not sharp."""
        win = self.window()
        if win is None:
            return None
        _, x, y, w, h = win
        if w % W or h % H or w // W != h // H:
            # Fullscreen: the picture is centred at the largest whole scale.
            scale = min(w // W, h // H)
            x, y = x + (w - W * scale) // 2, y + (h - H * scale) // 2
        else:
            scale = w // W
        shot = self.grab()
        return win, scale, (x, y), shot.picture(x, y, scale)

    def wait_page(self, name, reference):
        def test():
            state = self.shown()
            return state if state and state[3] == reference else None
        return self.wait_for(f"the {name} page", test)

    def key(self, *keys):
        win = self.window()
        if win is not None:
            self.run("xdotool", "windowfocus", "--sync", win[0], check=False)
        self.run("xdotool", "key", "--delay", "30", *keys)

    def hold(self, key, seconds):
        win = self.window()
        if win is not None:
            self.run("xdotool", "windowfocus", "--sync", win[0], check=False)
        self.run("xdotool", "keydown", key, "sleep", str(seconds), "keyup", key)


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
        full = s.wait_for(f"fullscreen by {keys[0]}", showing((DESK_W, DESK_H), refs["notice"]))
        (_, fx, fy, fw, fh), scale_full, (px, py), _ = full
        if (fx, fy, scale_full, px, py) != (0, 0, 4, 320, 60) or \
                not s.last_shot.black_around((fx, fy, fw, fh), px, py, W * 4, H * 4):
            raise Failure(f"fullscreen picture at {px},{py} scale {scale_full} in a {fw}x{fh} window "
                          f"at {fx},{fy}, or its borders not black")
        s.key(*keys)
        s.wait_for(f"the window back where it was by {keys[0]}", showing((w, h), refs["notice"], (x, y)))
        print(f"fullscreen with {keys[0]}, centred, and back in place: ok")

    # The user makes the window smaller, and then larger again.
    for size, want in (((700, 500), (2, 30, 10)), ((w, h), (scale, 0, 0))):
        s.run("xdotool", "windowsize", s.window()[0], str(size[0]), str(size[1]))
        st = s.wait_for(f"the picture in a {size[0]}x{size[1]} window", showing(size, refs["notice"]))
        (_, wx, wy, ww, wh), got_scale, (px, py), _ = st
        if (got_scale, px - wx, py - wy) != want or \
                not s.last_shot.black_around((wx, wy, ww, wh), px, py, W * got_scale, H * got_scale):
            raise Failure(f"in a {ww}x{wh} window the picture is at scale {got_scale}, "
                          f"{px - wx},{py - wy} from its corner, or its borders are not black")
    print("resized window: largest whole scale, centred on black: ok")


def check_moves(s, refs, level):
    """Up 100 ms and Down 150 ms, one cell each (two would fall); a 20 ms tap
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
        s.hold("Down", 0.15)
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
    print("100 and 150 ms presses and a 20 ms tap: one cell; a 400 ms hold: more: ok")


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
    for tool in ("Xvfb", "xdotool", "xwd", "xwininfo", "xprop", "xdpyinfo"):
        if shutil.which(tool) is None:
            print(f"{tool} missing: skipped")
            return SKIP
    os.makedirs(args.workdir, exist_ok=True)
    args.workdir = tempfile.mkdtemp(dir=args.workdir)
    subprocess.run([args.frames, args.workdir], env=dict(os.environ, SDL_VIDEODRIVER="dummy"), check=True,
                   timeout=120)
    level = read_level(os.path.join(args.workdir, "level.txt"))
    missing = {"notice", "logo", "menu", "easy", "difficult", "banner"} - set(level["pages"])
    if missing:
        print(f"FAIL: the game drew no {', '.join(sorted(missing))} page headless")
        return 1
    refs = {name: read_ppm(os.path.join(args.workdir, name + ".ppm"))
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
