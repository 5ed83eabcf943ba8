"""Memory and time of pictures that keep changing, through the testing kit.

    .venv/bin/python bench/python_picture_bench.py                                     # the installed _reziz
    .venv/bin/python bench/python_picture_bench.py --modules before=DIR after=DIR      # builds compared in one run

The kit draws offscreen with the GL driver, whose textures live in the process
(llvmpipe), so resident memory (VmRSS) counts them. Each module runs in a child process of
its own, one after the other, on the same files:

- image browser: FILES distinct 256 x 256 PNG files (generated once, a few KB each) shown
  one after another at their own size, one per composed frame; VmRSS after the first 50 and
  then every 500 files, and the mean time per shown file.
Each case runs in a fresh child.

- SVG zoom: one SVG in a box growing from 100 to 900 px over 400 frames, shrinking back and
  growing again; VmRSS every 100 frames, its growth over the first and over the second zoom
  in, the mean and slowest frame.
- huge SVG boxes: one frame with the SVG in a 16,000 and in a 1,000,000 px square box:
  time of that frame, VmRSS growth, or the exception that ended it.
"""

from __future__ import annotations

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

CHILD = r'''
import json, os, sys, time
import _reziz as kav
from _reziz import testing

FOLDER, FILES, CASE = %(folder)r, %(files)d, %(case)r
SVG = os.path.join(FOLDER, "zoom.svg")


def rss_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0


state = {"source": None, "size": None}


def compose(ctx, frame):
    keywords = {} if state["size"] is None else {"size": state["size"], "position": (0, 0)}
    if state["source"]:
        ctx.image("picture", state["source"], **keywords)


def browser(frame):
    samples = []
    start = time.perf_counter()
    for index in range(FILES):
        state["source"] = os.path.join(FOLDER, "p%%05d.png" %% index)
        frame()
        if index == 49 or (index + 1) %% 500 == 0:
            samples.append([index + 1, rss_mib()])
    return {"rss": samples, "ms_per_file": (time.perf_counter() - start) * 1000.0 / FILES}


def zoom(frame):
    """In, out and in again: the second zoom in meets the sizes of the first."""
    state["source"] = SVG
    samples, times = [], []
    sides = [100 + 2 * step for step in range(401)]
    for lap, order in enumerate((sides, sides[::-1], sides)):
        for step, side in enumerate(order):
            state["size"] = (side, side)
            began = time.perf_counter()
            frame()
            times.append(time.perf_counter() - began)
            if step %% 100 == 0 or step == 400:
                samples.append([lap, side, rss_mib()])
    return {"rss": samples, "mean_ms": 1000.0 * sum(times) / len(times), "max_ms": 1000.0 * max(times)}


def huge(frame):
    state["source"] = SVG
    state["size"] = (100, 100)
    frame()
    result = {}
    for side in (16000, 1000000):
        before = rss_mib()
        state["size"] = (side, side)
        began = time.perf_counter()
        try:
            frame()
            outcome = "ok"
        except BaseException as error:
            outcome = type(error).__name__
        result[str(side)] = {"ms": 1000.0 * (time.perf_counter() - began), "rss_growth": rss_mib() - before,
                             "outcome": outcome}
        state["size"] = (100, 100)
        frame()
    return result


moves = [0]
with testing.App(kav.AppConfig(title="picture bench", width=320, height=300), compose) as app:
    def frame():
        moves[0] += 1
        app.move(300 + moves[0] %% 7, 290)
        app.step()

    result = {CASE: {"browser": browser, "zoom": zoom, "huge": huge}[CASE](frame)}
sys.stdout.write(json.dumps(result) + "\n")
'''

SVG_TEXT = """<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'>
<circle cx='50' cy='50' r='45' fill='#3a7bd5'/><rect x='20' y='20' width='60' height='25' rx='6' fill='#ffd166'/>
<path d='M10 90 Q50 40 90 90' stroke='#ef476f' stroke-width='6' fill='none'/></svg>"""


def make_files(folder: Path, count: int) -> None:
    import numpy as np
    from PIL import Image

    ramp = np.linspace(0, 255, 256, dtype=np.uint8)
    base = np.zeros((256, 256, 3), np.uint8)
    base[..., 0] = ramp[None, :]
    base[..., 1] = ramp[:, None]
    for index in range(count):
        pixels = base.copy()
        pixels[..., 2] = index % 256
        pixels[index % 256, :, :] = 255  # a white line: every file differs
        Image.fromarray(pixels).save(folder / f"p{index:05d}.png", compress_level=1)
    (folder / "zoom.svg").write_text(SVG_TEXT)


def measure(path: str | None, folder: Path, files: int) -> dict:
    """Each case in a fresh process, so that none starts with another's pictures."""
    env = dict(os.environ)
    if path:
        env["PYTHONPATH"] = path + os.pathsep + env.get("PYTHONPATH", "")
    result = {}
    for case in ("browser", "zoom", "huge"):
        script = CHILD % {"folder": str(folder), "files": files, "case": case}
        out = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=3600)
        lines = [line for line in out.stdout.splitlines() if line.startswith("{")]
        if not lines:
            raise SystemExit(f"the child failed ({case}):\n{out.stdout}\n{out.stderr[-3000:]}")
        result.update(json.loads(lines[-1]))
    return result


def report(label: str, result: dict) -> None:
    browser, zoom = result["browser"], result["zoom"]
    rss = browser["rss"]
    print(f"[{label}] image browser: VmRSS " + ", ".join(f"{n}: {mib:.0f}" for n, mib in rss) +
          f" MiB; growth after the first 50 files {rss[-1][1] - rss[0][1]:+.0f} MiB; "
          f"{browser['ms_per_file']:.2f} ms per file")
    samples = zoom["rss"]
    laps = ["in", "out", "in again"]
    print(f"[{label}] SVG zoom 100 -> 900 -> 100 -> 900 px (400 frames each way): VmRSS " +
          ", ".join(f"{laps[lap]} {side}: {mib:.0f}" for lap, side, mib in samples) +
          f" MiB; growth over the first zoom in {samples[4][2] - samples[0][2]:+.0f} MiB, "
          f"over the second {samples[-1][2] - samples[-5][2]:+.0f} MiB; "
          f"frame mean {zoom['mean_ms']:.1f} ms, slowest {zoom['max_ms']:.0f} ms")
    for side, huge in result["huge"].items():
        print(f"[{label}] SVG in a {int(side):,} px box: {huge['outcome']}, frame {huge['ms']:.0f} ms, "
              f"VmRSS {huge['rss_growth']:+.0f} MiB")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, default=5000)
    parser.add_argument("--modules", nargs="*", default=[], help="label=DIR holding a built _reziz")
    args = parser.parse_args()
    builds = [item.split("=", 1) for item in args.modules] or [["installed", None]]
    with tempfile.TemporaryDirectory(prefix="kavryn_picture_bench_") as folder:
        make_files(Path(folder), args.files)
        for label, path in builds:
            report(label, measure(path, Path(folder), args.files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
