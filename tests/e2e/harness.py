"""End-to-end harness: real applications on a private X server, driven with real input.

The session starts its own Xvfb (a free display number chosen by the server
itself, a fixed 1280x1024 screen). Each test application is a Python script in
``apps/`` run as a subprocess on that display; it prints what its callbacks see,
one line per event. Tests move the pointer, press buttons and type with
xdotool (XTEST, i.e. real device events), read the screen back as pixels, and
wait by polling the application's output or the screen, never by sleeping a
fixed time before an assertion.

Every application has a "sync" button (``apps/_app.py``): clicking it and
waiting for its line proves that every X event sent before has been handled,
which is how tests show that something did *not* happen.
"""

from __future__ import annotations

import functools
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

APPS = Path(__file__).parent / "apps"
SCREEN = (1280, 1024)
WAIT = 30.0  # seconds; generous: llvmpipe on two busy cores can be slow


def require_tools():
    missing = [tool for tool in ("Xvfb", "xdotool") if shutil.which(tool) is None]
    if missing:
        pytest.skip(f"end-to-end tests need {', '.join(missing)} (scripts/setup.sh installs them)")
    try:
        import _reziz  # noqa: F401
    except ImportError as exc:
        pytest.fail(f"_reziz does not import ({exc}); run scripts/setup.sh")


