"""Harness imported by the scenario scripts that the Python API tests run as subprocesses.

A scenario opens a real window (run_app needs one to hand out a UIContext),
lets its compose function run for a few composition passes and closes the
window the only way the API offers: Escape, sent with xdotool by a small
driver process (the app's own thread holds the interpreter lock for the whole
of run_app, so a Python thread could not do it).

What the scenario observes goes into a JSON file (KAV_SCENARIO_RESULTS) that
the test reads afterwards; the driver also reads it to wait for callbacks.

    from scenario import check, record, run
    def compose(ctx, frame, n):
        check("bad margin", ctx.panel, "p", margin=(1, 2, 3))
    run(compose)

Run as ``python scenario.py drive STEPS_JSON APP_PID`` it is the driver.
"""

from __future__ import annotations

import atexit
import json
import os
import re
import subprocess
import sys
import time

TITLE = os.environ.get("KAV_SCENARIO_TITLE", "kav-scenario")
RESULTS_PATH = os.environ.get("KAV_SCENARIO_RESULTS", "")
WAIT = 30.0  # seconds; generous for a software-rendered GL on a busy machine

results: dict = {}


# ---- the test side ---------------------------------------------------------
def subprocess_env(display, results_path=None, extra_path=(), with_display=True):
    """The environment of a scenario subprocess: the display (or none), a unique window
    title, the results file, and ``extra_path`` (this folder, the module's) on PYTHONPATH."""
    import uuid

    env = {k: v for k, v in os.environ.items() if k != "WAYLAND_DISPLAY"}
    if with_display:
        env["DISPLAY"] = display
    else:
        env.pop("DISPLAY", None)
    path = list(extra_path)
    if env.get("PYTHONPATH"):
        path.append(env["PYTHONPATH"])
    env.update(PYTHONPATH=os.pathsep.join(path), PYTHONUNBUFFERED="1", PYTHONIOENCODING="utf-8",
               LANG="C.UTF-8", LC_ALL="C.UTF-8", KAV_SCENARIO_TITLE=f"kav-api-{uuid.uuid4().hex[:10]}")
    if results_path:
        env["KAV_SCENARIO_RESULTS"] = str(results_path)
    return env


# ---- results ---------------------------------------------------------------
def _save():
    if not RESULTS_PATH:
        return
    temporary = RESULTS_PATH + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        json.dump(results, out)
    os.replace(temporary, RESULTS_PATH)  # the driver never reads a half-written file


def record(key, value):
    """Stores a result; the file is written after each composition pass and at exit."""
    results[key] = value


def event(key, value=None):
    """Appends ``value`` to the list ``key`` (a callback call, say) and writes the file
    at once, so that the driver can wait for it."""
    results.setdefault(key, []).append(value)
    _save()



def outcome(function, *args, **kwargs):
    """What calling ``function`` did: {"returned": repr} or {"raised": type name, "message": str}."""
    try:
        value = function(*args, **kwargs)
    except BaseException as exc:  # noqa: BLE001 - every outcome is data here
        return {"raised": type(exc).__name__, "message": str(exc)}
    return {"returned": repr(value)}


def check(key, function, *args, **kwargs):
    record(key, outcome(function, *args, **kwargs))


