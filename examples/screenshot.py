"""Saves a picture of an example's window and closes the window, for headless runs.

The examples accept ``--screenshot PATH``: they start this script as a helper
process before ``run_app``. The helper waits for the window, waits until two
grabs in a row are identical (the first frames are drawn and the animations
have settled), writes the PNG and presses Escape, which closes the window.
It needs xdotool and Pillow (scripts/setup.sh installs both).

    python examples/screenshot.py "Window title" out.png
"""

import os
import re
import subprocess
import sys
import time

SETTLE_TIMEOUT = 15.0
WINDOW_TIMEOUT = 30.0


def run_example(config, compose, screenshot=None):
    """``run_app(config, compose)``, with a helper that saves the window to ``screenshot``
    (a path) and then closes it, when one is given. Returns the exit code."""
    from _reziz import run_app
    if not screenshot:
        return run_app(config, compose)
    helper = subprocess.Popen([sys.executable, os.path.abspath(__file__), config.title, screenshot])
    code = run_app(config, compose)
    return code if helper.wait() == 0 else 1


def screenshot_argument(argv=None):
    """The PATH of a ``--screenshot PATH`` command-line option, or None."""
    argv = sys.argv[1:] if argv is None else argv
    if "--screenshot" in argv:
        index = argv.index("--screenshot")
        if index + 1 < len(argv):
            return argv[index + 1]
        raise SystemExit("--screenshot needs a PATH")
    return None


def _xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=30)


def _find_window(title):
    deadline = time.monotonic() + WINDOW_TIMEOUT
    while time.monotonic() < deadline:
        found = _xdotool("search", "--onlyvisible", "--name", f"^{re.escape(title)}$").stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    raise SystemExit(f"screenshot: no window titled {title!r} appeared")


def _geometry(window):
    fields = dict(line.split("=", 1) for line in _xdotool("getwindowgeometry", "--shell", window).stdout.split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def _grab(box):
    from PIL import ImageGrab
    x, y, w, h = box
    return ImageGrab.grab(bbox=(x, y, x + w, y + h), xdisplay=os.environ.get("DISPLAY")).convert("RGB")


def _settled_grab(box):
    previous = _grab(box)
    deadline = time.monotonic() + SETTLE_TIMEOUT
    while time.monotonic() < deadline:
        time.sleep(0.4)
        current = _grab(box)
        drawn = len(current.getcolors(maxcolors=1 << 20) or ()) > 1
        if drawn and current.tobytes() == previous.tobytes():
            return current
        previous = current
    return previous


def main(title, path):
    window = _find_window(title)
    box = _geometry(window)
    x, y, w, h = box
    _xdotool("mousemove", x + w + 4, y + h + 4)  # no hover highlight in the picture
    image = _settled_grab(box)
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    image.save(path)
    print(f"screenshot: {w}x{h} written to {path}", flush=True)
    _xdotool("windowfocus", "--sync", window)
    _xdotool("key", "Escape")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
