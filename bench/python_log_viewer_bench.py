"""A 100,000-line log viewer through ctx.visible_range, driven by the testing kit:
process CPU time per wheel step (the step's frame and the glide frames after it, until
the view settles) for rows of plain labels against rows that can be selected.

    xvfb-run -a .venv/bin/python bench/python_log_viewer_bench.py [--steps 40]

Cases, each in the same process one after the other, the same window and list:
  labels          a label per row
  clickable rows  a panel with on_click per row and its label laid over it
  button rows     a button per row and its label laid over it (the way a row was made
                  clickable before panels took clicks)
The figure is the median of the per-step times after two warm-up steps; the pointer
stays over the list, so hover is tracked on every frame.
"""

from __future__ import annotations

import argparse
import statistics
import sys
import time

from _reziz import AppConfig, testing

LINES = 100_000
ROW = 22
WIDTH, HEIGHT = 800, 600


def compose_for(kind, selected):
    def row(i):
        if kind == "labels":
            ctx_label(i, offset=(8, 0), size=None)
            return
        if kind == "clickable rows":
            ctx.panel(f"row{i}", size=(WIDTH - 40, ROW),
                      background=(0.3, 0.3, 0.4) if selected[0] == i else (0.15, 0.15, 0.18),
                      on_click=lambda p, i=i: selected.__setitem__(0, i))
        else:
            ctx.button(f"row{i}", size=(WIDTH - 40, ROW), on_click=lambda i=i: selected.__setitem__(0, i))
        ctx_label(i, offset=(8, 3 - ROW), size=(0, 0))  # laid over the row, taking no room

    def ctx_label(i, offset, size):
        extra = {"size": size} if size else {}
        ctx.label(f"text{i}", text=f"{i:06d}  worker-3  request served in {i % 97} ms", font_size=15,
                  position=offset, **extra)

    def content():
        for i in ctx.visible_range(ROW, LINES):
            row(i)

    def compose(context, frame):
        global ctx
        ctx = context
        ctx.scroll("log", content, position=(10, 10), size=(WIDTH - 20, HEIGHT - 20))

    return compose


def measure(kind, steps):
    selected = [None]
    per_step = []
    with testing.App(AppConfig(width=WIDTH, height=HEIGHT), compose_for(kind, selected)) as app:
        app.move(WIDTH / 2, HEIGHT / 2)
        app.settle()
        for _ in range(steps + 2):
            start = time.process_time()
            app.scroll(-1)
            app.settle()
            per_step.append((time.process_time() - start) * 1000)
    return statistics.median(per_step[2:])


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--steps", type=int, default=40)
    args = parser.parse_args()
    results = {kind: measure(kind, args.steps) for kind in ("labels", "clickable rows", "button rows")}
    base = results["labels"]
    print(f"{'case':<16}{'ms CPU per wheel step':>24}{'vs labels':>12}")
    for kind, value in results.items():
        print(f"{kind:<16}{value:>24.2f}{value / base:>11.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
