"""Slider, switch, checkbox, segmented control and the theme switch, driven with
the real pointer and read back from the screen."""

import pytest

from harness import app_geometry, rgb8

GEOMETRY = app_geometry("values.py")
DARK_BACKGROUND = rgb8(0.10, 0.10, 0.12)
DARK_PRIMARY = rgb8(0.30, 0.60, 1.00)
DARK_SURFACE = rgb8(0.15, 0.15, 0.18)


@pytest.fixture(scope="module")
def app(launch):
    app = launch("values.py", "e2e values")
    yield app
    app.close()


def slider_values(app, start=0):
    values = []
    for line in app.lines("slider ", start):
        _, value, kind = line.split()
        assert kind == "float", line
        values.append(float(value))
    return values


def wait_slider(app, expected, start):
    app.wait_line(lambda line: line.startswith("slider ") and abs(float(line.split()[1]) - expected) < 0.005,
                  f"a slider value of {expected}", start=start)


def test_slider_drag_reports_floats_that_follow_the_pointer(app):
    x, y, w, h = GEOMETRY.SLIDER
    mid = y + h / 2
    start = len(app.stdout)
    app.press(x + 0.25 * w, mid)                   # a press on the track jumps there
    wait_slider(app, 0.25, start)
    for fraction in (0.5, 0.8, 0.6):
        app.move(x + fraction * w, mid + 30)       # the drag follows the pointer off the track
        wait_slider(app, fraction, start)
    app.move(x + w + 100, mid)
    wait_slider(app, 1.0, start)
    app.move(x - 100, mid)
    wait_slider(app, 0.0, start)
    app.release()
    after_release = len(app.stdout)
    app.move(x + 0.7 * w, mid)                     # released: moving changes nothing
    app.sync()
    values = slider_values(app, start)
    assert values[0] == pytest.approx(0.25, abs=0.005)
    assert values[-1] == 0.0
    assert all(0.0 <= v <= 1.0 for v in values)
    assert app.lines("slider ", after_release) == []


def test_one_press_on_a_switch_stacked_on_a_checkbox_toggles_only_the_switch(app):
    x, y = GEOMETRY.STACK
    start = len(app.stdout)
    app.click(x + 10, y + 10)                      # inside both
    app.wait_line("stack switch True", start=start)
    app.click(x + 10, y + 10)
    app.wait_line("stack switch False", start=start)
    app.sync()
    assert app.lines("stack ", start) == ["stack switch True", "stack switch False"]


def test_a_press_on_a_checkbox_caption_does_not_toggle_it(app):
    x, y, w, h = GEOMETRY.CAPTIONED
    start = len(app.stdout)
    app.click(x + w + 40, y + h / 2)               # on the caption text
    app.click(x + w + 120, y + h / 2)
    app.sync()
    assert app.lines("captioned", start) == []
    app.click(x + w / 2, y + h / 2)                # on the box itself
    app.wait_line("captioned True", start=start)


def test_segmented_press_reports_an_int_and_the_indicator_settles_on_it(app):
    x, y, w, h = GEOMETRY.SEGMENTED
    segment = w / len(GEOMETRY.SEGMENTS)
    start = len(app.stdout)
    app.click(x + 2.5 * segment, y + h / 2)
    app.wait_line("segment 2 int", start=start)
    app.move(x + w / 2, y + h + 60)                # away, so nothing hovers
    # Sample left of each centred label, inside the indicator's inset.
    app.wait_pixel(x + 2 * segment + 10, y + h / 2, DARK_PRIMARY, what="indicator on segment 2")
    app.wait_pixel(x + 10, y + h / 2, DARK_SURFACE, what="segment 0 without indicator")
    app.click(x + 0.5 * segment, y + h / 2)
    app.wait_line("segment 0 int", start=start)
    app.wait_pixel(x + 10, y + h / 2, DARK_PRIMARY, what="indicator back on segment 0")


def test_a_change_callback_omitted_in_the_next_build_is_no_longer_called(app):
    x, y, w, h = GEOMETRY.ONCE
    start = len(app.stdout)
    app.click(x + w / 2, y + h / 2)
    app.wait_line("once True", start=start)
    app.click(x + w / 2, y + h / 2)
    app.click(x + w / 2, y + h / 2)
    app.sync()
    assert app.lines("once", start) == ["once True"]


def test_the_theme_switch_changes_the_background(app):
    # use_light_theme() / use_dark_theme() without a colour also set the palette's
    # background: white for light, black for dark.
    bx, by = GEOMETRY.BLANK
    x, y, w, h = GEOMETRY.THEME
    app.wait_pixel(bx, by, DARK_BACKGROUND, what="the dark palette's own background")
    app.click(x + w / 2, y + h / 2)
    app.wait_line("theme light")
    app.wait_pixel(bx, by, (255, 255, 255), what="light background")
    app.click(x + w / 2, y + h / 2)
    app.wait_line("theme dark")
    app.wait_pixel(bx, by, (0, 0, 0), what="dark background")
