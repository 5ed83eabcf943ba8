"""Start-up, idle cost and memory of a tiny application against a bare GLFW program.

Runs on an X display (under xvfb-run), with Pillow and a C compiler:

    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \\
        .venv/bin/python bench/startup_bench.py [--module-dir build/<dir>] [--runs 5] [--idle 10]

What it measures, each figure the median of ``--runs`` fresh processes:

- ``import _reziz`` alone, timed inside a fresh interpreter;
- inside the application: the import, and the time from the import to the
  first call of the compose function;
- from the parent: the time from spawning the process to the first drawn
  frame being on screen (the window's centre showing the background colour;
  the screen is polled with Pillow), for the application and for
  ``bench/bare_glfw.c`` (compiled here with ``cc``), which opens a window of
  the same size, clears it to the same colour and swaps once;
- then, with the pointer still, for ``--idle`` seconds: process CPU time
  (utime + stime from /proc/<pid>/stat, every thread), compositions (counted
  in the compose function) and GL clears (counted by pointing libepoxy's
  ``epoxy_glClear`` entry point at a ctypes counter inside the application; every
  drawn frame clears the window once, a cached surface painted clears once
  more);
- VmRSS from /proc/<pid>/status at the end of the idle span.

With ``--cjk`` the application shows 200 distinct CJK characters (ten labels
of twenty, clear of the window's centre) instead of "Hello", so the first
frame includes rasterising 200 glyphs.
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
import time
from pathlib import Path

from PIL import ImageGrab

ROOT = Path(__file__).resolve().parents[1]
BACKGROUND = (26, 26, 31)  # the default dark theme's background, 0.10 / 0.10 / 0.12
TOLERANCE = 3
WINDOW = (960, 640)
TIMEOUT = 30.0
COUNTERS = struct.Struct("<qq")  # compositions, GL clears

# The tiny application. argv: counters file, window title, "cjk" or "hello".
APP = r"""
import ctypes, mmap, struct, sys, time
t0 = time.perf_counter()
import _reziz
t1 = time.perf_counter()

COUNTERS = struct.Struct("<qq")
with open(sys.argv[1], "r+b") as f:
    shared = mmap.mmap(f.fileno(), COUNTERS.size)
counts = [0, 0]

def publish():
    COUNTERS.pack_into(shared, 0, *counts)

# Count GL clears without touching the framework: libepoxy dispatches through
# writable function pointers. Ours forwards to libGL's own glClear, which is
# what libepoxy resolves a GL 1.0 entry point to under GLX (its lazy resolver
# would call back through the pointer, that is into us).
epoxy = ctypes.CDLL("libepoxy.so.0")
slot = ctypes.c_void_p.in_dll(epoxy, "epoxy_glClear")
real_clear = ctypes.CDLL("libGL.so.1").glClear
real_clear.argtypes = [ctypes.c_uint]
real_clear.restype = None
ClearFn = ctypes.CFUNCTYPE(None, ctypes.c_uint)

def counting_clear(mask):
    counts[1] += 1
    publish()
    real_clear(mask)

wrapper = ClearFn(counting_clear)
slot.value = ctypes.cast(wrapper, ctypes.c_void_p).value

def compose(ctx, frame):
    if counts[0] == 0:
        t2 = time.perf_counter()
        print(f"import_ms {1e3 * (t1 - t0):.3f} first_compose_ms {1e3 * (t2 - t1):.3f}", flush=True)
    counts[0] += 1
    publish()
    if sys.argv[3] == "cjk":
        for row in range(10):
            text = "".join(chr(0x4E00 + (row * 20 + i) * 53 % 0x5000) for i in range(20))
            ctx.label(f"cjk{row}", text=text, position=(16, 16 + 28 * row))
    else:
        ctx.label("hello", text="Hello", position=(16, 16))

