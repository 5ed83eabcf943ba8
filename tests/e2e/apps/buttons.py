"""Buttons: a counter, a disabled one, a Primary one, one whose callback raises,
one that makes the next composition raise, one whose callback is declared only
until its first click, and a checkbox to start drags from."""

from _app import Sync, emit, run

from _reziz import ButtonStyle

# Geometry shared with tests/e2e/test_buttons.py (window coordinates).
COUNTER = (50, 50, 200, 60)
DISABLED = (300, 50, 160, 44)
PRIMARY = (50, 200, 200, 50)
RAISER = (300, 200, 160, 44)
FAIL_COMPOSE = (50, 300, 200, 44)
ONCE = (300, 300, 160, 44)
PAD = (50, 140, 22, 22)         # a checkbox: it reports a press at once, so a test knows the press was seen


class Buttons:
    def __init__(self):
        self.sync = Sync()
        self.clicks = 0
        self.raises = 0
        self.fail_next_compose = False
        self.once_armed = True
        self.pad = False

    def counter_clicked(self):
        self.clicks += 1
        emit(f"click {self.clicks}")

    def disabled_clicked(self):
        emit("disabled click")

    def primary_clicked(self):
        emit("primary click")

    def raiser_clicked(self):
        self.raises += 1
        emit(f"raise {self.raises}")
        raise RuntimeError(f"boom {self.raises}")

    def fail_clicked(self):
        self.fail_next_compose = True
        emit("compose will fail")

    def once_clicked(self):
        self.once_armed = False
        emit("once click")

    def pad_changed(self, checked):
        self.pad = checked
        emit(f"pad {checked!r}")

    def compose(self, ctx, frame):
        def box(rect):
            return dict(position=rect[:2], size=rect[2:])
        ctx.button("counter", text=f"Clicked {self.clicks}", on_click=self.counter_clicked, **box(COUNTER))
        ctx.button("disabled", text="Disabled", enabled=False, on_click=self.disabled_clicked, **box(DISABLED))
        ctx.button("primary", text="Primary", style=ButtonStyle.Primary, on_click=self.primary_clicked,
                   **box(PRIMARY))
        ctx.button("raiser", text="Raise", on_click=self.raiser_clicked, **box(RAISER))
        ctx.button("fail", text="Fail compose", on_click=self.fail_clicked, **box(FAIL_COMPOSE))
        ctx.button("once", text="Once", on_click=self.once_clicked if self.once_armed else None, **box(ONCE))
        ctx.checkbox("pad", checked=self.pad, text="press pad", on_change=self.pad_changed, **box(PAD))
        self.sync.declare(ctx)
        if self.fail_next_compose:
            self.fail_next_compose = False
            raise ValueError("compose failed on purpose")


if __name__ == "__main__":
    run("e2e buttons", Buttons().compose)
