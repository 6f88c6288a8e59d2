#!/usr/bin/env python3
"""The real game started where it cannot show its picture.

With no display (DISPLAY unset, or naming an X display that is not there;
no Wayland compositor, frame buffer or KMS device), on the classic SDL 1.2
and on the compatibility layer (--compat): started in a pseudo-terminal, the
game must end with status 1 within a second, print the start-up message with
a reason after the colon that names the missing display, in UTF-8, and
leave the terminal as it was: the same termios modes, not on the alternate
screen, the cursor not hidden. SDL's text-terminal drivers (which take the
terminal over) and SDL2's offscreen driver (where the game runs unseen)
must not be chosen.

With --xvfb, the same game on an X screen too small for its picture (100x100,
319x239): status 1 and the video-mode message, with a reason.

Exits 77 (skipped) when Xvfb is needed and missing.
"""
import argparse
import fcntl
import os
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from x11_session import Failure, Session  # noqa: E402

SKIP = 77
LIMIT = 1.0  # seconds to the exit
INIT_MESSAGE = "SDL konnte nicht initialisiert werden: "
MODE_MESSAGE = "Ich konnte kein Fenster mit der Auflösung 640*480 öffnen: "
# Terminal modes a text-terminal driver sets, and what undoes each.
TERMINAL_MODES = ((b"\x1b[?1049h", b"\x1b[?1049l", "the alternate screen"), (b"\x1b[?25l", b"\x1b[?25h",
                                                                             "the cursor hidden"))


def clean_env(library, runtime_dir, display=None):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "LD_LIBRARY_PATH")}
    # An empty runtime folder: no Wayland compositor of another test is found there.
    env["XDG_RUNTIME_DIR"] = runtime_dir
    env["TERM"] = "xterm"
    if display is not None:
        env["DISPLAY"] = display
    if library:
        env["LD_LIBRARY_PATH"] = library
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    return env


def in_terminal(game, env):
    """Runs the game with a pseudo-terminal as its terminal; returns its
    status, seconds to exit, what it wrote, and the terminal's modes before
    and after."""
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)

    def own_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    start = time.monotonic()
    proc = subprocess.Popen([game], env=env, stdin=slave, stdout=slave, stderr=slave, preexec_fn=own_terminal,
                            close_fds=True)
    output = b""
    status = None
    deadline = start + 10
    while time.monotonic() < deadline:
        ready, _, _ = select.select([master], [], [], 0.02)
        if ready:
            try:
                output += os.read(master, 65536)
            except OSError:
                pass
        if status is None and proc.poll() is not None:
            status = proc.returncode
            seconds = time.monotonic() - start
            deadline = min(deadline, time.monotonic() + 0.2)  # what is still on its way
    if status is None:
        proc.kill()
        proc.wait()
        seconds = time.monotonic() - start
    after = termios.tcgetattr(slave)
    os.close(slave)
    os.close(master)
    return status, seconds, output, before, after


def check_message(text, message, status, seconds, what):
    if status != 1:
        raise Failure(f"{what}: status {status} after {seconds:.2f} s, not 1 (output: {text!r})")
    line = next((l for l in text.splitlines() if l.startswith(message)), None)
    if line is None:
        raise Failure(f"{what}: no start-up message, only {text!r}")
    reason = line[len(message):].strip()
    if not reason:
        raise Failure(f"{what}: the message gives no reason: {line!r}")
    return reason


def check_no_display(game, library, label, runtime_dir):
    for display in (None, ":4242"):
        what = f"{label}, DISPLAY {'unset' if display is None else display}"
        status, seconds, output, before, after = in_terminal(game, clean_env(library, runtime_dir, display))
        try:
            text = output.decode("utf-8")
        except UnicodeDecodeError:
            raise Failure(f"{what}: the output is not UTF-8: {output!r}")
        reason = check_message(text.replace("\r\n", "\n"), INIT_MESSAGE, status, seconds, what)
        if seconds > LIMIT:
            raise Failure(f"{what}: ended after {seconds:.2f} s, not within {LIMIT} s")
        # The reason names the display that is missing.
        if "display" not in reason.lower() or (display is not None and display not in reason):
            raise Failure(f"{what}: the reason does not name the display: {reason!r}")
        if before != after:
            raise Failure(f"{what}: the terminal's modes changed: {before} -> {after}")
        for on, off, name in TERMINAL_MODES:
            if output.rfind(on) > output.rfind(off):
                raise Failure(f"{what}: the terminal was left with {name}")
        print(f"{what}: status 1 after {seconds:.2f} s, terminal as before: {reason}")


def check_small_screens(game, library, label, workdir):
    for size in ((100, 100), (319, 239)):
        what = f"{label}, a {size[0]}x{size[1]} X screen"
        session = Session(game, workdir, library, screen=size)
        try:
            session.start_xvfb()
            env = clean_env(library, workdir, session.display)
            try:
                result = subprocess.run([game], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=20)
            except subprocess.TimeoutExpired:
                raise Failure(f"{what}: the game did not end")
            text = result.stderr.decode("utf-8", errors="replace")
            reason = check_message(text, MODE_MESSAGE, result.returncode, 0, what)
            print(f"{what}: status 1: {reason}")
        finally:
            session.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--compat", help="folder of the compatibility layer's libSDL-1.2.so.0")
    parser.add_argument("--xvfb", action="store_true", help="the screens too small, in Xvfb")
    args = parser.parse_args()
    if args.xvfb and shutil.which("Xvfb") is None:
        print("Xvfb missing: skipped")
        return SKIP
    libraries = [("the classic library", None)]
    if args.compat:
        libraries.append(("the compatibility layer", args.compat))
    work = tempfile.mkdtemp(prefix="pelk-no-display-")
    try:
        for label, library in libraries:
            if args.xvfb:
                check_small_screens(args.game, library, label, work)
            else:
                check_no_display(args.game, library, label, work)
    except Failure as e:
        print(f"FAIL: {e}")
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
