"""Scroll areas driven with the real wheel and pointer: the innermost area
under the pointer takes the wheel, the thumb drags, content out of view is
neither drawn nor clickable, and typing keeps the caret in view."""

import re

import pytest

from harness import app_geometry, close_to, rgb8, wait_for

G = app_geometry("scrolling.py")
PRIMARY = rgb8(0.30, 0.60, 1.00)  # the rows are Primary buttons
STEP = 60.0                       # one wheel notch, logical pixels


@pytest.fixture
def app(launch):
    app = launch("scrolling.py", "e2e scrolling")
    yield app
    app.close()


def offsets(app, name):
    """The (x, y) offsets area `name` reported, in order."""
    return [tuple(map(float, line.split()[1:])) for line in app.lines(f"{name} ")]


def wheel(app, x, y, notches):
    """Turns the wheel over (x, y): positive notches scroll down."""
    app.move(x, y)
    for _ in range(abs(notches)):
        app.x.xdotool("click", 5 if notches > 0 else 4)


def wait_offset(app, name, predicate, what):
    return wait_for(lambda: offsets(app, name) and predicate(offsets(app, name)[-1]),
                    message=f"{name} offset {what}\n{app.output()}")


def outer_point(dx, dy):
    x, y, _, _ = G.OUTER
    return x + dx, y + dy


def test_wheel_scrolls_the_area_under_the_pointer_and_only_it(app):
    wheel(app, *outer_point(100, 20), 2)           # over row 0
    wait_offset(app, "outer", lambda o: o == (0.0, 2 * STEP), "after two notches")
    app.sync()
    assert offsets(app, "list") == [] and offsets(app, "inner") == []
    # Back up, and no further than the top.
    wheel(app, *outer_point(100, 20), -5)
    wait_offset(app, "outer", lambda o: o == (0.0, 0.0), "back at the top")


def test_wheel_over_a_nested_area_scrolls_the_inner_one(app):
    inner_top = G.OUTER[1] + (G.INNER_AFTER + 1) * (G.ROW_HEIGHT + G.GAP)
    wheel(app, *outer_point(100, inner_top - G.OUTER[1] + G.INNER_HEIGHT / 2), 1)
    wait_offset(app, "inner", lambda o: o == (0.0, STEP), "after one notch")
    app.sync()
    assert offsets(app, "outer") == []


def test_a_long_list_declares_only_its_visible_rows(app):
    x, y, w, h = G.LIST
    wheel(app, x + w / 2, y + h / 2, 3)
    wait_offset(app, "list", lambda o: o == (0.0, 3 * STEP), "after three notches")
    app.sync()
    declared = [int(line.split()[1]) for line in app.lines("declared ")]
    # Until the first layout the viewport may be as tall as the window; then
    # one viewport's worth of rows (a partly visible one more) is declared.
    visible = h // G.LIST_ROW_HEIGHT + 1
    assert declared and declared[-1] <= visible
    assert declared[-1] >= h // G.LIST_ROW_HEIGHT


def grab_thumb(app, x, y):
    """Presses on the thumb and waits until the app shows it grabbed (it darkens), so the
    moves that follow are seen as a drag from (x, y)."""
    idle = app.pixel(x, y)
    app.press(x, y)
    wait_for(lambda: not close_to(app.pixel(x, y), idle, 4), message=f"the thumb to darken\n{app.output()}")


def test_dragging_the_thumb_moves_the_content_in_proportion(app):
    x, y, w, h = G.OUTER
    track_x = x + w - 5                           # the bar is the last 10 px
    content = (G.ROWS * (G.ROW_HEIGHT + G.GAP) - G.GAP) + G.INNER_HEIGHT + G.GAP
    thumb = max(24.0, h * h / content)
    travel = h - thumb
    grab_thumb(app, track_x, y + 10)              # the thumb starts at the top
    app.move(track_x, y + 60)
    app.move(track_x, y + 110)
    wait_offset(app, "outer", lambda o: o[1] == pytest.approx(100 / travel * (content - h), abs=2),
                "after dragging 100 px")
    # Past the end of the track the content stops at its end.
    app.move(track_x, y + h + 50)
    wait_offset(app, "outer", lambda o: o[1] == pytest.approx(content - h, abs=0.5), "at the end")
    app.release()
    # The thumb must show the release before it is grabbed again: grab_thumb
    # reads its idle colour first.
    app.sync()
    # Grabbed again where it was left, it goes back to the top.
    grab_thumb(app, track_x, y + h - 10)
    app.move(track_x, y + 100)
    app.move(track_x, y - 200)
    app.release()
    wait_offset(app, "outer", lambda o: o[1] == 0.0, "back at the top")


def test_content_scrolled_out_of_view_is_not_drawn_and_not_clickable(app):
    x, y, w, h = G.OUTER
    row0_centre = (x + 100, y + G.ROW_HEIGHT / 2)
    app.wait_pixel(*row0_centre, PRIMARY, what="row 0 before scrolling")
    wheel(app, *outer_point(100, 100), 1)         # row 0 moves 60 px up, to y - 40 .. y
    wait_offset(app, "outer", lambda o: o == (0.0, STEP), "after one notch")
    above = (x + 100, y - 15)                    # where row 0 is now, above the viewport
    app.wait_pixel(*above, rgb8(0.102, 0.102, 0.118), tolerance=10, what="the window background above the area")
    app.click(*above)
    app.sync()
    assert app.lines("click row 0") == []
    # Row 1 is still in view and clickable.
    app.click(x + 100, y + G.ROW_HEIGHT + G.GAP + G.ROW_HEIGHT / 2 - STEP)
    app.wait_line("click row 1")


def test_typing_at_the_bottom_keeps_the_caret_in_view(app):
    x, y, w, h = G.EDITOR
    input_top = y + G.EDITOR_SPACER + 10          # the spacer, then the gap
    app.click(x + 100, input_top + 8)             # its first line shows at the bottom
    app.type("one")
    app.wait_line(lambda line: line == "text 3", "the typed text")
    for n in range(4):
        app.key("Return")
        app.type(f"l{n}")
    app.wait_line(lambda line: line.startswith("text 15"), "four more lines")
    content = G.EDITOR_SPACER + 10 + G.EDITOR_INPUT_HEIGHT
    last = wait_offset(app, "editor", lambda o: o[1] > 0, "after typing")
    app.sync()
    last = offsets(app, "editor")[-1]
    # Five lines of 20 px text end near the input's bottom: the view went to the end.
    assert last[1] == pytest.approx(content - h, abs=1)
