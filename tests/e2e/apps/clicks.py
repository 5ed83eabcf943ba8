"""Clicks on any node and the keyboard: a label, an image and a panel with click
handlers, a selectable list of panels, an input, a button, a slider and a
segmented control for the focus, a shortcut, a key handler, and a close that a
checkbox can refuse."""

import numpy as np

from _app import Sync, emit, run

# Geometry shared with the tests (window coordinates).
LABEL = (420, 60)                   # position: the label's baseline starts here
IMAGE = (420, 100, 64, 48)
PANEL = (520, 100, 120, 48)
ROWS = (40, 40, 300, 36, 8)         # x, y, width, height, gap of the selectable rows
ROW_COUNT = 4
INPUT = (40, 240, 300, 40)
BUTTON = (40, 300, 140, 40)
SLIDER = (40, 370, 300, 20)
SEGMENTED = (40, 420, 300, 36)
KEEP_OPEN = (420, 240, 22, 22)      # a checkbox: while checked, on_close refuses
ROW_COLOR = (0.20, 0.20, 0.24)
SELECTED_COLOR = (0.85, 0.40, 0.10)
PICTURE = np.full((IMAGE[3], IMAGE[2], 3), (20, 160, 90), dtype=np.uint8)


def row_frame(index):
    x, y, w, h, gap = ROWS
    return (x, y + index * (h + gap), w, h)


def point(position):
    return " ".join(f"{round(value, 2):g}" for value in position)


class Clicks:
    def __init__(self):
        self.sync = Sync()
        self.selected = None
        self.text = ""
        self.slider = 0.5
        self.segment = 0
        self.keep_open = False

    def select(self, index, position):
        self.selected = index
        emit(f"row {index} {point(position)}")

    def typed(self, text):
        self.text = text
        emit(f"input {text}")

    def moved(self, value):
        self.slider = value
        emit(f"slider {value:.2f}")

    def segment_changed(self, index):
        self.segment = index
        emit(f"segment {index}")

    def keep_open_changed(self, checked):
        self.keep_open = checked
        emit(f"keep open {checked!r}")

    def on_close(self):
        emit(f"close asked {self.keep_open!r}")
        return not self.keep_open

    def key(self, key, modifiers, text):
        emit(f"key {key} {'+'.join(modifiers) or '-'} {text or '-'}")

    def compose(self, ctx, frame):
        def box(rect):
            return dict(position=rect[:2], size=rect[2:])
        ctx.label("label", text="Click me", font_size=24, position=LABEL,
                  on_click=lambda p: emit(f"label click {point(p)}"))
        ctx.image("image", PICTURE, on_click=lambda p: emit(f"image click {point(p)}"),
                  on_right_click=lambda p: emit(f"image right click {point(p)}"), **box(IMAGE))
        ctx.panel("panel", on_click=lambda p: emit(f"panel click {point(p)}"),
                  on_double_click=lambda p: emit(f"panel double click {point(p)}"),
                  on_hover=lambda h: emit(f"panel hover {h!r}"), **box(PANEL))
        for i in range(ROW_COUNT):
            x, y, w, h = row_frame(i)
            color = SELECTED_COLOR if i == self.selected else ROW_COLOR
            ctx.panel(f"row{i}", background=color, position=(x, y), size=(w, h),
                      on_click=lambda p, i=i: self.select(i, p))
            ctx.label(f"row{i}-text", text=f"Row {i}", font_size=18, position=(x + 12, y + 24))
        ctx.input("input", text=self.text, on_change=self.typed, **box(INPUT))
        ctx.button("button", text="Save", on_click=lambda: emit("button"), **box(BUTTON))
        ctx.slider("slider", value=self.slider, on_change=self.moved, **box(SLIDER))
        ctx.segmented("segmented", items=["One", "Two", "Three"], selected=self.segment,
                      on_change=self.segment_changed, **box(SEGMENTED))
        ctx.checkbox("keep_open", checked=self.keep_open, text="keep open", on_change=self.keep_open_changed,
                     tab_index=-1, **box(KEEP_OPEN))
        ctx.shortcut("ctrl+s", lambda: emit("shortcut ctrl+s"))
        ctx.shortcut("ctrl+a", lambda: emit("shortcut ctrl+a"))
        ctx.on_key(self.key)
        self.sync.declare(ctx)


if __name__ == "__main__":
    app = Clicks()
    run("e2e clicks", app.compose, on_close=app.on_close)
