"""Buttons driven through the testing kit: when clicks happen, and the Primary look
(the end-to-end buttons app, tests/e2e/apps/buttons.py, in this process)."""

import pytest

from kit_apps import close_to, driven, rgb8

import buttons as geometry  # noqa: E402  (tests/e2e/apps, put on the path by kit_apps)

DARK_PRIMARY = rgb8(0.30, 0.60, 1.00)


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


@pytest.fixture
def buttons(monkeypatch):
    with driven(geometry, geometry.Buttons(), monkeypatch) as app:
        yield app


def test_one_press_clicks_once_and_holding_or_releasing_adds_nothing(buttons):
    app = buttons.app
    x, y = centre(geometry.COUNTER)
    app.move(x, y)
    app.mouse_down()
    assert buttons.seen("click ") == ["click 1"]
    # Held: moving inside the button makes more frames with the button down.
    for dx, dy in ((20, 5), (-20, -5)):
        app.move(x + dx, y + dy)
        app.step()
    app.mouse_up()
    app.settle()
    assert buttons.seen("click ") == ["click 1"]


def test_every_press_is_one_click(buttons):
    x, y = centre(geometry.COUNTER)
    for _ in range(3):
        buttons.app.click(x, y)
    assert buttons.seen("click ") == ["click 1", "click 2", "click 3"]


def test_pressing_outside_and_dragging_onto_the_button_does_not_click(buttons):
    app = buttons.app
    px, py, pw, ph = geometry.PAD
    bx, by, bw, bh = geometry.COUNTER
    app.move(px + pw / 2, py + ph / 2)
    app.mouse_down()
    assert buttons.seen("pad ") == ["pad True"]    # the press was seen on the pad
    for dx in (0, 10):                              # onto the button, still held
        app.move(bx + bw / 2 + dx, by + bh / 2)
        app.step()
    app.mouse_up()
    app.settle()
    assert buttons.seen("click ") == []


def test_a_disabled_button_never_clicks(buttons):
    x, y = centre(geometry.DISABLED)
    buttons.app.click(x, y)
    buttons.app.move(x + 10, y)
    buttons.app.mouse_down()
    buttons.app.mouse_up()
    buttons.app.settle()
    assert buttons.seen("disabled") == []


def test_a_callback_omitted_in_the_next_build_is_no_longer_called(buttons):
    x, y = centre(geometry.ONCE)
    for _ in range(3):
        buttons.app.click(x, y)
    assert buttons.seen("once") == ["once click"]


def test_a_primary_button_is_filled_with_the_primary_colour(buttons):
    buttons.app.move(*centre(geometry.COUNTER))    # not hovering it
    x, y, w, h = geometry.PRIMARY
    # Left and right of the centred caption, clear of the rounded corners.
    assert close_to(buttons.pixel(x + 12, y + h / 2), DARK_PRIMARY)
    assert close_to(buttons.pixel(x + w - 12, y + h / 2), DARK_PRIMARY)
