"""Typing into a multi-line input whose compose takes 100 ms, with real X input.

Needs Xvfb and xdotool; every build gets a private Xvfb of its own:

    .venv/bin/python bench/typing_burst_bench.py [--module-dir DIR --label NAME]... [--compose 0.1]

``--module-dir`` is where the ``_reziz`` extension to measure lives (default: the
one the interpreter imports), so an older build can be measured in the same run
for before/after figures.

The app declares one controlled multi-line input and sleeps ``--compose``
seconds in every composition. xdotool types 200 characters at typing pace
(12 ms apart), mixed with Return, BackSpace, Left and Right, each step a process
of its own started as soon as the previous one ends, so events pile up while the
app composes. The script edits a plain string the same way to know the text a
user expects. Reported: whether the final text equals it (and how far it is off
when not), the number of compositions, and the wall time from the first key to
the last change the app reported.
"""

from __future__ import annotations

import argparse
import json
import os
import subprocess
import sys
import tempfile
import time
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

APP = r"""
import json, sys, time
import _reziz as kav
compose_seconds = float(sys.argv[2])
state = {"text": "", "passes": 0}
def changed(text):
    state["text"] = text
    print("CHANGE " + json.dumps([time.monotonic(), state["passes"], text]), flush=True)
def compose(ctx, frame):
    state["passes"] += 1
    time.sleep(compose_seconds)
    ctx.input("notes", text=state["text"], multiline=True, on_change=changed, position=(20, 20), size=(600, 400))
print("READY", flush=True)
kav.run_app(kav.AppConfig(title=sys.argv[1], width=640, height=440), compose)
print("PASSES " + str(state["passes"]), flush=True)
"""

QUIET_SECONDS = 3.0  # no change for this long: the app has settled
LIMIT_SECONDS = 180.0


def script_steps():
    """xdotool steps: 20 rounds of a word, a correction and a line break (200 characters)."""
    steps = []
    for round_number in range(20):
        steps.append(("type", f"w{round_number:02d}ords"))  # 7 characters
        steps.append(("key", "BackSpace"))
        steps.append(("key", "Left"))
        steps.append(("type", "x"))
        steps.append(("key", "Right"))
        steps.append(("type", "yz"))
        steps.append(("key", "Return"))
    return steps


def expected_text(steps):
    text, caret = "", 0
    for kind, value in steps:
        if kind == "type":
            text, caret = text[:caret] + value + text[caret:], caret + len(value)
        elif value == "Return":
            text, caret = text[:caret] + "\n" + text[caret:], caret + 1
        elif value == "BackSpace" and caret > 0:
            text, caret = text[:caret - 1] + text[caret:], caret - 1
        elif value == "Left":
            caret = max(caret - 1, 0)
        elif value == "Right":
            caret = min(caret + 1, len(text))
    return text


def typed_characters(steps):
    return sum(len(value) for kind, value in steps if kind == "type")


def measure(module_dir, compose_seconds):
    server, display = start_xvfb()
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "XAUTHORITY")}
    env.update(DISPLAY=display, PYTHONPATH=module_dir or env.get("PYTHONPATH", ""), PYTHONUNBUFFERED="1")
    title = f"burst-{uuid.uuid4().hex[:8]}"
    with tempfile.TemporaryDirectory() as folder:
        script = Path(folder) / "app.py"
        script.write_text(APP)
        output = Path(folder) / "out.txt"
        with open(output, "w") as sink:
            app = subprocess.Popen([sys.executable, str(script), title, str(compose_seconds)], env=env,
                                   stdout=sink, stderr=subprocess.STDOUT)
        try:
            return _drive(env, title, output, app)
        finally:
            if app.poll() is None:
                app.kill()
            stop_xvfb(server)


def _xdotool(env, *args):
    return subprocess.run(["xdotool", *map(str, args)], env=env, capture_output=True, text=True).stdout


def _changes(output):
    return [json.loads(line[len("CHANGE "):]) for line in output.read_text().splitlines() if line.startswith("CHANGE ")]


def _drive(env, title, output, app):
    deadline = time.monotonic() + 60
    window = ""
    while not window and time.monotonic() < deadline:
        window = _xdotool(env, "search", "--onlyvisible", "--name", f"^{title}$").split()
        time.sleep(0.1)
    window = window[0]
    _xdotool(env, "windowfocus", "--sync", window)
    _xdotool(env, "mousemove", "--window", window, 200, 100, "click", 1)
    time.sleep(1.0)  # focused and idle
    steps = script_steps()
    start = time.monotonic()
    for kind, value in steps:
        if kind == "type":
            _xdotool(env, "type", "--delay", 12, "--", value)
        else:
            _xdotool(env, "key", value)
    last_count, quiet_since = -1, time.monotonic()
    while time.monotonic() - start < LIMIT_SECONDS:
        count = len(_changes(output))
        if count != last_count:
            last_count, quiet_since = count, time.monotonic()
        elif time.monotonic() - quiet_since > QUIET_SECONDS:
            break
        time.sleep(0.1)
    changes = _changes(output)
    _xdotool(env, "key", "--window", window, "Escape")
    app.wait(timeout=30)
    passes = [int(line.split()[1]) for line in output.read_text().splitlines() if line.startswith("PASSES ")]
    final = changes[-1][2] if changes else ""
    return {
        "expected": expected_text(steps),
        "final": final,
        "characters": typed_characters(steps),
        "passes": passes[0] if passes else None,
        "settle": (changes[-1][0] - start) if changes else None,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--module-dir", action="append", default=[])
    parser.add_argument("--label", action="append", default=[])
    parser.add_argument("--compose", type=float, default=0.1, help="seconds each composition sleeps")
    args = parser.parse_args()
    builds = list(zip(args.label or [d or "default" for d in args.module_dir], args.module_dir)) or [("default", "")]
    for label, module_dir in builds:
        result = measure(module_dir, args.compose)
        same = result["final"] == result["expected"]
        off = sum(a != b for a, b in zip(result["final"], result["expected"])) + abs(
            len(result["final"]) - len(result["expected"]))
        print(f"{label}: {result['characters']} characters + keys, compose {args.compose * 1000:.0f} ms: "
              f"final text {'as expected' if same else f'WRONG ({off} characters off)'}, "
              f"{result['passes']} compositions, settled {result['settle']:.2f} s after the first key")


if __name__ == "__main__":
    main()
