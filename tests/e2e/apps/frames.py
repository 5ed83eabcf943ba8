"""Composition passes and what they put on screen: compose counts its calls (one
line each), can be made to raise at the end of every call, switches the palette
from inside compose, and declares a flex row of panels, a bordered panel, a
label and an input box at known places. Another checkbox makes every compose
call slow, so that events sent together reach the app within one or two frames."""

import time

from _app import Sync, emit, run

from _reziz import use_dark_theme, use_light_theme

# Geometry shared with tests/e2e/test_e2e_frames.py (window coordinates).
ROW = (50, 420, 400, 40)           # x, y, width, height; gap 10
ROW_GAP = 10
FIXED_WIDTH = 100
ROW_COLOURS = ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))   # fixed, flex 1, flex 3
BORDERED = (520, 420, 100, 50)
BORDER_WIDTH = 4
BORDER_ROUNDING = 10
BORDER_COLOUR = (1.0, 0.8, 0.0)
FILL_COLOUR = (0.0, 0.6, 0.6)
LABEL = (60, 120)                  # the label's position
LABEL_TEXT = "Hxgjk"               # ascender, descenders, no spaces
LABEL_FONT_SIZE = 40
INPUT = (50, 200, 320, 36)
RAISING = (500, 60, 22, 22)        # checkbox: compose raises at the end of every call
LIGHT = (500, 120, 22, 22)         # checkbox: compose switches to the light palette
SLOW = (500, 180, 22, 22)         # checkbox: every compose call takes SLOW_SECONDS, so frames are long
SLOW_SECONDS = 0.05
BLANK = (700, 300)                 # nothing is drawn here: the window background shows


class Frames:
    def __init__(self):
        self.sync = Sync()
        self.calls = 0
        self.raising = False
        self.want_light = False
        self.light = False
        self.text = ""
        self.slow = False

    def raising_changed(self, checked):
        self.raising = checked
        emit(f"raising {checked!r}")

    def light_changed(self, checked):
        self.want_light = checked
        emit(f"light {checked!r}")

    def slow_changed(self, checked):
        self.slow = checked
        emit(f"slow {checked!r}")

    def text_changed(self, text):
        self.text = text
        emit(f"change {text!r}")

    def compose(self, ctx, frame):
        self.calls += 1
        emit(f"compose {self.calls}")
        if self.want_light != self.light:
            self.light = self.want_light
            use_light_theme() if self.light else use_dark_theme()
            emit(f"palette {'light' if self.light else 'dark'}")

        x, y, w, h = ROW

        def row():
            fixed, one, three = ROW_COLOURS
            ctx.panel("fixed", size=(FIXED_WIDTH, h), background=fixed)
            ctx.panel("flex1", size=(10, h), flex=1, background=one)
            ctx.panel("flex3", size=(10, h), flex=3, background=three)
        ctx.row(row, position=(x, y), size=(w, h), gap=ROW_GAP)

        bx, by, bw, bh = BORDERED
        ctx.panel("bordered", position=(bx, by), size=(bw, bh), background=FILL_COLOUR, rounding=BORDER_ROUNDING,
                  border=(BORDER_WIDTH, BORDER_COLOUR))
        ctx.label("label", text=LABEL_TEXT, font_size=LABEL_FONT_SIZE, position=LABEL)
        ctx.input("input", text=self.text, on_change=self.text_changed, position=INPUT[:2], size=INPUT[2:])
        ctx.checkbox("raising", checked=self.raising, on_change=self.raising_changed,
                     position=RAISING[:2], size=RAISING[2:])
        ctx.checkbox("light", checked=self.want_light, on_change=self.light_changed,
                     position=LIGHT[:2], size=LIGHT[2:])
        ctx.checkbox("slow", checked=self.slow, on_change=self.slow_changed, position=SLOW[:2], size=SLOW[2:])
        self.sync.declare(ctx)
        if self.slow:
            time.sleep(SLOW_SECONDS)
        if self.raising:
            emit(f"compose {self.calls} raises")
            raise ValueError(f"compose call {self.calls} failed on purpose")


if __name__ == "__main__":
    run("e2e frames", Frames().compose)
