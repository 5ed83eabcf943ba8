"""Slider, switch, checkbox, segmented control and the theme switch, driven through
the testing kit: the end-to-end values app (tests/e2e/apps/values.py) in this
process, offscreen, stepped on a virtual clock and read back from its frames."""

import pytest

from kit_apps import DARK_PALETTE_BACKGROUND, close_to, driven, rgb8

import values as geometry  # noqa: E402  (tests/e2e/apps, put on the path by kit_apps)

DARK_BACKGROUND = rgb8(*DARK_PALETTE_BACKGROUND)
DARK_PRIMARY = rgb8(0.30, 0.60, 1.00)
DARK_SURFACE = rgb8(0.15, 0.15, 0.18)


@pytest.fixture
def values(monkeypatch):
    with driven(geometry, geometry.Values(), monkeypatch) as app:
        yield app


def slider_values(values):
    reported = []
    for line in values.seen("slider "):
        _, value, kind = line.split()
        assert kind == "float", line
        reported.append(float(value))
    return reported


def test_slider_drag_reports_floats_that_follow_the_pointer(values):
    app = values.app
    x, y, w, h = geometry.SLIDER
    mid = y + h / 2
    app.move(x + 0.25 * w, mid)
    app.mouse_down()                               # a press on the track jumps there
    assert slider_values(values)[-1] == pytest.approx(0.25, abs=0.005)
    for fraction in (0.5, 0.8, 0.6):
        app.move(x + fraction * w, mid + 30)       # the drag follows the pointer off the track
        app.step()
        assert slider_values(values)[-1] == pytest.approx(fraction, abs=0.005)
    app.move(x + w + 100, mid)
    app.step()
    assert slider_values(values)[-1] == 1.0
    app.move(x - 100, mid)
    app.step()
    assert slider_values(values)[-1] == 0.0
    app.mouse_up()
    reported = len(slider_values(values))
    app.move(x + 0.7 * w, mid)                     # released: moving changes nothing
    app.settle()
    assert len(slider_values(values)) == reported
    assert all(0.0 <= v <= 1.0 for v in slider_values(values))


def test_one_press_on_a_switch_stacked_on_a_checkbox_toggles_only_the_switch(values):
    x, y = geometry.STACK
    values.app.click(x + 10, y + 10)               # inside both
    values.app.click(x + 10, y + 10)
    values.app.settle()
    assert values.seen("stack ") == ["stack switch True", "stack switch False"]


def test_a_press_on_a_checkbox_caption_does_not_toggle_it(values):
    x, y, w, h = geometry.CAPTIONED
    values.app.click(x + w + 40, y + h / 2)        # on the caption text
    values.app.click(x + w + 120, y + h / 2)
    assert values.seen("captioned") == []
    values.app.click(x + w / 2, y + h / 2)         # on the box itself
    assert values.seen("captioned") == ["captioned True"]


def test_segmented_press_reports_an_int_and_the_indicator_settles_on_it(values):
    x, y, w, h = geometry.SEGMENTED
    segment = w / len(geometry.SEGMENTS)
    values.app.click(x + 2.5 * segment, y + h / 2)
    assert values.seen("segment") == ["segment 2 int"]
    values.app.move(x + w / 2, y + h + 60)         # away, so nothing hovers
    # Sampled left of each centred label, inside the indicator's inset.
    assert close_to(values.pixel(x + 2 * segment + 10, y + h / 2), DARK_PRIMARY)
    assert close_to(values.pixel(x + 10, y + h / 2), DARK_SURFACE)
    values.app.click(x + 0.5 * segment, y + h / 2)
    assert values.seen("segment")[-1] == "segment 0 int"
    values.app.move(x + w / 2, y + h + 60)
    assert close_to(values.pixel(x + 10, y + h / 2), DARK_PRIMARY)


def test_a_change_callback_omitted_in_the_next_build_is_no_longer_called(values):
    x, y, w, h = geometry.ONCE
    for _ in range(3):
        values.app.click(x + w / 2, y + h / 2)
    assert values.seen("once") == ["once True"]


def test_the_theme_switch_changes_the_background(values):
    # use_light_theme() / use_dark_theme() without a colour also set the palette's
    # background: white for light, black for dark.
    bx, by = geometry.BLANK
    x, y, w, h = geometry.THEME
    assert close_to(values.pixel(bx, by), DARK_BACKGROUND)
    values.app.click(x + w / 2, y + h / 2)
    assert values.seen("theme") == ["theme light"]
    assert values.pixel(bx, by) == (255, 255, 255)
    values.app.click(x + w / 2, y + h / 2)
    assert values.seen("theme")[-1] == "theme dark"
    assert values.pixel(bx, by) == (0, 0, 0)
