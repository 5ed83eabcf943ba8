"""How long Ctrl+C takes to end run_app while Python code of the app runs.

Needs a display (run under xvfb-run):

    .venv/bin/python bench/interrupt_bench.py [--module-dir DIR --label NAME]... [--runs 5]

``--module-dir`` is where the ``_reziz`` extension to measure lives (default: the
one the interpreter imports), so builds before and after a change are measured
in one run. The app posts a callback that loops in pure Python for 10 s; once it
runs, SIGINT is sent, and the time until KeyboardInterrupt leaves run_app (the
window already closed) is reported: median and worst of ``--runs`` processes.
"""

from __future__ import annotations

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

APP = """
import time
import _reziz as kav
def long_python():
    print("READY", flush=True)
    end = time.monotonic() + 10
    while time.monotonic() < end:
        pass
first = []
def compose(ctx, frame):
    ctx.label("l", text="x")
    if not first:
        first.append(1)
        kav.call_soon_threadsafe(long_python)
try:
    kav.run_app(kav.AppConfig(width=200, height=100), compose)
except KeyboardInterrupt:
    print("AT", time.monotonic(), flush=True)
"""


def one_run(module_dir):
    env = dict(os.environ)
    if module_dir:
        env["PYTHONPATH"] = module_dir
    process = subprocess.Popen([sys.executable, "-c", APP], env=env, stdout=subprocess.PIPE, text=True)
    while not process.stdout.readline().startswith("READY"):
        if process.poll() is not None:
            raise SystemExit("the app ended before its callback ran")
    time.sleep(0.2)  # well inside the 10 s loop
    sent = time.monotonic()
    process.send_signal(signal.SIGINT)
    output = process.communicate(timeout=60)[0]
    at = [float(line.split()[1]) for line in output.splitlines() if line.startswith("AT ")]
    return (at[0] - sent) if at else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--module-dir", action="append", default=[])
    parser.add_argument("--label", action="append", default=[])
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    builds = list(zip(args.label or [d or "default" for d in args.module_dir], args.module_dir)) or [("default", "")]
    for label, module_dir in builds:
        times = [one_run(module_dir) for _ in range(args.runs)]
        ended = [t for t in times if t is not None]
        if not ended:
            print(f"{label}: KeyboardInterrupt never left run_app")
            continue
        print(f"{label}: Ctrl+C during 10 s of Python in a callback -> KeyboardInterrupt out of run_app after "
              f"median {statistics.median(ended) * 1000:.1f} ms, worst {max(ended) * 1000:.1f} ms "
              f"({len(ended)} of {len(times)} runs)")


if __name__ == "__main__":
    main()
