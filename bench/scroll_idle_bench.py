"""Idle CPU of a window whose 10,000-row list was scrolled to its end with the
wheel, and of one whose list declares the offset 100,000: once the glide ends
the window must compose and draw nothing.

Each case runs the app in a process of its own on the current display (run it
under Xvfb); the wheel comes from xdotool. For every module directory given
(``--modules before=DIR after=DIR``, the same run), prints per case the
process CPU and the compositions during ``--seconds`` of idling, measured
after a settling time.

    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" python bench/scroll_idle_bench.py \\
        --modules before=/path/to/old/build after=build/dev
"""

from __future__ import annotations

import argparse
import os
import subprocess
import sys
import time

APP = r'''
import sys
import threading
import time

import _reziz as kav

declared = None if sys.argv[1] == "wheel" else (0.0, 100_000.0)
passes = [0]
scrolled = [0.0]


def compose(ctx, frame):
    passes[0] += 1

    def rows():
        for i in ctx.visible_range(28, 10_000):
            ctx.label(f"row{i}", text=f"Row {i}", size=(300, 28))
    if declared is None:
        ctx.scroll("list", rows, position=(0, 0), size=(320, 400),
                   on_scroll=lambda offset: scrolled.__setitem__(0, offset[1]))
    else:
        ctx.scroll("list", rows, position=(0, 0), size=(320, 400), offset=declared)


def report():  # from a thread of its own: a timer of the loop would compose
    while True:
        print("passes", passes[0], scrolled[0], flush=True)
        time.sleep(0.25)


threading.Thread(target=report, daemon=True).start()
kav.run_app(kav.AppConfig(title="scroll idle bench", width=340, height=420), compose)
'''


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def last_report(process):
    """The latest (compositions, wheel target) the app printed, without waiting for more."""
    latest = None
    os.set_blocking(process.stdout.fileno(), False)
    for line in process.stdout:
        if line.startswith("passes"):
            latest = int(line.split()[1]), float(line.split()[2])
    return latest


def window_id():
    for _ in range(100):
        found = subprocess.run(["xdotool", "search", "--name", "scroll idle bench"], capture_output=True, text=True)
        if found.stdout.strip():
            return found.stdout.split()[0]
        time.sleep(0.1)
    raise RuntimeError("the window did not appear")


def measure(module_dir, case, settle, seconds):
    env = dict(os.environ, PYTHONPATH=os.path.abspath(module_dir))
    process = subprocess.Popen([sys.executable, "-c", APP, case], env=env, stdout=subprocess.PIPE, text=True)
    try:
        window = window_id()
        time.sleep(0.5)
        if case == "wheel":
            subprocess.run(["xdotool", "mousemove", "--window", window, "150", "200"], check=True)
            # 10,000 rows of 28 px are 4,667 notches of 60 px: more than enough.
            subprocess.run(["xdotool", "click", "--repeat", "5000", "--delay", "0", "5"], check=True)
        time.sleep(settle)
        start_cpu, (start_passes, _) = cpu_seconds(process.pid), last_report(process)
        time.sleep(seconds)
        passes, target = last_report(process)
        return 100.0 * (cpu_seconds(process.pid) - start_cpu) / seconds, passes - start_passes, target
    finally:
        process.terminate()
        process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--modules", nargs="+", default=["build=build/dev"], help="label=DIR holding _reziz")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds to wait after the scroll")
    parser.add_argument("--seconds", type=float, default=5.0, help="seconds of idling measured")
    args = parser.parse_args()
    cases = {"wheel": "wheel to the end of 10,000 rows", "declared": "declared offset 100,000"}
    for case, title in cases.items():
        for pair in args.modules:
            label, module_dir = pair.split("=", 1)
            cpu, passes, target = measure(module_dir, case, args.settle, args.seconds)
            reached = f"  (wheel target {target:g})" if case == "wheel" else ""
            print(f"{title:34s} {label:8s} idle CPU {cpu:6.2f} %  compositions {passes:5d} in {args.seconds:g} s"
                  f"{reached}", flush=True)


if __name__ == "__main__":
    main()
