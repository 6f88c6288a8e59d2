#!/usr/bin/env python3
"""The web game through its real page in headless Chromium.

Plays the path that web_frames writes (notice, logo, title menu with a key
held through the browser's auto-repeat, a wrong and a right password, START,
both difficulties, the whole of level 1 by its stored solution with a pause
on the way, the level-done banner, falls until the game is over, a continue,
falls again, no continue, and the exit button) three times: by keys, by
touches on the page's on-screen pad in a phone-sized window (laid out off
the picture upright and sideways), and by a scripted gamepad. Every page is
compared with the frame the game draws headless after cutting the canvas to
16-bit colour. Also: Alt+Return
toggles fullscreen and is no Start press; the page hidden for a while in the
middle of level 1 leaves the countdown where it was and draws nothing; the
end of the program is said on the page; pelk.wasm is at most 400 KB
gzip-compressed. Leaves a screenshot of each way's page at the first view of
level 1 in the work folder (touch.png: the phone-sized page).

Exits 77 (skipped) when chromium or the web build is missing.
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import web_page  # noqa: E402
from ppm import read_ppm, write_ppm  # noqa: E402

SKIP = 77
W, H = web_page.W, web_page.H
CELL = 16
FIELD_TOP = 48
PAGE_TIMEOUT = 15.0
WASM_GZIP_LIMIT = 400 * 1024
REPEATS = 6            # auto-repeat key-downs of a held key
REPEAT_GAP = 0.035     # seconds between them, as a browser repeats
PHONE = (390, 844)     # a phone held upright, in CSS pixels
DESKTOP = (800, 600)
HELP_WORDS = {"keyboard": "Arrows", "touch": "Pad", "gamepad": "D-pad"}


class Failure(Exception):
    pass


def cut_to_16(v):
    """An 8-bit colour as the 16-bit display keeps it, widened again as the
    desktop shows it."""
    r, g, b = v >> 19 & 31, v >> 10 & 63, v >> 3 & 31
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2)


CUT = {}


def cut_all(pixels):
    out = []
    for v in pixels:
        c = CUT.get(v)
        if c is None:
            c = CUT[v] = cut_to_16(v)
        out.append(c)
    return out


class Expected:
    """One `page` line of the path: the frames it may show, what is masked,
    and the hole cells with their level."""

    def __init__(self, words, frames_dir):
        self.settle = None
        if "settle" in words:
            at = words.index("settle")
            self.settle = int(words[at + 1])
            words = words[:at]
        self.files = []
        masks = []
        self.holes = []
        self.level = None
        i = 1
        while i < len(words):
            if words[i] == "mask":
                masks.append(tuple(int(v) for v in words[i + 1:i + 5]))
                i += 5
            elif words[i] == "holes":
                self.level = int(words[i + 1])
                i += 2
                while i < len(words) and "," in words[i]:
                    col, row = (int(v) for v in words[i].split(","))
                    self.holes.append(((col - 1) * CELL, FIELD_TOP + (row - 1) * CELL))
                    i += 1
            else:
                self.files.append(words[i])
                i += 1
        self.name = self.files[0]
        self.frames = [read_ppm(os.path.join(frames_dir, f), (W, H))[2] for f in self.files]
        skip = bytearray(W * H)
        for x0, y0, w, h in masks:
            for y in range(y0, y0 + h):
                skip[y * W + x0:y * W + x0 + w] = b"\1" * w
        for x0, y0 in self.holes:
            for y in range(y0, y0 + CELL):
                skip[y * W + x0:y * W + x0 + CELL] = b"\1" * CELL
        self.keep = [i for i in range(W * H) if not skip[i]]
        self.backgrounds = None
        if self.level is not None:
            _, _, back = read_ppm(os.path.join(frames_dir, f"back_{self.level}.ppm"))
            self.backgrounds = [back[k * CELL * CELL:(k + 1) * CELL * CELL].tolist() for k in range(4)]

    def holes_match(self, shown):
        if not self.holes:
            return True
        tiles = []
        for x0, y0 in self.holes:
            tiles.append([shown[(y0 + y) * W + x0 + x] for y in range(CELL) for x in range(CELL)])
        # Every hole shows the same one of the level's four background tiles.
        return tiles[0] in self.backgrounds and all(t == tiles[0] for t in tiles)

    def matches(self, shown):
        for frame in self.frames:
            if all(shown[i] == frame[i] for i in self.keep) and self.holes_match(shown):
                return True
        return False


class Keyboard:
    """Keys as the page's key events; the key held through the browser's
    auto-repeat and Alt+Return are sent by the browser itself."""
    name = "keyboard"
    KEY_OF = {"UP": "Up", "DOWN": "Down", "LEFT": "Left", "RIGHT": "Right",
              "START": "Return", "CONFIRM": "Space", "EXIT": "Escape"}

    def __init__(self, page):
        self.page = page

    def down(self, control):
        return self.page.key_js(self.KEY_OF[control], True)

    def up(self, control):
        return self.page.key_js(self.KEY_OF[control], False)

    def hold_repeating(self, control):
        key = self.KEY_OF[control]
        self.page.key(key, True)
        for _ in range(REPEATS):
            time.sleep(REPEAT_GAP)
            self.page.key(key, True, repeat=True)
        self.page.key(key, False)


class Touch:
    """Fingers on the page's pad: directions on the pad's arrows (left by
    sliding from the left arrow to the up-left diagonal, which reads as
    left), Start and confirm on their buttons. The pad has no exit button:
    that one is a key. The first touch, on the notice page, comes from the
    browser itself."""
    name = "touch"
    ELEMENT_OF = {"UP": "up", "DOWN": "down", "LEFT": "left", "RIGHT": "right",
                  "START": "start", "CONFIRM": "confirm"}

    def __init__(self, page):
        self.page = page
        self.keys = Keyboard(page)
        self.centre = {}
        self.browser_touches = 1

    def at(self, element):
        if element not in self.centre:
            x, y, _, _ = self.page.centre_of(element)
            self.centre[element] = (x, y)
        return self.centre[element]

    def down(self, control):
        if control == "EXIT":
            return self.keys.down(control)
        x, y = self.at(self.ELEMENT_OF[control])
        if self.browser_touches > 0:
            self.browser_touches -= 1
            self.page.touch("touchStart", [(x, y, 1)])
            self.page.touch("touchEnd", [])
            return ""
        js = self.page.touch_js("touchstart", x, y)
        if control == "LEFT":
            px, py, width, _ = self.page.centre_of("dpad")
            js += self.page.touch_js("touchmove", px - width * 0.3, py - width * 0.3)
        return js

    def up(self, control):
        if control == "EXIT":
            return self.keys.up(control)
        return self.page.touch_js("touchend", 0, 0)

    def hold_repeating(self, control):
        self.page.hold(self.down(control), self.up(control), REPEATS)


class Gamepad:
    """A scripted standard-mapping gamepad: the d-pad, and the left stick for
    every second move; A and B confirm in turn, Start, Back is the exit button."""
    name = "gamepad"
    BUTTON_OF = {"UP": 12, "DOWN": 13, "LEFT": 14, "RIGHT": 15, "START": 9, "EXIT": 8}
    STICK_OF = {"UP": (0, -1), "DOWN": (0, 1), "LEFT": (-1, 0), "RIGHT": (1, 0)}

    def __init__(self, page):
        self.page = page
        # The page listens for gamepads once it has seen its player.
        page.call("Input.dispatchMouseEvent", type="mouseMoved", x=5, y=5)
        self.page.use_scripted_gamepad()
        self.moves = 0
        self.confirms = 0
        self.held = None

    def down(self, control):
        if control in self.STICK_OF:
            self.moves += 1
            if self.moves % 2 == 0:
                self.held = None
                return self.page.gamepad_axes_js(*self.STICK_OF[control])
            self.held = self.BUTTON_OF[control]
        elif control == "CONFIRM":
            self.confirms += 1
            self.held = self.confirms % 2  # A, then B
        else:
            self.held = self.BUTTON_OF[control]
        return self.page.gamepad_button_js(self.held, True)

    def up(self, control):
        if self.held is None:
            return self.page.gamepad_axes_js(0, 0)
        return self.page.gamepad_button_js(self.held, False)

    def hold_repeating(self, control):
        self.page.hold(self.down(control), self.up(control), REPEATS)


class Run:
    def __init__(self, args, page, method, path, digits, time_rect):
        self.args = args
        self.page = page
        self.method = method
        self.path = path
        self.digits = digits
        self.time_rect = time_rect
        self.last_canvas = None

    def wait_flips(self, count, timeout=PAGE_TIMEOUT):
        start = self.page.frames()
        deadline = time.monotonic() + timeout
        while self.page.frames() < start + count:
            if self.page.ended():
                return
            if time.monotonic() > deadline:
                raise Failure(f"{self.method.name}: no frame shown for {timeout:.0f} s")
            time.sleep(0.001)

    def canvas(self):
        self.last_canvas = cut_all(self.page.canvas())
        return self.last_canvas

    def wait_page(self, expected, step):
        deadline = time.monotonic() + PAGE_TIMEOUT
        while not expected.matches(self.canvas()):
            if time.monotonic() > deadline:
                self.fail_with(self.last_canvas, expected, step)
            time.sleep(0.01)

    def countdown(self, shown):
        x0, y0, w, h = self.time_rect
        region = [shown[(y0 + y) * W + x0 + x] for y in range(h) for x in range(w)]
        for value, digits in enumerate(self.digits):
            if digits == region:
                return value
        raise Failure("the countdown shows no number")

    def fail_with(self, canvas, expected, step):
        self.last_canvas = canvas
        path = os.path.join(self.args.workdir, f"failed-{self.method.name}-{expected.name}")
        write_ppm(path, W, H, canvas)
        raise Failure(f"{self.method.name}, step {step}: the page showed no {expected.name} (canvas: {path})")

    def hide(self, then):
        """Hidden right after the last view of the field: nothing is drawn
        meanwhile, and the next view shows the countdown where it was."""
        self.page.set_hidden(True)
        frames = self.page.frames()
        started = time.monotonic()
        then()
        self.hidden_before = self.countdown(self.last_canvas)
        time.sleep(max(0.0, self.args.hide_seconds - (time.monotonic() - started)))
        if self.page.frames() != frames:
            raise Failure("the hidden page went on drawing frames")
        self.page.set_hidden(False)

    def check_countdown_kept(self, canvas):
        before, after = self.hidden_before, self.countdown(canvas)
        self.hidden_before = None
        # The view after the hiding comes a few frames on: a second may end.
        if not before - 1 <= after <= before:
            raise Failure(f"hidden {self.args.hide_seconds} s, the countdown went from {before} to {after}")
        print(f"hidden {self.args.hide_seconds} s: countdown {before} before, {after} after", flush=True)

    def play_field(self, batch):
        """Presses that each end on a view of the play field, played in the
        page without a pause. Returns the check of the views, to be made once
        the next step has begun: the figure must not stand long enough for
        its tile to crumble while this side compares."""
        presses = [(self.method.down(c), self.method.up(c), frames, expected.settle)
                   for c, frames, expected, _ in batch]
        count = self.page.play(presses)
        if count != len(batch):
            raise Failure(f"{self.method.name}: the page took {count} of {len(batch)} views of the field")

        def check():
            for k, (_, _, expected, step) in enumerate(batch):
                canvas = cut_all(self.page.shot(k))
                if not expected.matches(canvas):
                    self.fail_with(canvas, expected, step)
                if self.hidden_before is not None:
                    self.check_countdown_kept(canvas)
                self.last_canvas = canvas
        return check

    def play(self, hide, screenshot=None):
        self.hidden_before = None
        steps = self.path
        check = lambda: None
        i = 0
        while i < len(steps):
            kind = steps[i][0]
            # A run of presses that each end on a settled play field.
            batch = []
            while (i + 1 < len(steps) and steps[i][0] == "press" and steps[i + 1][0] == "page"
                   and steps[i + 1][1].settle is not None):
                batch.append((steps[i][1], int(steps[i][2]), steps[i + 1][1], i + 2))
                i += 2
            if batch:
                check()
                check = self.play_field(batch)
                if screenshot:
                    self.page.screenshot(screenshot)
                    screenshot = None
                continue
            if kind == "page":
                check()
                check = lambda: None
                self.wait_page(steps[i][1], i + 1)
            elif kind == "press":
                self.page.hold(self.method.down(steps[i][1]), self.method.up(steps[i][1]), int(steps[i][2]))
            elif kind == "repeat":
                self.wait_flips(1)
                self.method.hold_repeating(steps[i][1])
            elif kind == "hide" and hide:
                self.hide(check)
                check = lambda: None
            elif kind == "end":
                deadline = time.monotonic() + PAGE_TIMEOUT
                while not self.page.ended():
                    if time.monotonic() > deadline:
                        raise Failure(f"{self.method.name}: the page does not say the game has ended")
                    time.sleep(0.05)
            if kind != "hide":
                check()
                check = lambda: None
            i += 1
        check()


def load_path(frames_dir):
    steps = []
    time_rect = None
    with open(os.path.join(frames_dir, "path.txt")) as f:
        for line in f:
            words = line.split()
            if words[0] == "time":
                time_rect = tuple(int(v) for v in words[1:5])
            elif words[0] == "page":
                steps.append(("page", Expected(words, frames_dir)))
            else:
                steps.append(tuple(words))
    return steps, time_rect


def check_fullscreen_key(page):
    """Alt+Return switches to fullscreen and back on its release, and is no Start."""
    for want in (True, False):
        page.key("Alt", True, alt=True)
        page.key("Return", True, alt=True)
        page.key("Return", False, alt=True)
        page.key("Alt", False)
        deadline = time.monotonic() + 5
        while page.eval("document.fullscreenElement !== null") != want:
            if time.monotonic() > deadline:
                raise Failure(f"Alt+Return did not {'enter' if want else 'leave'} fullscreen")
            time.sleep(0.02)


def overlaps(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


def check_touch_layout(page):
    """Upright and sideways, the pad and the buttons stay off the picture,
    which is a whole multiple of 320 x 240 where one fits."""
    for width, height in (PHONE, PHONE[::-1]):
        page.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                  mobile=True)
        time.sleep(0.2)
        picture = page.rect_of("canvas")
        for control in ("dpad", "start", "confirm"):
            if overlaps(picture, page.rect_of(control)):
                raise Failure(f"in a {width}x{height} window the {control} covers the picture")
        scale = picture[2] / W
        if scale != int(scale) or picture[3] != H * scale:
            raise Failure(f"in a {width}x{height} window the picture is {picture[2]}x{picture[3]}")
    # In device pixels: sideways at 3 device pixels to the CSS pixel, 4x (1280 x 960) fits.
    page.call("Emulation.setDeviceMetricsOverride", width=PHONE[0], height=PHONE[1], deviceScaleFactor=3,
              mobile=True)
    time.sleep(0.2)
    page.call("Emulation.setDeviceMetricsOverride", width=PHONE[1], height=PHONE[0], deviceScaleFactor=3,
              mobile=True)
    time.sleep(0.2)
    picture = page.rect_of("canvas")
    if abs(picture[2] * 3 - 4 * W) > 1 or abs(picture[3] * 3 - 4 * H) > 1:
        raise Failure(f"sideways at 3 device pixels a CSS pixel the picture is {picture[2]:.1f}x{picture[3]:.1f} "
                      "CSS pixels, not 4x in device pixels")
    page.call("Emulation.setDeviceMetricsOverride", width=PHONE[0], height=PHONE[1], deviceScaleFactor=1,
              mobile=True)
    time.sleep(0.2)


def check_pad_hides(page):
    """A tap on the pad's own button hides it, and another shows it again."""
    for shown in (False, True):
        x, y, _, _ = page.centre_of("pad-toggle")
        page.touch("touchStart", [(x, y, 1)])
        page.touch("touchEnd", [])
        time.sleep(0.1)
        display = page.eval("getComputedStyle(document.getElementById('dpad')).display")
        if (display != "none") != shown:
            raise Failure(f"the pad's button left the pad {'hidden' if display == 'none' else 'shown'}")


