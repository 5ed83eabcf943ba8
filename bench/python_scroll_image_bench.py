"""Cost of ctx.scroll and ctx.image calls from Python, per call, all included.

    xvfb-run -a .venv/bin/python bench/python_scroll_image_bench.py                      # the installed _reziz
    xvfb-run -a .venv/bin/python bench/python_scroll_image_bench.py --modules before=DIR after=DIR

Each module runs in a child process of its own (PYTHONPATH=DIR first), one after the
other in the same run. In every composition pass the child declares the same
500 scroll areas (empty content, five keywords), 500 images from one NumPy buffer and 500
from a PNG path (three or four keywords each), timing each batch with perf_counter_ns, and
switches the theme, which asks for another pass. The first pass (new nodes, uploads) is
left out; the figure is the median over the other passes of the time per call. The child
then leaves with os._exit, so no window-closing input is needed.
"""

from __future__ import annotations

import argparse
import json
import os
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
PNG = ROOT / "docs" / "icon.png"
CALLS = 500

CHILD = r'''
import json, os, sys, time
import numpy as np
import _reziz as kav

CALLS, ROUNDS, PNG = %(calls)d, %(rounds)d, %(png)r
pixels = np.zeros((16, 16, 4), np.uint8)


def noop():
    pass


def timed(declare):
    start = time.perf_counter_ns()
    declare()
    return (time.perf_counter_ns() - start) / CALLS / 1000.0


per_call = {"scroll": [], "image (buffer)": [], "image (path)": []}


def compose(ctx, frame):
    per_call["scroll"].append(timed(lambda: [
        ctx.scroll(f"s{i}", noop, size=(100, 50), gap=4, padding=(2, 3), offset=(0, 10), rounding=6)
        for i in range(CALLS)]))
    per_call["image (buffer)"].append(timed(lambda: [
        ctx.image(f"b{i}", pixels, fit="cover", version=1, size=(20, 20)) for i in range(CALLS)]))
    per_call["image (path)"].append(timed(lambda: [
        ctx.image(f"p{i}", PNG, fit="contain", size=(20, 20), rounding=4) for i in range(CALLS)]))
    if len(per_call["scroll"]) > ROUNDS:
        sys.stdout.write(json.dumps({name: values[1:] for name, values in per_call.items()}) + "\n")
        sys.stdout.flush()
        os._exit(0)
    # Another theme asks the loop for another pass.
    (kav.use_light_theme if len(per_call["scroll"]) %% 2 else kav.use_dark_theme)()


kav.run_app(kav.AppConfig(title="scroll/image bench", width=320, height=240), compose)
'''


def measure(path: str | None, rounds: int) -> dict[str, float]:
    env = dict(os.environ)
    if path:
        env["PYTHONPATH"] = path + os.pathsep + env.get("PYTHONPATH", "")
    script = CHILD % {"calls": CALLS, "rounds": rounds, "png": str(PNG)}
    out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=600)
    lines = [line for line in out.stdout.splitlines() if line.startswith("{")]
    if not lines:
        raise SystemExit(f"the child failed:\n{out.stdout}\n{out.stderr}")
    return {name: statistics.median(values) for name, values in json.loads(lines[-1]).items()}


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--modules", nargs="*", default=[], help="label=DIR holding a built _reziz")
    args = parser.parse_args()
    builds = [item.split("=", 1) for item in args.modules] or [["installed", None]]
    results = {label: measure(path, args.rounds) for label, path in builds}
    names = list(next(iter(results.values())))
    print(f"{'µs per call':<16}" + "".join(f"{label:>12}" for label in results))
    for name in names:
        print(f"{name:<16}" + "".join(f"{results[label][name]:>12.2f}" for label in results))
    return 0


if __name__ == "__main__":
    sys.exit(main())