def wait_for(predicate, timeout=WAIT, interval=0.02, message="condition"):
    """Polls ``predicate`` until it returns a truthy value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f}s waiting for {message}")
        time.sleep(interval)


# Characters beyond ASCII that tests may type. They get keys of their own in the
# server's keyboard map up front: otherwise xdotool binds a spare key for each one
# just before pressing it and unbinds it right after, and a client that looks the
# key up after the unbinding gets nothing (a race in the X protocol, not the app).
TYPABLE = "éèàçñöüäßÉÖÜ€中文"


def _keysym(char):
    code = ord(char)
    return code if 0x20 <= code <= 0xFF else 0x01000000 + code


def _xlib():
    """libX11 through ctypes, with XOpenDisplay, XSync and XCloseDisplay typed."""
    import ctypes
    import ctypes.util
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return xlib


def _send_delete_window(display, window):
    """Sends the window the WM_DELETE_WINDOW message a window manager sends when its close
    button is clicked (the test server runs no window manager)."""
    import ctypes

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    xlib = _xlib()
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError(f"cannot open display {display}")
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        xlib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        xlib.XSync(dpy, 0)
    finally:
        xlib.XCloseDisplay(dpy)


def _bind_keysyms(display, chars):
    """Maps each character to a keycode that has no symbol yet (through libX11)."""
    import ctypes
    xlib = _xlib()
    xlib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    xlib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int)]
    xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    xlib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError(f"cannot open display {display}")
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        xlib.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        table = xlib.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
        free = [low.value + i for i in range(count)
                if all(table[i * per.value + j] == 0 for j in range(per.value))]
        xlib.XFree(table)
        wanted = list(dict.fromkeys(chars))
        if len(free) < len(wanted):
            raise RuntimeError("not enough free keycodes for the typable characters")
        for keycode, char in zip(free, wanted):
            syms = (ctypes.c_ulong * 2)(_keysym(char), _keysym(char))
            xlib.XChangeKeyboardMapping(dpy, keycode, 2, syms, 1)
        xlib.XSync(dpy, 0)
    finally:
        xlib.XCloseDisplay(dpy)


class XServer:
    def __init__(self):
        self.process, self.display = start_xvfb(*SCREEN)
        _bind_keysyms(self.display, TYPABLE)
        self.env = {k: v for k, v in os.environ.items() if k not in ("XAUTHORITY", "WAYLAND_DISPLAY")}
        self.env.update(DISPLAY=self.display, LANG="C.UTF-8", LC_ALL="C.UTF-8",
                        PYTHONUNBUFFERED="1", PYTHONIOENCODING="utf-8")

    def run(self, *args, check=True, timeout=WAIT, input=None):
        result = subprocess.run(args, env=self.env, capture_output=True, text=True,
                                timeout=timeout, input=input)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(args)} failed ({result.returncode}): {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args):
        return self.run("xdotool", *map(str, args))

    def clipboard(self):
        """The text of the X CLIPBOARD selection, or None when nobody owns it (needs xclip)."""
        result = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env,
                                capture_output=True, timeout=WAIT)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def set_clipboard(self, text):
        """Makes xclip own the X CLIPBOARD selection with ``text`` (it serves it from the background)."""
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], env=self.env, input=text.encode(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=WAIT, check=True)

    def grab(self, bbox=None):
        """The screen (or the box x0, y0, x1, y1 of it) as an RGB Pillow image."""
        from PIL import ImageGrab
        return ImageGrab.grab(bbox=bbox, xdisplay=self.display).convert("RGB")

    def stop(self):
        stop_xvfb(self.process)


class App:
    """One test application: its process, its window and its output."""

    def __init__(self, xserver: XServer, script: str, title: str, args=()):
        self.x = xserver
        self.title = title
        self.stdout: list[str] = []
        self.stderr: list[str] = []
        self.process = subprocess.Popen(
            [sys.executable, str(APPS / script), title, *args], env=xserver.env, cwd=str(APPS),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="utf-8", errors="replace")
        self._readers = [threading.Thread(target=self._read, args=(stream, sink), daemon=True)
                         for stream, sink in ((self.process.stdout, self.stdout),
                                              (self.process.stderr, self.stderr))]
        for reader in self._readers:
            reader.start()
        self.window = None
        self.origin = (0, 0)
        self.size = (0, 0)
        self.sync_count = 0

    @staticmethod
    def _read(stream, sink):
        for line in stream:
            sink.append(line.rstrip("\n"))

    # ---- life cycle ----
    def wait_window(self):
        """Waits until the window is mapped, focuses it and waits until it reacts."""
        def find():
            if self.process.poll() is not None:
                raise AssertionError(f"{self.title}: exited with {self.process.returncode} before its "
                                     f"window appeared\n{self.output()}")
            found = self.x.run("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(self.title)}$",
                               check=False)
            return found.split()[0] if found.split() else None
        self.window = wait_for(find, message=f"the window {self.title!r}")
        geometry = dict(line.split("=", 1) for line in
                        self.x.xdotool("getwindowgeometry", "--shell", self.window).split())
        self.origin = (int(geometry["X"]), int(geometry["Y"]))
        self.size = (int(geometry["WIDTH"]), int(geometry["HEIGHT"]))
        self.x.xdotool("windowfocus", "--sync", self.window)
        self.sync()
        return self

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait(timeout=10)
        for reader in self._readers:
            reader.join(timeout=5)

    def wait_exit(self, timeout=WAIT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.title} still running after {timeout}s\n{self.output()}") from None

    def output(self):
        return ("--- stdout ---\n" + "\n".join(self.stdout[-60:]) +
                "\n--- stderr ---\n" + "\n".join(self.stderr[-60:]))

    def request_close(self):
        """What the window manager's close button does: a WM_DELETE_WINDOW message."""
        _send_delete_window(self.x.display, int(self.window))

    # ---- pointer and keyboard (window coordinates) ----
    def move(self, x, y):
        self.x.xdotool("mousemove", "--window", self.window, round(x), round(y))

    def press(self, x=None, y=None):
        if x is not None:
            self.move(x, y)
        self.x.xdotool("mousedown", 1)

    def release(self, x=None, y=None):
        if x is not None:
            self.move(x, y)
        self.x.xdotool("mouseup", 1)

    def click(self, x, y):
        self.press(x, y)
        self.release()

    def key(self, *keys):
        self.x.xdotool("key", "--clearmodifiers", *keys)

    def shortcut(self, combo, until=None):
        """Presses a combination such as "ctrl+v" the way a person does: every key goes down,
        stays down until ``until()`` returns (or for a moment), then comes up, last key first.
        The app sees modifiers as held keys, so all of it arriving between two of its frames
        with the modifier already up again would not count as a shortcut."""
        keys = combo.split("+")
        for key in keys:
            self.x.xdotool("keydown", key)
        try:
            if until is not None:
                until()
            else:
                time.sleep(0.2)  # pacing, like a human key press; nothing is asserted on it
        finally:
            for key in reversed(keys):
                self.x.xdotool("keyup", key)

    def type(self, text):
        unbound = {c for c in text if ord(c) > 0x7E} - set(TYPABLE)
        assert not unbound, f"add {''.join(sorted(unbound))} to harness.TYPABLE so that typing it is reliable"
        self.x.xdotool("type", "--delay", 40, "--", text)

    def sync(self):
        """Clicks the sync button and waits for its line: every earlier event has been handled."""
        x, y, w, h = app_geometry("_app.py").SYNC_BUTTON
        self.sync_count += 1
        marker = f"sync {self.sync_count}"
        self.click(x + w / 2, y + h / 2)
        self.wait_line(lambda line: line == marker, f"{marker!r}")
        return len(self.stdout)

    # ---- output ----
    def lines(self, prefix=None, start=0):
        return [line for line in self.stdout[start:] if prefix is None or line.startswith(prefix)]

    def wait_line(self, match, what=None, start=0, stream=None):
        """Waits for an output line (stdout by default) for which ``match`` is true (or that equals it)."""
        sink = self.stdout if stream is None else stream
        test = match if callable(match) else (lambda line: line == match)

        def seen():
            for line in sink[start:]:
                if test(line):
                    return line
            if self.process.poll() is not None:
                raise AssertionError(f"{self.title} exited ({self.process.returncode}) while waiting for "
                                     f"{what or match!r}\n{self.output()}")
            return None
        try:
            return wait_for(seen, message=what or repr(match))
        except AssertionError as exc:
            raise AssertionError(f"{exc}\n{self.output()}") from None

    # ---- pixels ----
    def grab(self):
        x0, y0 = self.origin
        return self.x.grab((x0, y0, x0 + self.size[0], y0 + self.size[1]))

    def pixel(self, x, y):
        return self.grab().getpixel((round(x), round(y)))

    def wait_pixel(self, x, y, expected, tolerance=6, what="pixel"):
        """Waits until the window pixel (x, y) is within ``tolerance`` of ``expected`` (8-bit RGB)."""
        last = [None]

        def matches():
            last[0] = self.pixel(x, y)
            return close_to(last[0], expected, tolerance)
        try:
            wait_for(matches, message=f"{what} at ({x}, {y}) to become {expected}")
        except AssertionError as exc:
            raise AssertionError(f"{exc}; last seen {last[0]}\n{self.output()}") from None


@functools.lru_cache(maxsize=None)
def app_geometry(script):
    """The geometry constants of an app script, loaded without running the app."""
    found = importlib.util.spec_from_file_location(f"e2e_app_{Path(script).stem}", APPS / script)
    module = importlib.util.module_from_spec(found)
    sys.path.insert(0, str(APPS))
    try:
        found.loader.exec_module(module)
    finally:
        sys.path.remove(str(APPS))
    return module


def rgb8(r, g, b):
    """A colour given as 0..1 floats, as the 8-bit value the framebuffer stores."""
    return tuple(round(c * 255) for c in (r, g, b))


def close_to(actual, expected, tolerance):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))
