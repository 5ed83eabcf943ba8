"""Text inputs: two single-line boxes and a multi-line one, all controlled (the
app keeps the text and declares it back), and a button that empties them."""

from _app import Sync, emit, run

# Geometry shared with tests/e2e/test_inputs.py (window coordinates).
FIRST = (50, 60, 320, 36)
SECOND = (50, 140, 320, 36)
NOTES = (50, 220, 320, 120)
RESET = (450, 60, 120, 40)
BLANK = (600, 300)


class Inputs:
    def __init__(self):
        self.sync = Sync()
        self.texts = {"first": "", "second": "", "notes": ""}

    def changed(self, box):
        def on_change(text):
            self.texts[box] = text
            emit(f"change {box} {text!r}")
        return on_change

    def entered(self, box):
        return lambda: emit(f"enter {box}")

    def reset(self):
        self.texts = dict.fromkeys(self.texts, "")
        emit("reset")

    def compose(self, ctx, frame):
        for box, rect, multiline in (("first", FIRST, None), ("second", SECOND, None), ("notes", NOTES, True)):
            ctx.input(box, text=self.texts[box], placeholder=f"{box}…", multiline=multiline,
                      on_change=self.changed(box), on_enter=self.entered(box),
                      position=rect[:2], size=rect[2:])
        ctx.button("reset", text="Reset", on_click=self.reset, position=RESET[:2], size=RESET[2:])
        self.sync.declare(ctx)


if __name__ == "__main__":
    run("e2e inputs", Inputs().compose)
