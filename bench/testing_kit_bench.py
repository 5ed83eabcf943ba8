"""Costs of the testing kit (_reziz.testing).

    .venv/bin/python bench/testing_kit_bench.py [--steps N] [--runs R] [--only gallery|tests]

(``--only gallery`` with PYTHONPATH set to each build measures builds before and
after a change in one run.)

1. Time per ``app.step()`` for the gallery (examples/gallery.py, 1180x640),
   offscreen, after it has settled:
     idle      nothing wants a frame: the step only checks
     hover     the pointer moves every step across the cards: a composition pass
               each step, and a frame whenever a hover state changes
     redraw    the window is resized by one pixel every step: every layer and
               cached surface is drawn again
2. The value-widget tests (slider drag, stacked switch, caption, segmented
   control, omitted callback, theme switch) run as a whole by pytest:
     kit       tests/python/test_values_kit.py: in-process, offscreen, stepped
     xdotool   the same six tests as they were under Xvfb with real X input
               (tests/e2e/test_e2e_values.py of the commit the kit started from,
               run with a copy of the end-to-end harness in a temporary folder)
   Each figure is the median wall time of ``--runs`` fresh pytest processes, for
   the six tests together and for the slider drag alone (each side starting its
   application: the kit once per test, the X harness once per module).
"""

from __future__ import annotations

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
# The last commit whose end-to-end suite still drove the value widgets with xdotool.
XDOTOOL_VALUES_COMMIT = "ae56f3c"
SINGLE_TEST = "test_slider_drag_reports_floats_that_follow_the_pointer"


def gallery_step_costs(steps):
    sys.path.insert(0, str(ROOT / "examples"))
    os.chdir(ROOT / "examples")
    import gallery
    from _reziz import AppConfig, testing

    app_state = gallery.Gallery()
    results = {}
    with testing.App(AppConfig(title="bench", width=1180, height=640), app_state.compose) as app:
        app.settle()
        print(f"backend: {app.backend}")

        start = time.perf_counter()
        for _ in range(steps):
            app.step()
        results["idle"] = (time.perf_counter() - start) / steps

        drawn = 0
        start = time.perf_counter()
        for i in range(steps):
            app.move(20 + (i * 7) % 1140, 100 + (i * 3) % 480)
            drawn += app.step()
        results["hover"] = (time.perf_counter() - start) / steps
        print(f"hover: {drawn} of {steps} steps drew a frame")
        app.settle()

        redraws = max(steps // 4, 10)
        start = time.perf_counter()
        for i in range(redraws):
            app.resize(1180 + i % 2, 640)  # resize() steps once itself
        results["redraw"] = (time.perf_counter() - start) / redraws
    for name, seconds in results.items():
        print(f"gallery step, {name:7}: {seconds * 1e6:12.1f} µs")


def timed_pytest(args, cwd, env, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "no:cacheprovider", *args],
                                cwd=cwd, env=env, capture_output=True, text=True)
        times.append(time.perf_counter() - start)
        if result.returncode != 0:
            raise SystemExit(f"pytest failed:\n{result.stdout[-2000:]}\n{result.stderr[-2000:]}")
    return statistics.median(times), result.stdout.strip().splitlines()[-1]


def xdotool_copy(folder):
    """tests/ with the end-to-end value tests as they were before the kit took them."""
    shutil.copytree(ROOT / "tests" / "e2e", folder / "tests" / "e2e")
    shutil.copy(ROOT / "tests" / "xvfb.py", folder / "tests" / "xvfb.py")
    old = subprocess.run(["git", "show", f"{XDOTOOL_VALUES_COMMIT}:tests/e2e/test_e2e_values.py"], cwd=ROOT,
                         capture_output=True, text=True, check=True).stdout
    target = folder / "tests" / "e2e" / "test_e2e_values.py"
    target.write_text(old)
    return target


def widget_test_costs(runs):
    env = dict(os.environ)
    env.pop("DISPLAY", None)  # the kit needs none; the harness starts its own Xvfb
    kit_file = str(ROOT / "tests/python/test_values_kit.py")
    with tempfile.TemporaryDirectory() as folder:
        x_file = str(xdotool_copy(Path(folder)))
        for label, selector in (("all six", ""), ("one (slider drag)", "::" + SINGLE_TEST)):
            kit, kit_line = timed_pytest([kit_file + selector], ROOT, env, runs)
            xdotool, x_line = timed_pytest([x_file + selector], folder, env, runs)
            print(f"value tests, {label}: kit {kit:6.2f} s ({kit_line}); "
                  f"Xvfb + xdotool {xdotool:6.2f} s ({x_line}); ratio {xdotool / kit:.1f}x")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--steps", type=int, default=400)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", choices=["gallery", "tests"], help="run one of the two parts")
    args = parser.parse_args()
    if args.only != "gallery":
        widget_test_costs(args.runs)
    if args.only != "tests":
        gallery_step_costs(args.steps)


if __name__ == "__main__":
    main()
