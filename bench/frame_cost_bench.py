"""Frame costs on software OpenGL, through the testing kit (offscreen, stepped).

    .venv/bin/python bench/frame_cost_bench.py [--steps N] [--modules before=DIR after=DIR ...]
                                               [--peers PYTHON]

Each case runs in a fresh interpreter per module directory, so builds compare
in one run (``--modules`` takes label=DIR pairs; without it the module on the
path is measured). Figures are medians of the timed steps, in milliseconds.
GL works asynchronously, so every timed step ends with a screenshot (which
waits for the frame to be finished) and the time of a screenshot after a step
that drew nothing is subtracted. Steps are driven by a pointer move of one
pixel, which composes the application again.

    dashboard    1280x800, 400 labels in a grid, every text changes every step
    widgets      1920x1080, 1,000 widgets (labels, progress bars, panels), every
                 one changes every step
    panel        1180x900 holding one plain panel, the window resized by one
                 pixel every step (a full redraw), against filling the same
                 pixels in memory with NumPy; "empty" is the same resize of a
                 window holding nothing (new offscreen surface, clear)
    gallery      examples/gallery.py at 1180x900: a full redraw (resize by one
                 pixel) and a hover step (the pointer moves across the cards)

``--peers PYTHON`` also runs the dashboard with PySide6 (400 QLabels) and the
1,000 widgets with PySide6 and Dear PyGui, in that interpreter (a separate
environment holding them; they are never dependencies of this project), each a
window on the display drawn and flushed every frame.
"""

from __future__ import annotations

import argparse
import json
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]


def screenshot_cost(app):
    times = []
    for _ in range(5):
        app.step()
        start = time.perf_counter()
        app.screenshot()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def timed(app, steps, action):
    """Median milliseconds of action(i) up to a finished frame."""
    idle = screenshot_cost(app)
    times = []
    for i in range(steps):
        start = time.perf_counter()
        action(i)
        app.screenshot()
        times.append(time.perf_counter() - start - idle)
    return statistics.median(times) * 1e3


def pointer_steps(app, steps):
    def action(i):
        app.move(600 + i % 2, 5)
        app.step()
    return timed(app, steps, action)


def timed_resizes(app, width, height, steps):
    return timed(app, steps, lambda i: app.resize(width + (i + 1) % 2, height))  # one step of its own


def dashboard(steps):
    from _reziz import AppConfig, testing

    tick = [0]

    def compose(ctx, frame):
        tick[0] += 1
        for i in range(400):
            col, row = i % 20, i // 20
            ctx.label(f"v{i}", text=f"{(tick[0] * 7 + i * 13) % 10000:5d} ms", font_size=14,
                      position=(8 + col * 63, 8 + row * 39), size=(60, 34))

    with testing.App(AppConfig(title="bench", width=1280, height=800), compose) as app:
        app.step()
        return {"dashboard": pointer_steps(app, steps)}


def widgets(steps):
    from _reziz import AppConfig, testing

    tick = [0]

    def compose(ctx, frame):
        tick[0] += 1
        t = tick[0]
        for i in range(1000):
            col, row = i % 40, i // 40
            position, size = (4 + col * 48, 4 + row * 43), (44, 38)
            kind = i % 3
            if kind == 0:
                ctx.label(f"w{i}", text=str((t + i) % 1000), font_size=13, position=position, size=size)
            elif kind == 1:
                ctx.progress(f"w{i}", value=((t + i) % 100) / 100, position=position, size=(44, 10))
            else:
                shade = ((t + i) % 50) / 100
                ctx.panel(f"w{i}", background=(0.2 + shade, 0.3, 0.5, 1.0), rounding=6, position=position, size=size)

    with testing.App(AppConfig(title="bench", width=1920, height=1080), compose) as app:
        app.step()
        return {"widgets": pointer_steps(app, steps)}


def panel(steps):
    import numpy as np
    from _reziz import AppConfig, testing

    def compose(ctx, frame):
        ctx.panel("p", background=(0.2, 0.4, 0.6, 1.0), position=(0, 0), size=(frame.width, frame.height))

    with testing.App(AppConfig(title="bench", width=1180, height=900), compose) as app:
        app.settle()
        redraw = timed_resizes(app, 1180, 900, steps)
    with testing.App(AppConfig(title="bench", width=1180, height=900), lambda ctx, frame: None) as app:
        app.settle()
        empty = timed_resizes(app, 1180, 900, steps)
    pixels = np.empty((900, 1180), dtype=np.uint32)
    fills = []
    for _ in range(max(steps, 50)):
        start = time.perf_counter()
        pixels.fill(0xFF996633)
        fills.append(time.perf_counter() - start)
    fill = statistics.median(fills) * 1e3
    return {"panel redraw": redraw, "empty": empty, "numpy fill": fill, "panel / fill": redraw / fill,
            "(panel - empty) / fill": (redraw - empty) / fill}


