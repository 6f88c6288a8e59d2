"""The web game's page in headless Chromium, for the browser test and the
web benchmark: serves the build folder on 127.0.0.1, starts Debian's
chromium with the DevTools protocol on a pipe (no network port, no client
package), and drives and reads the page: keys, touches, a scripted gamepad,
the page's visibility, the canvas's pixels and the frames shown.
"""
import base64
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

W, H = 320, 240

# Chromium as root in a closed network: no sandbox, no GPU, and none of its
# own connections, which the network would refuse.
CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-extensions", "--mute-audio", "--remote-debugging-pipe",
]

# Keys as the DevTools protocol sends them: (key, code, Windows key code).
KEYS = {
    "Up": ("ArrowUp", "ArrowUp", 38), "Down": ("ArrowDown", "ArrowDown", 40),
    "Left": ("ArrowLeft", "ArrowLeft", 37), "Right": ("ArrowRight", "ArrowRight", 39),
    "Return": ("Enter", "Enter", 13), "Space": (" ", "Space", 32), "Escape": ("Escape", "Escape", 27),
    "Alt": ("Alt", "AltLeft", 18),
}

# The page's gamepad, replaced by one the test holds: standard mapping,
# 17 buttons, two sticks.
SCRIPTED_GAMEPAD = """
(() => {
    const pad = {id: 'scripted', index: 0, connected: true, mapping: 'standard', timestamp: 0,
                 buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
                 axes: [0, 0, 0, 0]};
    window.pelkTestPad = pad;
    navigator.getGamepads = () => [pad, null, null, null];
    window.dispatchEvent(new Event('gamepadconnected'));  // as the browser says at a pad's first use
})()
"""

# Hides or shows the page as a switch to another tab does.
SET_HIDDEN = """
((hidden) => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                        get: () => hidden ? 'hidden' : 'visible'});
    document.dispatchEvent(new Event('visibilitychange'));
})(%s)
"""

# Input in step with the game's frames: `hold` runs `down` after the next
# frame shown and `up` once `frames` more are shown, so the game reads the
# control held in exactly that many frames, however slowly this side runs.
# Keys and touches arrive as the page's own events would.
FRAME_INPUT = """
(() => {
    const KEYS = %s;
    const due = [];
    const GIVE_UP_MS = 5000;  // a program that has ended shows no more frames
    Module.pelkOnFrame = (frame) => {
        for (let i = 0; i < due.length;) {
            if (due[i].frame <= frame) {
                queueMicrotask(due.splice(i, 1)[0].run);
            } else {
                ++i;
            }
        }
    };
    const atFrame = (frame, run) => new Promise((resolve) => {
        due.push({frame, run: () => { run(); resolve(); }});
        setTimeout(resolve, GIVE_UP_MS);
    });
    const after = (frames, run) => atFrame(Module.pelkFrames + frames, run);
    const shots = [];
    const snapshot = () => {
        pelkMachine.flush();  // what the next animation frame would put on the page
        const c = document.getElementById('canvas');
        shots.push(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.slice());
    };
    window.pelkInput = {
        hold: async (down, up, frames) => { await after(1, down); await after(frames, up); },
        // Presses one after the other, each followed by a snapshot of the
        // canvas `settle` frames after it began: [[down, up, frames, settle]...].
        play: async (presses) => {
            shots.length = 0;
            for (const [down, up, frames, settle] of presses) {
                const first = Module.pelkFrames + 1;
                await after(1, down);
                await after(frames, up);
                await atFrame(Math.max(first + settle, Module.pelkFrames + 1), snapshot);
            }
            return shots.length;
        },
        shot: (i) => {
            let s = '';
            for (let k = 0; k < shots[i].length; k += 0x8000) {
                s += String.fromCharCode.apply(null, shots[i].subarray(k, k + 0x8000));
            }
            return btoa(s);
        },
        key: (name, type) => {
            const [key, code, keyCode] = KEYS[name];
            document.dispatchEvent(new KeyboardEvent(type, {key, code, keyCode, which: keyCode,
                                                            bubbles: true, cancelable: true}));
        },
        touch: (type, x, y) => {
            const target = document.elementFromPoint(x, y) || document.body;
            const t = new Touch({identifier: 1, target, clientX: x, clientY: y});
            const now = type === 'touchend' ? [] : [t];
            target.dispatchEvent(new TouchEvent(type, {touches: now, targetTouches: now, changedTouches: [t],
                                                       bubbles: true, cancelable: true}));
        },
    };
})()
"""

