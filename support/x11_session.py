"""The real game in an X server of its own, for the X server test, the
frame-cadence benchmark and the web-against-desktop benchmark: an Xvfb on a
free display, the game started in it (on the SDL 1.2 it was built against or
on another, such as the compatibility layer), its window found, keys sent
with xdotool, screenshots read with xwd, and the report pelk_cadence prints.
"""
import os
import random
import struct
import subprocess
import sys
import threading
import time
from array import array

from ppm import write_ppm

W, H = 320, 240
DESK_W, DESK_H = 1920, 1080  # the X screen unless a session asks for another

# Pictures are compared at the game's 16-bit precision: SDL2 widens the
# 5- and 6-bit channels to 8 bits in its own way.
PRECISION = 0xF8FCF8
PAGE_TIMEOUT = 20.0  # seconds; a loaded machine with sanitizers is slow
# What SDL says when it cannot reach the X server at start-up.
DISPLAY_ERRORS = ("No available video device", "Couldn't open X11 display")


def cpu_seconds(pids):
    """CPU time so far of every thread of the given processes, in seconds
    (the scheduler's nanoseconds, finer than /proc's clock ticks)."""
    total = 0
    for pid in pids:
        try:
            tasks = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for task in tasks:
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    return total / 1e9


class Failure(Exception):
    pass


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
        write_ppm(path, self.width, self.height, self.pixels)


class Session:
    """An Xvfb server of its own and the game in it. `library` is a folder
    with another SDL 1.2 to run the same binary on (the compatibility layer),
    or None for the one it was built against; `screen` the X screen's size."""

    def __init__(self, game, workdir, library=None, screen=(DESK_W, DESK_H)):
        self.game_path = game
        self.work = workdir
        self.library = library
        self.screen = screen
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
                ["Xvfb", self.display, "-screen", "0", "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"],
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
        if scale < 1:
            return win, 0, (x, y), None  # smaller than the picture: not shown whole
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


class FrameReport:
    """What pelk_cadence reports on its standard output: every 100 ms a line
    "ms flipped shown x11_loads x11_calls canvas_shows", the milliseconds
    since start-up, the frames the desktop layer has flipped and shown so
    far, and what its X11 extra did: libX11 loaded (0 or 1), calls that
    reached X11, pictures shown through the canvas. A thread reads the lines
    as they come; `latest` is the last one's first three numbers, `x11` the
    other three."""

    def __init__(self, stream):
        self.latest = (0, 0, 0)
        self.x11 = (0, 0, 0)
        self.thread = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.thread.start()

    def read(self, stream):
        for line in stream:
            parts = line.split()
            # An older build reports only the first three.
            if len(parts) in (3, 6):
                values = tuple(int(v) for v in parts)
                self.latest, self.x11 = values[:3], values[3:] or self.x11