def gallery(steps):
    sys.path.insert(0, str(ROOT / "examples"))
    os.chdir(ROOT / "examples")
    import gallery as gallery_app
    from _reziz import AppConfig, testing

    state = gallery_app.Gallery()
    with testing.App(AppConfig(title="bench", width=1180, height=900), state.compose) as app:
        app.settle()
        redraw = timed_resizes(app, 1180, 900, max(steps // 2, 5))
        app.resize(1180, 900)
        app.settle()
        def hover_step(i):
            app.move(20 + (i * 37) % 1140, 100 + (i * 23) % 760)
            app.step()
        hover = timed(app, steps, hover_step)
    return {"gallery redraw": redraw, "gallery hover": hover}


def qt_frames(build, update, steps, width, height):
    from PySide6.QtWidgets import QApplication, QWidget

    app = QApplication.instance() or QApplication([])
    window = QWidget()
    window.resize(width, height)
    build(window)
    window.show()
    for _ in range(5):
        app.processEvents()
    times = []
    for i in range(steps):
        start = time.perf_counter()
        update(i)
        window.repaint()
        app.processEvents()
        app.sync()
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1e3


def qt_dashboard(steps):
    from PySide6.QtWidgets import QLabel

    labels = []

    def build(window):
        for i in range(400):
            label = QLabel(window)
            label.setGeometry(8 + (i % 20) * 63, 8 + (i // 20) * 39, 60, 34)
            labels.append(label)

    def update(tick):
        for i, label in enumerate(labels):
            label.setText(f"{(tick * 7 + i * 13) % 10000:5d} ms")

    return {"PySide6 dashboard": qt_frames(build, update, steps, 1280, 800)}


def qt_widgets(steps):
    from PySide6.QtGui import QColor, QPalette
    from PySide6.QtWidgets import QFrame, QLabel, QProgressBar

    items = []

    def build(window):
        for i in range(1000):
            x, y = 4 + (i % 40) * 48, 4 + (i // 40) * 43
            kind = i % 3
            item = QLabel(window) if kind == 0 else QProgressBar(window) if kind == 1 else QFrame(window)
            item.setGeometry(x, y, 44, 10 if kind == 1 else 38)
            if kind == 2:
                item.setAutoFillBackground(True)
            items.append(item)

    def update(tick):
        for i, item in enumerate(items):
            kind = i % 3
            if kind == 0:
                item.setText(str((tick + i) % 1000))
            elif kind == 1:
                item.setValue((tick + i) % 100)
            else:
                palette = item.palette()
                palette.setColor(QPalette.Window, QColor.fromRgbF(0.2 + ((tick + i) % 50) / 100, 0.3, 0.5))
                item.setPalette(palette)

    return {"PySide6 widgets": qt_frames(build, update, steps, 1920, 1080)}


def dpg_widgets(steps):
    import dearpygui.dearpygui as dpg

    dpg.create_context()
    dpg.create_viewport(title="bench", width=1920, height=1080)
    items = []
    with dpg.window(label="w", width=1920, height=1080, no_title_bar=True):
        for i in range(1000):
            pos = [4 + (i % 40) * 48, 4 + (i // 40) * 43]
            kind = i % 3
            if kind == 0:
                items.append(dpg.add_text("0", pos=pos))
            elif kind == 1:
                items.append(dpg.add_progress_bar(default_value=0.0, width=44, pos=pos))
            else:
                items.append(dpg.add_button(label="", width=44, height=38, pos=pos))
    dpg.setup_dearpygui()
    dpg.show_viewport()
    for _ in range(5):
        dpg.render_dearpygui_frame()
    times = []
    for tick in range(steps):
        start = time.perf_counter()
        for i, item in enumerate(items):
            kind = i % 3
            if kind == 0:
                dpg.set_value(item, str((tick + i) % 1000))
            elif kind == 1:
                dpg.set_value(item, ((tick + i) % 100) / 100)
            else:
                dpg.configure_item(item, label=str((tick + i) % 50))
        dpg.render_dearpygui_frame()
        times.append(time.perf_counter() - start)
    dpg.destroy_context()
    return {"Dear PyGui widgets": statistics.median(times) * 1e3}


CASES = {"dashboard": dashboard, "widgets": widgets, "panel": panel, "gallery": gallery}
PEER_CASES = {"dashboard": [qt_dashboard], "widgets": [qt_widgets, dpg_widgets]}
PEERS = {f.__name__: f for group in PEER_CASES.values() for f in group}


def run_child(case, steps):
    print(json.dumps({**CASES, **PEERS}[case](steps)))


def measure(case, steps, module_dir, python=sys.executable):
    env = dict(os.environ)
    if module_dir:
        env["PYTHONPATH"] = module_dir + os.pathsep + env.get("PYTHONPATH", "")
    out = subprocess.run([python, __file__, "--child", case, "--steps", str(steps)], env=env,
                         capture_output=True, text=True, check=True).stdout
    return json.loads(out.strip().splitlines()[-1])


def show(case, label, figures):
    shown = "  ".join(f"{name} {value:8.2f}" for name, value in figures.items())
    print(f"{case:10} {label:8} {shown}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--steps", type=int, default=30)
    parser.add_argument("--modules", nargs="*", default=[], help="label=DIR pairs, measured in this order")
    parser.add_argument("--cases", nargs="*", default=list(CASES))
    parser.add_argument("--peers", help="an interpreter with PySide6 and dearpygui installed")
    parser.add_argument("--child", choices=[*CASES, *PEERS])
    args = parser.parse_args()
    if args.child:
        run_child(args.child, args.steps)
        return
    modules = [pair.split("=", 1) for pair in args.modules] or [["module", ""]]
    for case in args.cases:
        for label, directory in modules:
            show(case, label, measure(case, args.steps, directory))
        for peer in PEER_CASES.get(case, []) if args.peers else []:
            show(case, "peer", measure(peer.__name__, args.steps, "", args.peers))


if __name__ == "__main__":
    main()
