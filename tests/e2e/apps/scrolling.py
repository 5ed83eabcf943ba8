"""Scroll areas: an outer area of buttons with a nested area inside, a
10,000-row list that declares only its visible rows, and an area with a
multi-line input at its bottom. Every area reports its offset."""

from _app import Sync, emit, run

from _reziz import ButtonStyle

# Geometry shared with tests/e2e/test_e2e_scrolling.py (window coordinates).
OUTER = (40, 40, 300, 400)       # rounded; rows of ROW_HEIGHT with GAP between them
ROW_HEIGHT = 40
ROW_WIDTH = 280
GAP = 4
ROWS = 30
INNER_AFTER = 2                  # the nested area follows row 2
INNER_HEIGHT = 120
INNER_ROWS = 20
LIST = (380, 40, 280, 300)       # the long list
LIST_ROWS = 10_000
LIST_ROW_HEIGHT = 30
EDITOR = (380, 380, 280, 150)    # a tall spacer, then the input
EDITOR_SPACER = 130
EDITOR_INPUT_HEIGHT = 100


class Scrolling:
    def __init__(self):
        self.sync = Sync()
        self.offsets = {"outer": (0.0, 0.0), "inner": (0.0, 0.0), "list": (0.0, 0.0), "editor": (0.0, 0.0)}
        self.text = ""
        self.list_declared = 0

    def scrolled(self, name):
        def report(offset):
            self.offsets[name] = offset
            emit(f"{name} {offset[0]:.1f} {offset[1]:.1f}")
        return report

    def clicked(self, name):
        return lambda: emit(f"click {name}")

    def changed(self, text):
        self.text = text
        emit(f"text {len(text)}")

    def outer(self, ctx):
        for i in range(ROWS):
            ctx.button(f"row{i}", text=f"row {i}", size=(ROW_WIDTH, ROW_HEIGHT), style=ButtonStyle.Primary,
                       on_click=self.clicked(f"row {i}"))
            if i == INNER_AFTER:
                ctx.scroll("inner", lambda: self.inner(ctx), size=(ROW_WIDTH, INNER_HEIGHT), gap=2, background=(0.2, 0.3, 0.5),
                           offset=self.offsets["inner"], on_scroll=self.scrolled("inner"))

    def inner(self, ctx):
        for i in range(INNER_ROWS):
            ctx.label(f"inner{i}", text=f"inner {i}", size=(200, 24))

    def long_list(self, ctx):
        rows = ctx.visible_range(LIST_ROW_HEIGHT, LIST_ROWS)
        if len(rows) != self.list_declared:
            self.list_declared = len(rows)
            emit(f"declared {len(rows)}")
        for i in rows:
            ctx.label(f"item{i}", text=f"item {i}", size=(200, LIST_ROW_HEIGHT))

    def editor(self, ctx):
        ctx.panel("editor_spacer", size=(260, EDITOR_SPACER), background=(0.3, 0.3, 0.3))
        ctx.input("editor_input", text=self.text, multiline=True, size=(260, EDITOR_INPUT_HEIGHT),
                  on_change=self.changed)

    def compose(self, ctx, frame):
        def box(rect):
            return dict(position=rect[:2], size=rect[2:])
        ctx.scroll("outer", lambda: self.outer(ctx), gap=GAP, rounding=16, background=(0.15, 0.15, 0.2),
                   offset=self.offsets["outer"], on_scroll=self.scrolled("outer"), **box(OUTER))
        ctx.scroll("list", lambda: self.long_list(ctx), background=(0.1, 0.2, 0.1),
                   offset=self.offsets["list"], on_scroll=self.scrolled("list"), **box(LIST))
        ctx.scroll("editor", lambda: self.editor(ctx), gap=10, background=(0.2, 0.1, 0.2),
                   offset=self.offsets["editor"], on_scroll=self.scrolled("editor"), **box(EDITOR))
        self.sync.declare(ctx)


if __name__ == "__main__":
    run("e2e scrolling", Scrolling().compose)
