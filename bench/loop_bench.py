"""The frame loop's cost and responsiveness, measured from outside a running app.

Needs Xvfb and xdotool; every app gets a private Xvfb of its own:

    .venv/bin/python bench/loop_bench.py [--module-dir DIR --label NAME]... [--seconds 10]

``--module-dir`` is where the ``_reziz`` extension to measure lives (default: the
one the interpreter imports), so an older build can be measured in the same run
for before/after figures. Each figure comes from a fresh app process:

- wake latency: an idle window; a worker thread calls ``call_soon_threadsafe``
  1,000 times, 5 ms apart; the callback notes the time from the call to its
  own start on the loop thread; p50 and p99 (builds without the function: n/a);
- idle with a worker: a Python thread sleeping 10 ms in a loop, for
  ``--seconds``; the loop thread's CPU (utime + stime of the main thread from
  /proc) and the worker's iterations per second (counted in shared memory, read
  by this process, so a frozen app is measured too);
- hover: the pointer moved back and forth over a button by xdotool (one motion
  event per call, far more than 60 a second) for 5 s: compositions per second
  and CPU of the whole process (every thread, llvmpipe's included);
- focus: an input focused by a click, pointer still, for 5 s: compositions per
  second and CPU of the whole process.

Each app is closed with Escape (a frozen one is killed after a grace period).
"""

from __future__ import annotations

import argparse
import mmap
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

COUNTERS = struct.Struct("<qq")  # compositions, worker iterations
TICK = os.sysconf("SC_CLK_TCK")
BUTTON = (20, 20, 200, 60)
INPUT = (20, 120, 300, 36)

APP = r"""
import mmap, struct, sys, threading, time
import _reziz as kav

COUNTERS = struct.Struct("<qq")
with open(sys.argv[1], "r+b") as f:
    shared = mmap.mmap(f.fileno(), COUNTERS.size)
mode, title = sys.argv[2], sys.argv[3]
counts = [0, 0]

def publish():
    shared.seek(0)
    shared.write(COUNTERS.pack(*counts))

def worker():
    while True:
        counts[1] += 1
        publish()
        time.sleep(0.01)

latencies = []
def waker():
    time.sleep(1.0)
    for _ in range(1000):
        sent = time.perf_counter()
        kav.call_soon_threadsafe(lambda sent=sent: latencies.append(time.perf_counter() - sent))
        time.sleep(0.005)
    time.sleep(0.2)
    ordered = sorted(latencies)
    p = lambda q: ordered[min(len(ordered) - 1, int(q * len(ordered)))] * 1000
    print(f"WAKE {len(ordered)} {p(0.50):.3f} {p(0.99):.3f}", flush=True)
    kav.call_soon_threadsafe(lambda: kav.stop_app(0))

def compose(ctx, frame):
    counts[0] += 1
    publish()
    ctx.button("b", text="Hover", position=(%d, %d), size=(%d, %d))
    ctx.input("i", text="", position=(%d, %d), size=(%d, %d))

if mode == "idle":
    threading.Thread(target=worker, daemon=True).start()
elif mode == "wake":
    threading.Thread(target=waker, daemon=True).start()
print("READY", flush=True)
kav.run_app(kav.AppConfig(title=title, width=400, height=300), compose)
""" % (BUTTON + INPUT)


def cpu_seconds(pid, thread=None):
    path = f"/proc/{pid}/task/{thread}/stat" if thread else f"/proc/{pid}/stat"
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


class App:
    def __init__(self, module_dir, mode):
        self.title = f"loop-bench-{uuid.uuid4().hex[:8]}"
        self.counters = tempfile.NamedTemporaryFile()
        self.counters.write(b"\0" * COUNTERS.size)
        self.counters.flush()
        self.server, display = start_xvfb()
        env = dict(os.environ, DISPLAY=display)
        self.env = env
        if module_dir:
            env["PYTHONPATH"] = os.pathsep.join(filter(None, [module_dir, env.get("PYTHONPATH")]))
        self.process = subprocess.Popen([sys.executable, "-c", APP, self.counters.name, mode, self.title],
                                        env=env, stdout=subprocess.PIPE, text=True)
        self.process.stdout.readline()  # READY
        self.window = self._find_window()
        with open(self.counters.name, "rb") as f:
            self.shared = mmap.mmap(f.fileno(), COUNTERS.size, access=mmap.ACCESS_READ)

    def _find_window(self):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", self.title],
                                   capture_output=True, text=True, env=self.env).stdout.split()
            if found:
                time.sleep(0.5)  # start-up frames settle
                return found[0]
            time.sleep(0.05)
        raise RuntimeError("the app's window did not appear")

    def counts(self):
        return COUNTERS.unpack(self.shared[:COUNTERS.size])

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], check=False, env=self.env)

    def close(self):
        if self.process.poll() is None:
            self.xdotool("key", "--window", self.window, "Escape")
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        rest = self.process.stdout.read()
        self.counters.close()
        stop_xvfb(self.server)
        return rest