# ---- the application side --------------------------------------------------
def _spawn_driver(steps):
    subprocess.Popen([sys.executable, os.path.abspath(__file__), "drive", json.dumps(steps), str(os.getpid())],
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run(compose, passes=1, steps=None, width=480, height=360, **config):
    """Runs the app with ``compose(ctx, frame, n)`` (n counts the passes from 1).

    With ``steps`` None: compose runs for ``passes`` composition passes (kept
    coming by switching the theme back and forth, which requests a repaint),
    then Escape closes the window. With ``steps``: compose runs on every pass
    and the driver performs the steps, then presses Escape.
    Records "exit_code" and "passes"; returns the exit code.
    """
    import _reziz as kav

    atexit.register(_save)  # results recorded later, or when SystemExit ends the process in run_app
    count = [0]

    def wrapper(ctx, frame):
        count[0] += 1
        n = count[0]
        if steps is None:
            if n > passes:
                return
            if n < passes:
                (kav.use_light_theme if n % 2 else kav.use_dark_theme)()
            else:
                kav.use_dark_theme()
                _spawn_driver([])
        elif n == 1:
            _spawn_driver(steps)
        try:
            compose(ctx, frame, n)
        finally:
            _save()

    app_config = kav.AppConfig(title=TITLE, width=width, height=height, **config)
    code = kav.run_app(app_config, wrapper)
    results["passes"] = count[0]
    record("exit_code", code)
    return code


# ---- the driver side -------------------------------------------------------
def _xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=WAIT)


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii", errors="replace") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        try:
            os.kill(pid, 0)
        except OSError:
            return False
        return True


def _wait(predicate, app_pid):
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline and _alive(app_pid):
        value = predicate()
        if value:
            return value
        time.sleep(0.03)
    return None


def _load_results():
    try:
        with open(RESULTS_PATH, encoding="utf-8") as source:
            return json.load(source)
    except (OSError, ValueError):
        return {}


def _grab(window, path):
    from PIL import ImageGrab

    geometry = dict(line.split("=", 1) for line in _xdotool("getwindowgeometry", "--shell", window).stdout.split())
    x, y = int(geometry["X"]), int(geometry["Y"])
    box = (x, y, x + int(geometry["WIDTH"]), y + int(geometry["HEIGHT"]))
    ImageGrab.grab(bbox=box, xdisplay=os.environ.get("DISPLAY")).convert("RGB").save(path)


def _move(window, x, y):
    # Not "--sync": it waits for the pointer to move, which it never does when
    # it is already there (a second click on the same spot).
    _xdotool("mousemove", "--window", window, x, y)
    time.sleep(0.05)


def drive(steps, app_pid):
    """Steps: ["click", x, y] | ["down", x, y] | ["up"] | ["type", text] | ["key", name] | ["wait", key, count] | ["sleep", seconds]
    | ["grab", name] (the window as name.png beside the results file; needs Pillow)."""
    def find():
        found = _xdotool("search", "--onlyvisible", "--name", "^" + re.escape(TITLE) + "$").stdout.split()
        return found[0] if found else None

    window = _wait(find, app_pid)
    if window is None:
        return
    _xdotool("windowfocus", "--sync", window)
    for step in steps:
        kind = step[0]
        if kind == "click":
            _move(window, step[1], step[2])
            _xdotool("click", 1)
        elif kind == "down":
            _move(window, step[1], step[2])
            _xdotool("mousedown", 1)
        elif kind == "up":
            _xdotool("mouseup", 1)
        elif kind == "type":
            _xdotool("type", "--delay", 40, "--", step[1])
        elif kind == "key":
            _xdotool("key", "--clearmodifiers", step[1])
        elif kind == "grab":
            _grab(window, os.path.join(os.path.dirname(RESULTS_PATH), step[1] + ".png"))
        elif kind == "sleep":
            time.sleep(step[1])
        elif kind == "wait":
            if not _wait(lambda: len(_load_results().get(step[1], [])) >= step[2], app_pid):
                break
    _xdotool("windowfocus", "--sync", window)
    _xdotool("key", "Escape")
    # Escape in a focused input only ends the editing: another one closes.
    for _ in range(2):
        deadline = time.monotonic() + 1.0
        while find() is not None and time.monotonic() < deadline:
            time.sleep(0.05)
        if find() is None:
            return
        _xdotool("key", "Escape")


if __name__ == "__main__" and len(sys.argv) >= 4 and sys.argv[1] == "drive":
    drive(json.loads(sys.argv[2]), int(sys.argv[3]))