sys.exit(_reziz.run_app(_reziz.AppConfig(title=sys.argv[2], width=960, height=640), compose))
"""

IMPORT_ONLY = "import time; t = time.perf_counter(); import _reziz; print(1e3 * (time.perf_counter() - t))"


def build_bare(out_dir: Path) -> Path:
    exe = out_dir / "bare_glfw"
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "glfw3"], check=True, capture_output=True,
                           text=True).stdout.split()
    subprocess.run(["cc", "-O2", str(ROOT / "bench" / "bare_glfw.c"), *flags, "-o", str(exe)], check=True)
    return exe


def cpu_seconds(pid: int) -> float:
    # Fields after the parenthesised command name; utime and stime are fields 14 and 15.
    stat = Path(f"/proc/{pid}/stat").read_text()
    fields = stat[stat.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_mib(pid: int) -> float:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024.0
    return float("nan")


def centre_shows_background(display: str) -> bool:
    # Without a window manager the window sits at the origin.
    cx, cy = WINDOW[0] // 2, WINDOW[1] // 2
    pixel = ImageGrab.grab(bbox=(cx, cy, cx + 1, cy + 1), xdisplay=display).convert("RGB").getpixel((0, 0))
    return all(abs(a - b) <= TOLERANCE for a, b in zip(pixel, BACKGROUND))


def wait_gone(display: str):
    deadline = time.monotonic() + TIMEOUT
    while centre_shows_background(display):
        if time.monotonic() > deadline:
            raise SystemExit("the screen still shows a window from an earlier run")
        time.sleep(0.05)


def run_once(command, env, idle_seconds, counters_path=None):
    """Spawns `command`, measures start-up to the first frame, then the idle span."""
    display = env["DISPLAY"]
    wait_gone(display)
    if counters_path:
        Path(counters_path).write_bytes(bytes(COUNTERS.size))
    start = time.perf_counter()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, text=True)
    try:
        while not centre_shows_background(display):
            if proc.poll() is not None:
                raise SystemExit(f"{command[0]} exited with {proc.returncode} before its first frame")
            if time.perf_counter() - start > TIMEOUT:
                raise SystemExit(f"no frame from {command} within {TIMEOUT:.0f} s")
            time.sleep(0.002)
        first_frame_ms = 1e3 * (time.perf_counter() - start)
        figures = {"first_frame_ms": first_frame_ms}
        if counters_path:
            fields = proc.stdout.readline().split()
            figures.update({fields[i]: float(fields[i + 1]) for i in range(0, len(fields), 2)})

        time.sleep(1.0)  # settle: start-up work finished, nothing should happen from here on
        shared = None
        if counters_path:
            f = open(counters_path, "rb")
            shared = mmap.mmap(f.fileno(), COUNTERS.size, access=mmap.ACCESS_READ)
            before = COUNTERS.unpack_from(shared)
        cpu_before = cpu_seconds(proc.pid)
        wall_before = time.perf_counter()
        time.sleep(idle_seconds)
        cpu = cpu_seconds(proc.pid) - cpu_before
        wall = time.perf_counter() - wall_before
        figures["idle_cpu_percent"] = 100.0 * cpu / wall
        figures["idle_cpu_s"] = cpu
        figures["rss_mib"] = rss_mib(proc.pid)
        if shared is not None:
            after = COUNTERS.unpack_from(shared)
            figures["idle_compositions"] = after[0] - before[0]
            figures["idle_clears"] = after[1] - before[1]
            figures["clears_total"] = after[1]
            shared.close()
            f.close()
        return figures
    finally:
        proc.terminate()
        proc.wait(timeout=TIMEOUT)


def median(runs, key):
    return statistics.median(r[key] for r in runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--module-dir", help="directory holding _reziz (default: the interpreter's own)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=10.0, help="seconds of idle measurement")
    parser.add_argument("--cjk", action="store_true", help="first frame shows 200 distinct CJK characters")
    args = parser.parse_args()
    if "DISPLAY" not in os.environ:
        raise SystemExit("needs an X display: run under xvfb-run")

    env = dict(os.environ)
    if args.module_dir:
        env["PYTHONPATH"] = os.path.abspath(args.module_dir) + os.pathsep + env.get("PYTHONPATH", "")
    env["PYTHONDONTWRITEBYTECODE"] = "1"

    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        bare = build_bare(tmp)
        counters = str(tmp / "counters")
        module = subprocess.run([sys.executable, "-c", "import _reziz; print(_reziz.__file__)"], env=env,
                                check=True, capture_output=True, text=True).stdout.strip()
        print(f"startup bench: {args.runs} runs, {args.idle:.0f} s idle each, _reziz from {module}"
              + (", 200 CJK characters in the first frame" if args.cjk else ""))
        print("bare GLFW program compiled with cc from bench/bare_glfw.c")

        imports = [float(subprocess.run([sys.executable, "-c", IMPORT_ONLY], env=env, check=True,
                                        capture_output=True, text=True).stdout) for _ in range(max(10, args.runs))]

        app_runs, bare_runs = [], []
        for i in range(args.runs):
            # Alternate, so both see the same background load.
            bare_runs.append(run_once([str(bare), "bench bare glfw"], env, args.idle))
            content = "cjk" if args.cjk else "hello"
            app_runs.append(run_once([sys.executable, "-c", APP, counters, "bench tiny app", content], env,
                                     args.idle, counters))
            print(f"  run {i + 1}: app first frame {app_runs[-1]['first_frame_ms']:.0f} ms, "
                  f"bare {bare_runs[-1]['first_frame_ms']:.0f} ms", flush=True)

    app_frame, bare_frame = median(app_runs, "first_frame_ms"), median(bare_runs, "first_frame_ms")
    app_rss, bare_rss = median(app_runs, "rss_mib"), median(bare_runs, "rss_mib")
    print()
    print("Start-up (medians)")
    print(f"  import _reziz, fresh interpreter       {statistics.median(imports):8.1f} ms   (goal < 20 ms)")
    print(f"  import _reziz, inside the app          {median(app_runs, 'import_ms'):8.1f} ms")
    print(f"  import -> first composition            {median(app_runs, 'first_compose_ms'):8.1f} ms")
    print(f"  process start -> first frame, app      {app_frame:8.1f} ms")
    print(f"  process start -> first frame, bare     {bare_frame:8.1f} ms")
    print(f"  ratio app / bare                       {app_frame / bare_frame:8.2f} x     (goal <= 1.5)")
    print(f"Idle, {args.idle:.0f} s with the pointer still (medians; per run in brackets)")
    print(f"  app CPU                                {median(app_runs, 'idle_cpu_percent'):8.2f} %  "
          f"{[round(r['idle_cpu_s'], 3) for r in app_runs]} s")
    print(f"  bare CPU                               {median(bare_runs, 'idle_cpu_percent'):8.2f} %  "
          f"{[round(r['idle_cpu_s'], 3) for r in bare_runs]} s")
    print(f"  app compositions                       {median(app_runs, 'idle_compositions'):8.0f}    "
          f"{[r['idle_compositions'] for r in app_runs]}")
    print(f"  app GL clears (frames drawn)           {median(app_runs, 'idle_clears'):8.0f}    "
          f"{[r['idle_clears'] for r in app_runs]}  (clears during start-up: "
          f"{[r['clears_total'] - r['idle_clears'] for r in app_runs]})")
    print("Resident memory at the end of the idle span (VmRSS, medians)")
    print(f"  app                                    {app_rss:8.1f} MiB")
    print(f"  bare GLFW                              {bare_rss:8.1f} MiB")
    print(f"  difference                             {app_rss - bare_rss:8.1f} MiB   (goal <= 20 MiB)")


if __name__ == "__main__":
    main()