def measure(app, seconds, action=None):
    """Counter and CPU deltas over ``seconds`` while ``action(stop_event)`` runs in a thread."""
    stop = threading.Event()
    mover = threading.Thread(target=action, args=(stop,)) if action else None
    before = app.counts(), cpu_seconds(app.process.pid), cpu_seconds(app.process.pid, app.process.pid)
    started = time.monotonic()
    if mover:
        mover.start()
    time.sleep(seconds)
    stop.set()
    if mover:
        mover.join()
    elapsed = time.monotonic() - started
    after = app.counts(), cpu_seconds(app.process.pid), cpu_seconds(app.process.pid, app.process.pid)
    return {"compositions/s": (after[0][0] - before[0][0]) / elapsed,
            "worker it/s": (after[0][1] - before[0][1]) / elapsed,
            "process CPU %": 100 * (after[1] - before[1]) / elapsed,
            "loop thread CPU %": 100 * (after[2] - before[2]) / elapsed}


def bench_wake(module_dir):
    app = App(module_dir, "wake")
    try:
        app.process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        pass
    lines = app.close().splitlines()
    wake = [line for line in lines if line.startswith("WAKE ")]
    if not wake:
        return "n/a (no call_soon_threadsafe)"
    _, count, p50, p99 = wake[0].split()
    return f"p50 {p50} ms, p99 {p99} ms over {count} wakes"


def bench_idle(module_dir, seconds):
    app = App(module_dir, "idle")
    try:
        figures = measure(app, seconds)
    finally:
        app.close()
    return (f"loop thread CPU {figures['loop thread CPU %']:.2f} %, worker {figures['worker it/s']:.1f} it/s, "
            f"compositions {figures['compositions/s']:.2f}/s")


def bench_hover(module_dir, seconds):
    app = App(module_dir, "hover")
    x, y, w, h = BUTTON

    def wiggle(stop):
        step = 0
        while not stop.is_set():
            step += 1
            app.xdotool("mousemove", "--window", app.window, x + 10 + (step % 2) * (w - 20), y + h // 2)
    try:
        figures = measure(app, seconds, wiggle)
    finally:
        app.close()
    return f"{figures['compositions/s']:.1f} compositions/s, process CPU {figures['process CPU %']:.1f} %"


def bench_focus(module_dir, seconds):
    app = App(module_dir, "focus")
    x, y, w, h = INPUT
    try:
        app.xdotool("mousemove", "--window", app.window, x + w // 2, y + h // 2, "click", 1)
        app.xdotool("mousemove", "--window", app.window, 380, 280)
        time.sleep(1.0)
        figures = measure(app, seconds)
    finally:
        app.close()
    return f"{figures['compositions/s']:.1f} compositions/s, process CPU {figures['process CPU %']:.2f} %"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--module-dir", action="append", default=[],
                        help="directory holding the _reziz to measure; repeat to compare builds")
    parser.add_argument("--label", action="append", default=[], help="a name per --module-dir")
    parser.add_argument("--seconds", type=float, default=10.0, help="idle span (hover and focus: half)")
    args = parser.parse_args()
    dirs = args.module_dir or [""]
    labels = args.label + [d or "default" for d in dirs[len(args.label):]]
    for label, module_dir in zip(labels, dirs):
        print(f"== {label}", flush=True)
        print(f"wake latency:       {bench_wake(module_dir)}", flush=True)
        print(f"idle + 10 ms worker: {bench_idle(module_dir, args.seconds)}", flush=True)
        print(f"hovering a button:  {bench_hover(module_dir, args.seconds / 2)}", flush=True)
        print(f"input focused:      {bench_focus(module_dir, args.seconds / 2)}", flush=True)


if __name__ == "__main__":
    main()
