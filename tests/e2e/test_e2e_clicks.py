"""Clicks on any node, the keyboard focus and closing, with the real pointer, real
keys and the window manager's close message. The same app is driven through the
testing kit in tests/python/test_clicks_kit.py."""

import pytest

from harness import app_geometry, close_to, rgb8

GEOMETRY = app_geometry("clicks.py")
DARK_PRIMARY = rgb8(0.30, 0.60, 1.00)


def inside(rect, dx, dy):
    return rect[0] + dx, rect[1] + dy


@pytest.fixture(scope="module")
def app(launch):
    app = launch("clicks.py", "e2e clicks")
    yield app
    app.close()


@pytest.mark.parametrize("name, rect, dx, dy", [
    ("image", GEOMETRY.IMAGE, 10, 20),
    ("panel", GEOMETRY.PANEL, 30, 5),
])
def test_a_real_click_on_an_image_or_a_panel_reports_once_where_it_hit(app, name, rect, dx, dy):
    before = len(app.lines(f"{name} click"))
    app.click(*inside(rect, dx, dy))
    app.wait_line(f"{name} click {dx} {dy}")
    app.sync()
    assert len(app.lines(f"{name} click")) == before + 1


def test_a_real_click_on_a_label_and_on_a_rows_caption(app):
    x, y = GEOMETRY.LABEL
    app.click(x + 10, y - 8)
    app.wait_line(lambda line: line.startswith("label click "), "a label click")
    row = GEOMETRY.row_frame(3)
    app.click(row[0] + 16, row[1] + 18)  # on the caption label, which has no handler
    app.wait_line("row 3 16 18")
    app.wait_pixel(row[0] + row[2] - 5, row[1] + row[3] / 2, rgb8(*GEOMETRY.SELECTED_COLOR), what="selected row")


def test_a_real_tab_after_a_click_moves_the_focus_on_with_its_ring(app):
    x, y, w, h = GEOMETRY.BUTTON
    app.click(x + 10, y + 10)  # the pointer gives the focus without a ring
    app.wait_line("button")
    app.key("Tab")
    sx, sy, sw, sh = GEOMETRY.SLIDER
    app.wait_pixel(sx - 3, sy + sh / 2, DARK_PRIMARY, tolerance=40, what="focus ring")
    app.key("Right")
    app.wait_line("slider 0.51")


def test_the_close_button_and_escape_ask_on_close_which_can_refuse(launch):
    app = launch("clicks.py", "e2e close")
    try:
        app.click(*inside(GEOMETRY.KEEP_OPEN, 5, 5))
        app.wait_line("keep open True")
        app.request_close()
        app.wait_line("close asked True")
        app.key("Escape")
        app.wait_line(lambda line: line == "close asked True" and app.lines("close asked").count(line) == 2,
                      "a second refusal")
        app.sync()
        assert app.process.poll() is None
        app.click(*inside(GEOMETRY.KEEP_OPEN, 5, 5))
        app.wait_line("keep open False")
        app.request_close()
        assert app.wait_exit() == 0
        app.wait_line("run_app returned 0")
    finally:
        app.close()


def test_escape_in_a_focused_input_only_ends_the_editing(launch):
    app = launch("clicks.py", "e2e escape")
    try:
        app.click(*inside(GEOMETRY.INPUT, 10, 20))
        app.type("ab")
        app.wait_line("input ab")
        app.key("Escape")
        app.key("q")
        app.wait_line("key q - q")
        assert app.process.poll() is None
        assert app.lines("close asked") == []
        app.key("Escape")
        app.wait_line("close asked False")
        assert app.wait_exit() == 0
    finally:
        app.close()