# --- the page around the game ------------------------------------------------

FAILURES = [
    # (what, how the folder differs, server headers, words the message must hold)
    ("pelk.wasm missing", "missing", None, "could not be loaded"),
    ("pelk.wasm truncated", "truncated", None, "damaged or incomplete"),
    ("a policy that refuses WebAssembly", "whole", {"Content-Security-Policy": "script-src 'self'"},
     "Content-Security-Policy"),
    ("the page opened as a file", "file", None, "opened as a file"),
]


def copy_build(web, folder, wasm="whole"):
    os.makedirs(folder, exist_ok=True)
    for name in ("pelk.html", "pelk.js"):
        shutil.copy(os.path.join(web, name), folder)
    if wasm == "missing":
        return
    with open(os.path.join(web, "pelk.wasm"), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "pelk.wasm"), "wb") as f:
        f.write(data[:len(data) // 2] if wasm == "truncated" else data)


def check_failures(args, browser):
    """Each way the game can fail to load says why on the page, with a retry,
    instead of loading for ever."""
    for what, how, headers, words in FAILURES:
        folder = os.path.join(args.workdir, "failure-" + how)
        shutil.rmtree(folder, ignore_errors=True)
        copy_build(args.web, folder, "truncated" if how == "truncated" else "missing" if how == "missing" else "whole")
        server = None
        if how == "file":
            url = "file://" + os.path.join(os.path.abspath(folder), "pelk.html")
        else:
            server = web_page.Server(folder, headers)
            url = server.url("pelk.html")
        page = web_page.Page(browser, url)
        try:
            shown = page.wait_for("(() => { const o = document.getElementById('overlay');"
                                  " return !o.hidden && !document.getElementById('retry').hidden &&"
                                  " document.getElementById('message').textContent; })()",
                                  what=f"{what}: a message with a retry")
            if words not in shown:
                raise Failure(f"{what}: the page says \"{shown}\"")
            if page.frames() != 0:
                raise Failure(f"{what}: the game showed frames")
            print(f"{what}: \"{shown[:70]}...\"", flush=True)
        finally:
            page.close()
            if server:
                server.close()


HOST_PAGE = """<!doctype html><html><body style="margin:0">
<p id="top">a portal's page</p>
<iframe id="game" src="%s" width="700" height="560" allow="fullscreen; gamepad"></iframe>
<div style="height:3000px">the rest of the portal</div>
</body></html>"""


def check_embedded(args, browser, server):
    """In an iframe of another site's page: "click to play" until the game has
    focus; then arrows and Space never scroll the page around it; and with
    the focus back on the host, the game's clock stands still."""
    folder = os.path.join(args.workdir, "host")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "host.html"), "w") as f:
        f.write(HOST_PAGE % server.url("pelk.html"))
    host = web_page.Server(folder)  # another port: another origin
    check_back_forward_cache(args, browser, host.url("host.html"))
    page = web_page.Page(browser, host.url("host.html"))
    try:
        page.call("Emulation.setFocusEmulationEnabled", enabled=True)
        page.wait_for("document.getElementById('game') !== null")
        time.sleep(0.5)
        game = None
        deadline = time.monotonic() + PAGE_TIMEOUT
        while game is None:
            try:
                game = page.frame_context("pelk.html")
            except web_page.PageError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
                page.call("Page.getFrameTree")  # reads the browser's events meanwhile
        in_game = lambda expression: page.eval_in(game, expression)
        overlay = "document.getElementById('overlay').hidden ? '' : document.getElementById('message').textContent"
        x, y, w, h = page.rect_of("game")
        page.click(x + w / 2, y + 30)  # into the host's page, above the picture's middle
        page.click(10, 10)             # and back onto the host
        deadline = time.monotonic() + PAGE_TIMEOUT
        while "Click to play" not in in_game(overlay):
            if time.monotonic() > deadline:
                raise Failure(f"embedded without focus, the page says \"{in_game(overlay)}\"")
            time.sleep(0.05)
        page.click(x + w / 2, y + h / 2)
        deadline = time.monotonic() + PAGE_TIMEOUT
        while in_game(overlay) != "":
            if time.monotonic() > deadline:
                raise Failure(f"clicked, the embedded game still says \"{in_game(overlay)}\"")
            time.sleep(0.05)
        for key in ("Down", "Down", "Space", "Down", "Right"):
            page.key(key, True)
            page.key(key, False)
        time.sleep(0.3)
        scrolled = page.eval("window.scrollY")
        if scrolled != 0:
            raise Failure(f"the game's keys scrolled the host page by {scrolled} px")
        page.click(10, 10)
        in_game_focus = "document.hasFocus()"
        deadline = time.monotonic() + PAGE_TIMEOUT
        while in_game(in_game_focus):
            if time.monotonic() > deadline:
                raise Failure("a click on the host left the focus in the game")
            time.sleep(0.05)
        before = in_game("[pelkMachine.clock(), Module.pelkFrames]")
        time.sleep(1.0)
        after = in_game("[pelkMachine.clock(), Module.pelkFrames]")
        if after[0] != before[0] or after[1] > before[1] + 1:
            raise Failure(f"with the focus on the host, the game's clock went from {before[0]} to {after[0]} "
                          f"ms and showed {after[1] - before[1]} frames")
        print("embedded: click to play, no scrolling of the host, the clock still without focus", flush=True)
    finally:
        page.close()
        host.close()


