"""A multi-line input, a counting button and a scrolled list, composed slowly: the
second argument is how long each composition sleeps, so that real input piles up
between two passes."""

import sys
import time

from _app import Sync, emit, run

NOTES = (40, 40, 320, 120)
COUNT = (400, 40, 120, 40)
LIST = (40, 200, 320, 240)
ROWS = 60


class Bursts:
    def __init__(self, compose_seconds):
        self.sync = Sync()
        self.compose_seconds = compose_seconds
        self.text = ""
        self.clicks = 0
        self.offset = 0.0

    def changed(self, text):
        self.text = text
        emit(f"change {text!r}")

    def clicked(self):
        self.clicks += 1
        emit(f"click {self.clicks}")

    def scrolled(self, offset):
        self.offset = offset[1]
        emit(f"scroll {offset[1]:.1f}")

    def compose(self, ctx, frame):
        def rows():
            for row in range(ROWS):
                ctx.label(f"row{row}", text=f"row {row}", size=(300, 24))

        time.sleep(self.compose_seconds)
        ctx.input("notes", text=self.text, multiline=True, on_change=self.changed,
                  position=NOTES[:2], size=NOTES[2:])
        ctx.button("count", text="+1", on_click=self.clicked, position=COUNT[:2], size=COUNT[2:])
        ctx.scroll("list", rows, on_scroll=self.scrolled, position=LIST[:2], size=LIST[2:])
        self.sync.declare(ctx)


if __name__ == "__main__":
    run("e2e bursts", Bursts(float(sys.argv[2]) if len(sys.argv) > 2 else 0.0).compose)
