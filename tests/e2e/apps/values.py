"""Value widgets: a slider, a switch stacked on a checkbox, a checkbox with a
caption, a segmented control, a checkbox whose callback is declared only until
its first change, and a dark/light theme switch."""

from _app import Sync, emit, run

from _reziz import use_dark_theme, use_light_theme

# Geometry shared with tests/e2e/test_values.py (window coordinates).
SLIDER = (100, 60, 300, 20)
STACK = (100, 140)                 # checkbox (22 x 22) with a switch (46 x 24) declared on top
CAPTIONED = (100, 220, 22, 22)
SEGMENTED = (100, 300, 300, 36)
SEGMENTS = ("One", "Two", "Three")
ONCE = (100, 380, 22, 22)
THEME = (500, 60, 46, 24)
BLANK = (600, 300)                 # nothing is drawn here: the window background shows


class Values:
    def __init__(self):
        self.sync = Sync()
        self.slider = 0.0
        self.stack_checkbox = False
        self.stack_switch = False
        self.captioned = False
        self.segment = 0
        self.once = False
        self.once_armed = True
        self.light = False

    def slider_changed(self, value):
        self.slider = value
        emit(f"slider {value!r} {type(value).__name__}")

    def stack_checkbox_changed(self, checked):
        self.stack_checkbox = checked
        emit(f"stack checkbox {checked!r}")

    def stack_switch_changed(self, checked):
        self.stack_switch = checked
        emit(f"stack switch {checked!r}")

    def captioned_changed(self, checked):
        self.captioned = checked
        emit(f"captioned {checked!r}")

    def segment_changed(self, index):
        self.segment = index
        emit(f"segment {index!r} {type(index).__name__}")

    def once_changed(self, checked):
        self.once = checked
        self.once_armed = False
        emit(f"once {checked!r}")

    def theme_changed(self, light):
        self.light = light
        use_light_theme() if light else use_dark_theme()
        emit(f"theme {'light' if light else 'dark'}")

    def compose(self, ctx, frame):
        def box(rect):
            return dict(position=rect[:2], size=rect[2:])
        ctx.slider("slider", value=self.slider, on_change=self.slider_changed, **box(SLIDER))
        ctx.checkbox("stack_checkbox", checked=self.stack_checkbox, on_change=self.stack_checkbox_changed,
                     position=STACK)
        ctx.switcher("stack_switch", checked=self.stack_switch, on_change=self.stack_switch_changed,
                     position=STACK)
        ctx.checkbox("captioned", checked=self.captioned, text="A caption that is not clickable",
                     on_change=self.captioned_changed, **box(CAPTIONED))
        ctx.segmented("segmented", items=list(SEGMENTS), selected=self.segment,
                      on_change=self.segment_changed, **box(SEGMENTED))
        ctx.checkbox("once", checked=self.once, text="once",
                     on_change=self.once_changed if self.once_armed else None, **box(ONCE))
        ctx.switcher("theme", checked=self.light, label="Light", on_change=self.theme_changed, **box(THEME))
        self.sync.declare(ctx)


if __name__ == "__main__":
    run("e2e values", Values().compose)