def check_manifest_and_offline(args, browser):
    """The manifest is valid and its icons load at their sizes; once visited,
    the page loads and plays with the network off (its service worker)."""
    folder = os.path.join(args.workdir, "offline")
    shutil.rmtree(folder, ignore_errors=True)
    copy_build(args.web, os.path.join(folder, "games", "pelk"))
    server = web_page.Server(folder)
    page = web_page.Page(browser, server.url("games/pelk/pelk.html"))
    try:
        page.wait_first_frame()
        manifest = page.call("Page.getAppManifest")
        errors = [e["message"] for e in manifest.get("errors", []) if e.get("critical")]
        parsed = manifest.get("manifest")
        if errors or not parsed:
            raise Failure(f"the manifest has errors: {errors}")
        if parsed.get("startUrl") != server.url("games/pelk/pelk.html") or not parsed.get("themeColor"):
            raise Failure(f"the manifest starts at {parsed.get('startUrl')}, theme colour {parsed.get('themeColor')}")
        for icon in parsed.get("icons", []):
            size = int(icon["sizes"].split("x")[0])
            loaded = page.eval(f"""new Promise((done) => {{ const i = new Image();
                i.onload = () => done(i.naturalWidth); i.onerror = () => done(0); i.src = {json.dumps(icon['url'])}; }})""")
            if loaded != size:
                raise Failure(f"the manifest's {icon['sizes']} icon loads as {loaded} px")
        if len(parsed.get("icons", [])) < 2:
            raise Failure("the manifest names fewer than two icons")
        page.wait_for("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                      what="the service worker controlling the page")
        server.close()  # the network is off
        server = None
        page.call("Page.reload", ignoreCache=False)
        page.loaded_at = time.monotonic()
        time.sleep(0.3)
        page.wait_first_frame()
        before = page.canvas()
        page.key("Return", True)
        page.key("Return", False)
        deadline = time.monotonic() + PAGE_TIMEOUT
        while page.canvas() == before:
            if time.monotonic() > deadline:
                raise Failure("offline, the reloaded page does not take a key")
            time.sleep(0.05)
        print("manifest valid, icons load; offline, a reload plays", flush=True)
    finally:
        page.close()
        if server:
            server.close()


def check_back_forward_cache(args, browser, other):
    """Gone to another page and back, the game comes back as it was, from
    the browser's back-forward cache (which takes no page sent as no-store)."""
    server = web_page.Server(args.web, {"Cache-Control": "no-cache"})
    page = web_page.Page(browser, server.url("pelk.html"))
    try:
        page.wait_first_frame()
        # A service worker that takes the page over while it is away takes it
        # out of the cache: that happens once, at the first visit.
        page.wait_for("navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller)",
                      what="the service worker controlling the page")
        page.eval("window.pelkBefore = true")
        page.call("Page.navigate", url=other)
        page.wait_for("location.href === " + json.dumps(other))
        history = page.call("Page.getNavigationHistory")
        back = history["entries"][history["currentIndex"] - 1]["id"]
        page.call("Page.navigateToHistoryEntry", entryId=back)
        page.wait_for("location.href === " + json.dumps(server.url("pelk.html")))
        if not page.eval("window.pelkBefore === true"):
            reasons = [e["params"].get("notRestoredExplanations") for e in browser.events
                       if e.get("method") == "Page.backForwardCacheNotUsed"]
            raise Failure(f"back to the game, the page was loaded again, not restored: {reasons}")
        frames = page.frames()
        time.sleep(0.3)
        if page.frames() <= frames:
            raise Failure("restored from the back-forward cache, the game shows no frames")
        print("back and forward: the game restored as it was", flush=True)
    finally:
        page.close()
        server.close()


TICK_WRAP = 1 << 32


def check_clock_wrap(browser, server):
    """The page's clock is a 32-bit tick, as SDL's is: started 2.5 s before it
    wraps, the title menu keeps its pace across the wrap."""
    page = web_page.Page(browser, "about:blank")
    try:
        page.call("Page.addScriptToEvaluateOnNewDocument",
                  source=f"window.Module = {{pelkClockStart: {TICK_WRAP - 2500}}};")
        page.call("Page.navigate", url=server.url("pelk.html"))
        page.loaded_at = time.monotonic()
        page.wait_first_frame()
        for _ in range(2):  # the notice and logo pages
            page.key("Return", True)
            page.key("Return", False)
            time.sleep(0.2)
        rates = []
        for _ in range(2):
            frames, started = page.frames(), time.monotonic()
            time.sleep(2.0)
            rates.append((page.frames() - frames) / (time.monotonic() - started))
        ticks = page.eval("pelkMachine.clock()")
        if ticks > TICK_WRAP // 2:
            raise Failure(f"the clock did not wrap: it reads {ticks}")
        if not 0.7 < rates[0] / rates[1] < 1.4:
            raise Failure(f"across the clock's wrap the menu showed {rates[0]:.1f} frames a second, "
                          f"after it {rates[1]:.1f}")
        print(f"clock wrap: {rates[0]:.1f} frames a second across it, {rates[1]:.1f} after", flush=True)
    finally:
        page.close()


def check_fullscreen_button(page):
    for want in (True, False):
        page.click_element("fullscreen")
        deadline = time.monotonic() + 5
        while page.eval("document.fullscreenElement !== null") != want:
            if time.monotonic() > deadline:
                raise Failure(f"the fullscreen button did not {'enter' if want else 'leave'} fullscreen")
            time.sleep(0.02)


def check_play_again(page):
    """After the exit button the page offers to play again: the start pages
    come back, and a click on the picture turns the first one."""
    page.wait_for("!document.getElementById('retry').hidden", what="a play-again button")
    thrown = [e["params"]["exceptionDetails"].get("text") for e in page.browser.events
              if e.get("method") == "Runtime.exceptionThrown" and e.get("sessionId") == page.session]
    if thrown:
        raise Failure(f"the page threw at the end of the game: {thrown}")
    page.click_element("retry")
    time.sleep(0.3)
    page.loaded_at = time.monotonic()
    page.wait_first_frame()
    notice = page.canvas()
    page.click_element("canvas")
    deadline = time.monotonic() + PAGE_TIMEOUT
    while page.canvas() == notice:
        if time.monotonic() > deadline:
            raise Failure("after playing again, a click on the picture does not turn the notice page")
        time.sleep(0.05)


def check_help(page, words):
    shown = page.eval("document.getElementById('help').textContent")
    if words not in shown:
        raise Failure(f"the controls line says \"{shown}\", not {words}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--web", required=True, help="the web build folder (pelk.html, .js, .wasm)")
    parser.add_argument("--frames", required=True, help="the web_frames program")
    parser.add_argument("--workdir", required=True)
    parser.add_argument("--hide-seconds", type=float, default=30.0)
    parser.add_argument("--only", choices=["keyboard", "touch", "gamepad", "page"])
    args = parser.parse_args()

    if shutil.which("chromium") is None:
        print("chromium is not installed: skipped")
        return SKIP
    wasm = os.path.join(args.web, "pelk.wasm")
    if not os.path.exists(os.path.join(args.web, "pelk.html")) or not os.path.exists(wasm):
        print(f"no web build in {args.web} (make web): skipped")
        return SKIP
    os.makedirs(args.workdir, exist_ok=True)
    frames_dir = os.path.join(args.workdir, "frames")
    shutil.rmtree(frames_dir, ignore_errors=True)
    os.makedirs(frames_dir)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy")
    subprocess.run([args.frames, frames_dir], env=env, check=True)
    path, time_rect = load_path(frames_dir)
    digits = [read_ppm(os.path.join(frames_dir, f"digits_{value:02d}.ppm"))[2].tolist() for value in range(100)]

    with open(wasm, "rb") as f:
        packed = len(gzip.compress(f.read(), 9))
    print(f"pelk.wasm: {packed} bytes gzip-compressed")
    if packed > WASM_GZIP_LIMIT:
        raise Failure(f"pelk.wasm is {packed} bytes gzip-compressed, above {WASM_GZIP_LIMIT}")

    server = web_page.Server(args.web)
    browser = web_page.Browser()
    try:
        if args.only in (None, "page"):
            check_failures(args, browser)
            check_embedded(args, browser, server)
            check_manifest_and_offline(args, browser)
            check_clock_wrap(browser, server)
        runs = [(Keyboard, DESKTOP, False), (Touch, PHONE, True), (Gamepad, DESKTOP, False)]
        for method_class, (width, height), touch in runs:
            if args.only and method_class.name != args.only:
                continue
            page = web_page.Page(browser, server.url("pelk.html"), width, height, touch=touch, mobile=touch)
            first = page.wait_first_frame()
            print(f"{method_class.name}: first frame {first:.2f} s after loading", flush=True)
            page.use_frame_input()
            method = method_class(page)
            if method_class is Keyboard:
                check_fullscreen_key(page)
                check_fullscreen_button(page)
                if page.eval("getComputedStyle(document.getElementById('dpad')).display") != "none":
                    raise Failure("the touch pad shows on a page that has seen no touch")
            if method_class is Touch:
                check_help(page, HELP_WORDS["touch"])
                check_touch_layout(page)
                check_pad_hides(page)
            started = time.monotonic()
            shot = os.path.join(args.workdir, f"{method_class.name}.png")
            Run(args, page, method, path, digits, time_rect).play(hide=method_class is Keyboard, screenshot=shot)
            print(f"{method_class.name}: {len(path)} steps in {time.monotonic() - started:.1f} s")
            # The touch run leaves the game by a key, which the line then names.
            check_help(page, HELP_WORDS["keyboard" if method_class is Touch else method_class.name])
            if method_class is Keyboard:
                check_play_again(page)
            page.close()
    finally:
        browser.close()
        server.close()
    print("web_browser: 3 ways of playing passed" if not args.only else f"web_browser: {args.only} passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (Failure, web_page.PageError) as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
