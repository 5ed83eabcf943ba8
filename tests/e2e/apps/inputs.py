"""Text inputs: two single-line boxes and a multi-line one, all controlled (the
app keeps the text and declares it back), a button that empties them, and a
checkbox and a switch (they take the presses they receive)."""

from _app import Sync, emit, run

# Geometry shared with tests/e2e/test_inputs.py (window coordinates).
FIRST = (50, 60, 320, 36)
SECOND = (50, 140, 320, 36)
NOTES = (50, 220, 320, 120)
RESET = (450, 60, 120, 40)
BLANK = (600, 300)
CHECK = (450, 140, 22, 22)
SWITCH = (450, 200, 46, 24)


class Inputs:
    def __init__(self):
        self.sync = Sync()
        self.texts = {"first": "", "second": "", "notes": ""}
        self.toggles = {"check": False, "switch": False}

    def changed(self, box):
        def on_change(text):
            self.texts[box] = text
            emit(f"change {box} {text!r}")
        return on_change

    def entered(self, box):
        return lambda: emit(f"enter {box}")

    def toggled(self, name):
        def on_change(checked):
            self.toggles[name] = checked
            emit(f"toggle {name} {checked}")
        return on_change

    def reset(self):
        self.texts = dict.fromkeys(self.texts, "")
        emit("reset")

    def compose(self, ctx, frame):
        for box, rect, multiline in (("first", FIRST, None), ("second", SECOND, None), ("notes", NOTES, True)):
            ctx.input(box, text=self.texts[box], placeholder=f"{box}…", multiline=multiline,
                      on_change=self.changed(box), on_enter=self.entered(box),
                      position=rect[:2], size=rect[2:])
        ctx.button("reset", text="Reset", on_click=self.reset, position=RESET[:2], size=RESET[2:])
        ctx.checkbox("check", checked=self.toggles["check"], on_change=self.toggled("check"),
                     position=CHECK[:2], size=CHECK[2:])
        ctx.switcher("switch", checked=self.toggles["switch"], on_change=self.toggled("switch"),
                     position=SWITCH[:2], size=SWITCH[2:])
        self.sync.declare(ctx)


if __name__ == "__main__":
    run("e2e inputs", Inputs().compose)
