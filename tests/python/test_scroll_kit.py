"""Scroll areas driven by the testing kit: long lists declared through
visible_range glide to any offset, settle there exactly, and show the rows
that belong there, up to the last row of a billion."""

from __future__ import annotations

import pytest

from _reziz import AppConfig, testing

ROW = 28
VIEW = 400  # the list's height: its viewport, since a column's bar sits beside it
CONFIG = AppConfig(title="list", width=340, height=VIEW)


class LongList:
    """`count` rows of ROW px in a scroll area whose offset is declared."""

    def __init__(self, count, offset):
        self.count = count
        self.offset = offset

    def compose(self, ctx, frame):
        def rows():
            for i in ctx.visible_range(ROW, self.count):
                ctx.panel(f"row{i}", size=(300, ROW))
        ctx.scroll("list", rows, position=(0, 0), size=(320, VIEW), offset=(0, self.offset))


# (rows, declared offset, a row that shows, where its top is in the window)
CASES = [
    (10_000, 0, 0, 0),
    (10_000, 9_600, 343, 343 * ROW - 9_600),
    (10_000, 100_000, 3_572, 3_572 * ROW - 100_000),
    (10_000, 10**12, 9_999, VIEW - ROW),            # clamped to the end: the last row at the bottom
    (10**9, 27_999_999_972, 999_999_999, VIEW - ROW),  # exactly the end
    (10**9, 10**10, 357_142_857, 357_142_857 * ROW - 10**10),
    (10**9, 10**15, 999_999_999, VIEW - ROW),
]


@pytest.mark.parametrize("count, offset, row, top", CASES, ids=[f"{c} rows at {o}" for c, o, _, _ in CASES])
def test_a_glide_to_a_declared_offset_settles_with_the_right_rows_in_view(count, offset, row, top):
    state = LongList(count, offset)
    with testing.App(CONFIG, state.compose) as app:
        app.settle(1 / 60, 600)  # raises when the glide does not end
        assert app.step(1 / 60) is False, "nothing is drawn once settled"
        frame = app.frame_of(f"row{row}")
        assert (frame.y, frame.height) == (top, ROW)
        # The neighbours are declared where the whole list would put them.
        if row + 1 < count:
            assert app.frame_of(f"row{row + 1}").y == top + ROW
        with pytest.raises(KeyError):
            app.frame_of(f"row{count}")


def test_the_wheel_reaches_the_last_row_of_a_long_list_and_settles():
    def compose(ctx, frame):  # the offset is the area's own: not declared
        def rows():
            for i in ctx.visible_range(ROW, 10_000):
                ctx.panel(f"row{i}", size=(300, ROW))
        ctx.scroll("list", rows, position=(0, 0), size=(320, VIEW))

    with testing.App(CONFIG, compose) as app:
        app.move(100, 100)
        app.scroll(-10**5)  # far more notches than the list is long
        app.settle(1 / 60, 600)
        assert app.step(1 / 60) is False
        assert app.frame_of("row9999").y == VIEW - ROW
