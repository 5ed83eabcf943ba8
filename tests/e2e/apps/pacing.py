"""A button to hover and an input to focus; every composition pass prints its time."""

import time

from _app import Sync, emit, run

# Geometry shared with tests/e2e/test_e2e_loop.py (window coordinates).
BUTTON = (50, 60, 200, 60)
INPUT = (50, 200, 320, 36)
BLANK = (600, 300)


class Pacing:
    def __init__(self):
        self.sync = Sync()
        self.text = ""

    def changed(self, text):
        self.text = text

    def compose(self, ctx, frame):
        emit(f"compose {time.monotonic():.6f}")
        ctx.button("hover", text="Hover me", position=BUTTON[:2], size=BUTTON[2:])
        ctx.input("caret", text=self.text, on_change=self.changed, position=INPUT[:2], size=INPUT[2:])
        self.sync.declare(ctx)


if __name__ == "__main__":
    run("e2e pacing", Pacing().compose)
