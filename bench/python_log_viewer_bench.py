"""A 100,000-line log viewer through ctx.visible_range, driven by the testing kit:
process CPU time per wheel step (the step's frame and the glide frames after it, until
the view settles, about a second of frames) for rows of plain labels against rows that
can be selected.

    xvfb-run -a .venv/bin/python bench/python_log_viewer_bench.py [--steps 6]

Cases, one after the other in the same process, the same window and list:
  labels            a label per row
  clickable labels  a label per row with on_click, as wide as the row
  hidden panels     a clickable panel per row with visible=False and its label laid over
                    it: everything a clickable panel costs except its pixels
  clickable panels  a panel with on_click per row and its label laid over it
  button rows       a button per row and its label laid over it (the way a row was made
                    clickable before panels took clicks)
The figure is the median of the per-step times after two warm-up steps; the pointer
stays over the list, so the rows gliding under it change hover on every frame.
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
ROW_WIDTH = WIDTH - 40
CASES = ("labels", "clickable labels", "hidden panels", "clickable panels", "button rows")


def compose_for(case, selected):
    def select(index):
        selected[0] = index

    def row(ctx, i):
        text = f"{i:06d}  worker-3  request served in {i % 97} ms"
        if case == "labels":
            ctx.label(f"text{i}", text=text, font_size=15, position=(8, 0))
            return
        if case == "clickable labels":
            ctx.label(f"text{i}", text=text, font_size=15, position=(8, 0), size=(ROW_WIDTH, ROW),
                      on_click=lambda p, i=i: select(i))
            return
        if case == "button rows":
            ctx.button(f"row{i}", size=(ROW_WIDTH, ROW), on_click=lambda i=i: select(i))
        else:
            ctx.panel(f"row{i}", size=(ROW_WIDTH, ROW), visible=case != "hidden panels",
                      background=(0.3, 0.3, 0.4) if selected[0] == i else (0.15, 0.15, 0.18),
                      on_click=lambda p, i=i: select(i))
        # laid over the row: moved back up by its height, taking no room itself
        ctx.label(f"text{i}", text=text, font_size=15, position=(8, 3 - ROW), size=(0, 0))

    def compose(ctx, frame):
        def content():
            for i in ctx.visible_range(ROW, LINES):
                row(ctx, i)
        ctx.scroll("log", content, position=(10, 10), size=(WIDTH - 20, HEIGHT - 20))

    return compose


def measure(case, steps):
    per_step = []
    with testing.App(AppConfig(width=WIDTH, height=HEIGHT), compose_for(case, [None])) as app:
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
    parser.add_argument("--steps", type=int, default=6)
    args = parser.parse_args()
    results = {case: measure(case, args.steps) for case in CASES}
    base = results["labels"]
    print(f"{'case':<18}{'ms CPU per wheel step':>24}{'vs labels':>12}")
    for case, value in results.items():
        print(f"{case:<18}{value:>24.0f}{value / base:>11.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
