"""A headless sway of its own (WLR_BACKENDS=headless, drawing with pixman)
with one output of a given size, for tests of the real game under a Wayland
compositor: its socket, and screenshots of the whole output with grim.
sway refuses to run as root, so as root it runs as `nobody`; root's
programs still reach its socket.
"""
import os
import shutil
import subprocess
import tempfile
import time

from ppm import read_ppm

START_TIMEOUT = 20.0  # seconds


class SwayFailure(Exception):
    pass


def available():
    return all(shutil.which(tool) for tool in ("sway", "grim"))


class Sway:
    def __init__(self, width, height, workdir):
        self.size = (width, height)
        self.workdir = workdir
        os.makedirs(workdir, exist_ok=True)
        # Its own folder in the system's temporary one: `nobody` may not be
        # able to pass through the folders above the checkout.
        self.runtime = tempfile.mkdtemp(prefix="pelk-sway-")
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 mode {width}x{height}\ndefault_border none\n")
        command = ["sway", "-c", config]
        if os.getuid() == 0:
            shutil.chown(self.runtime, "nobody", "nogroup")
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        os.chmod(self.runtime, 0o700)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        self.log = open(os.path.join(workdir, f"sway-{width}x{height}.log"), "w")
        self.process = subprocess.Popen(command, env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + START_TIMEOUT
        while not self.display():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.close()
                raise SwayFailure(f"sway did not start at {width}x{height} (see {self.log.name})")
            time.sleep(0.1)
        # The output's size is set once its config has been read.
        while self.screenshot() is None or self.last[:2] != self.size:
            if time.monotonic() > deadline:
                self.close()
                raise SwayFailure(f"sway's output is not {width}x{height}")
            time.sleep(0.1)

    def display(self):
        names = [n for n in os.listdir(self.runtime) if n.startswith("wayland-") and not n.endswith(".lock")]
        return names[0] if names else None

    def env(self):
        """What a client needs to reach this sway."""
        return {"XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.display()}

    def screenshot(self):
        """(width, height, pixels as 0xRRGGBB) of the whole output, or None."""
        path = os.path.join(self.runtime, "shot.ppm")
        result = subprocess.run(["grim", "-t", "ppm", path], env=dict(os.environ, **self.env()),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        if result.returncode != 0:
            return None
        self.last = read_ppm(path)
        return self.last

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.runtime, ignore_errors=True)