READ_CANVAS = """
(() => {
    pelkMachine.flush();
    const c = document.getElementById('canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) {
        s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    }
    return [c.width, c.height, btoa(s)];
})()
"""


class PageError(Exception):
    pass


def _pixels(rgba):
    return [rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2] for i in range(0, len(rgba), 4)]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extra_headers = {}

    def log_message(self, *args):
        pass

    def end_headers(self):
        if "Cache-Control" not in self.extra_headers:
            self.send_header("Cache-Control", "no-store")
        for name, value in self.extra_headers.items():
            self.send_header(name, value)
        super().end_headers()


class Server:
    """The build folder over HTTP on 127.0.0.1, on a port of the system's
    choosing; `headers` go with every answer (Cache-Control among them
    replaces the usual no-store)."""

    def __init__(self, folder, headers=None):
        handler_class = type("Handler", (_QuietHandler,), {"extra_headers": dict(headers or {})})
        handler = lambda *a, **k: handler_class(*a, directory=folder, **k)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}/{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """Headless Chromium with the DevTools protocol on file descriptors 3 and 4."""

    def __init__(self, width=800, height=600, nice=10):
        self.profile = tempfile.mkdtemp(prefix="pelk-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        binary = shutil.which("chromium")
        if binary is None:
            raise PageError("chromium is not installed")

        def child_fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        cmd = ["nice", "-n", str(nice), binary] + CHROMIUM_FLAGS + [
            f"--user-data-dir={self.profile}", f"--window-size={width},{height}", "about:blank"]
        self.process = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def send(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        wanted = self.next_id
        while True:
            reply = self._read()
            if reply.get("id") == wanted:
                if "error" in reply:
                    raise PageError(f"{method}: {reply['error'].get('message')}")
                return reply.get("result", {})
            self.events.append(reply)

    def _read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise PageError("the browser closed its pipe")
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """One tab of the browser showing the game."""

    def __init__(self, browser, url, width=800, height=600, touch=False, mobile=False):
        self.browser = browser
        target = browser.send("Target.createTarget", url="about:blank")
        self.target = target["targetId"]
        self.session = browser.send("Target.attachToTarget", targetId=self.target, flatten=True)["sessionId"]
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=mobile)
        if touch:
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.loaded_at = time.monotonic()
        self.call("Page.navigate", url=url)

    def call(self, method, **params):
        return self.browser.send(method, session=self.session, **params)

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise PageError(f"{expression[:60]}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def close(self):
        self.browser.send("Target.closeTarget", targetId=self.target)

    # --- what the page shows ---------------------------------------------
    def frames(self):
        """Frames the game has shown so far."""
        return self.eval("(window.Module && Module.pelkFrames) || 0")

    def ended(self):
        """True once the page says the game has ended."""
        return "ended" in self.message()

    def wait_first_frame(self, timeout=20.0):
        """Seconds from navigation to the first frame shown."""
        deadline = time.monotonic() + timeout
        while self.frames() == 0:
            if time.monotonic() > deadline:
                raise PageError("no frame within %.0f s" % timeout)
            time.sleep(0.01)
        return time.monotonic() - self.loaded_at

    def canvas(self):
        """The canvas as a list of 0xRRGGBB values, rows top first."""
        w, h, data = self.eval(READ_CANVAS)
        if (w, h) != (W, H):
            raise PageError(f"canvas is {w}x{h}")
        return _pixels(base64.b64decode(data))

    def message(self):
        return self.eval("document.getElementById('message').textContent")

    def overlay(self):
        """The text over the picture (loading, a failure, the end), or None when it is hidden."""
        return self.eval("document.getElementById('overlay').hidden ? null : "
                         "document.getElementById('message').textContent")

    def wait_for(self, expression, timeout=10.0, what=None):
        """Polls the JavaScript `expression` until it is true; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.eval(expression)
            except PageError:
                value = None  # a page still loading may not hold what the expression reads
            if value:
                return value
            if time.monotonic() > deadline:
                raise PageError(f"not within {timeout:.0f} s: {what or expression}")
            time.sleep(0.05)

    def frame_context(self, url_part):
        """The script context of the page's frame whose address holds
        `url_part` (its page's own), for eval_in."""
        tree = self.call("Page.getFrameTree")["frameTree"]
        frames = [child["frame"] for child in tree.get("childFrames", [])]
        frame = next((f for f in frames if url_part in f["url"]), None)
        if frame is None:
            raise PageError(f"no frame of {url_part}")
        contexts = [e["params"]["context"] for e in self.browser.events
                    if e.get("method") == "Runtime.executionContextCreated" and e.get("sessionId") == self.session]
        ours = [c["id"] for c in contexts
                if c.get("auxData", {}).get("frameId") == frame["id"] and c.get("auxData", {}).get("isDefault")]
        if not ours:
            raise PageError(f"no script context in the frame of {url_part}")
        return ours[-1]

    def eval_in(self, context, expression):
        result = self.call("Runtime.evaluate", expression=expression, contextId=context,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise PageError(f"{expression[:60]}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def click(self, x, y):
        """A left click as the mouse makes it."""
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def click_element(self, element_id):
        x, y, _, _ = self.centre_of(element_id)
        self.click(x, y)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    # --- input -----------------------------------------------------------
    def key(self, name, down, repeat=False, alt=False):
        key, code, vk = KEYS[name]
        params = dict(type="keyDown" if down else "keyUp", key=key, code=code,
                      windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk, autoRepeat=repeat,
                      modifiers=1 if alt else 0)
        if down and len(key) == 1:
            params["text"] = key
        self.call("Input.dispatchKeyEvent", **params)

    def touch(self, kind, points):
        """kind: touchStart, touchMove or touchEnd; points: [(x, y, id)]."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for x, y, i in points])

    def centre_of(self, element_id):
        return self.eval(f"""(() => {{ const r = document.getElementById('{element_id}').getBoundingClientRect();
                              return [r.left + r.width / 2, r.top + r.height / 2, r.width, r.height]; }})()""")

    def rect_of(self, element_id):
        return self.eval(f"""(() => {{ const r = document.getElementById('{element_id}').getBoundingClientRect();
                              return [r.left, r.top, r.width, r.height]; }})()""")

    def use_frame_input(self):
        self.eval(FRAME_INPUT % json.dumps(KEYS))

    def hold(self, down, up, frames):
        """Runs the JavaScript `down` after the next frame and `up` after
        `frames` more (see FRAME_INPUT); returns when `up` has run."""
        self.eval(f"pelkInput.hold(() => {{ {down} }}, () => {{ {up} }}, {frames})")

    def play(self, presses):
        """Each (down, up, frames, settle) as `hold` does, one right after the
        other, with a snapshot of the canvas `settle` frames after each press
        began; returns how many snapshots `shot` can read."""
        items = ", ".join(f"[() => {{ {down} }}, () => {{ {up} }}, {frames}, {settle}]"
                          for down, up, frames, settle in presses)
        return self.eval(f"pelkInput.play([{items}])")

    def shot(self, i):
        """Snapshot i of the last `play`, as a list of 0xRRGGBB values."""
        return _pixels(base64.b64decode(self.eval(f"pelkInput.shot({i})")))

    def use_scripted_gamepad(self):
        self.eval(SCRIPTED_GAMEPAD)

    @staticmethod
    def gamepad_button_js(button, pressed):
        return (f"pelkTestPad.buttons[{button}].pressed = {str(pressed).lower()};"
                f" pelkTestPad.buttons[{button}].value = {1 if pressed else 0};")

    @staticmethod
    def gamepad_axes_js(x, y):
        return f"pelkTestPad.axes[0] = {x}; pelkTestPad.axes[1] = {y};"

    @staticmethod
    def key_js(name, down):
        return f"pelkInput.key('{name}', '{'keydown' if down else 'keyup'}');"

    @staticmethod
    def touch_js(kind, x, y):
        return f"pelkInput.touch('{kind}', {x}, {y});"

    def set_hidden(self, hidden):
        self.eval(SET_HIDDEN % str(hidden).lower())
