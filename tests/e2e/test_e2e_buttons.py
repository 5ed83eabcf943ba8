"""Buttons driven with the real pointer: when clicks happen, callbacks that fail,
a composition that fails, Escape, and the Primary look."""

import pytest

from harness import app_geometry, rgb8

GEOMETRY = app_geometry("buttons.py")
DARK_PRIMARY = rgb8(0.30, 0.60, 1.00)


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


@pytest.fixture(scope="module")
def app(launch):
    app = launch("buttons.py", "e2e buttons")
    yield app
    app.close()


def clicks(app):
    return app.lines("click ")


def test_one_press_clicks_once_and_holding_or_releasing_adds_nothing(app):
    before = len(clicks(app))
    x, y = centre(GEOMETRY.COUNTER)
    app.press(x, y)
    app.wait_line(f"click {before + 1}")
    # Held: moving inside the button makes more frames with the button down.
    app.move(x + 20, y + 5)
    app.move(x - 20, y - 5)
    app.release()
    app.sync()
    assert clicks(app) == [f"click {n}" for n in range(1, before + 2)]


def test_every_press_is_one_click(app):
    # One click per press, each press in a frame of its own as a person's would be:
    # two whole clicks between two frames are a single press to the app.
    before = len(clicks(app))
    x, y = centre(GEOMETRY.COUNTER)
    for n in range(before + 1, before + 4):
        app.click(x, y)
        app.wait_line(f"click {n}")
    app.sync()
    assert clicks(app) == [f"click {n}" for n in range(1, before + 4)]


def test_pressing_outside_and_dragging_onto_the_button_does_not_click(app):
    before = len(clicks(app))
    pad_lines = len(app.lines("pad "))
    px, py, pw, ph = GEOMETRY.PAD
    bx, by, bw, bh = GEOMETRY.COUNTER
    # The press lands on a checkbox, which answers at once: the app has seen the
    # press there before the pointer moves (within one frame it only sees where
    # the pointer ends up).
    app.press(px + pw / 2, py + ph / 2)
    app.wait_line(lambda line: len(app.lines("pad ")) > pad_lines, "the press on the pad")
    app.move(bx + bw / 2, by + bh / 2)             # onto the button, still held
    app.move(bx + bw / 2 + 10, by + bh / 2)
    app.release()
    app.sync()
    assert len(clicks(app)) == before


def test_a_disabled_button_never_clicks(app):
    x, y = centre(GEOMETRY.DISABLED)
    app.click(x, y)
    app.press(x + 10, y)
    app.release()
    app.sync()
    assert app.lines("disabled") == []


def test_a_raising_callback_prints_its_traceback_and_is_called_again(app):
    x, y = centre(GEOMETRY.RAISER)
    app.click(x, y)
    app.wait_line("raise 1")
    app.wait_line("RuntimeError: boom 1", stream=app.stderr)
    assert any(line.startswith("Traceback") for line in app.stderr)
    app.click(x, y)
    app.wait_line("raise 2")
    app.wait_line("RuntimeError: boom 2", stream=app.stderr)
    # Widget callbacks get no extra line of their own, unlike compose.
    assert "PyKAV compose 回调异常:" not in app.stdout


def test_a_failing_compose_is_reported_and_the_window_keeps_running(app):
    app.click(*centre(GEOMETRY.FAIL_COMPOSE))
    app.wait_line("compose will fail")
    app.wait_line("PyKAV compose 回调异常:")
    app.wait_line("ValueError: compose failed on purpose", stream=app.stderr)
    before = len(clicks(app))
    app.click(*centre(GEOMETRY.COUNTER))
    app.wait_line(f"click {before + 1}")
    assert app.process.poll() is None


def test_a_callback_omitted_in_the_next_build_is_no_longer_called(app):
    x, y = centre(GEOMETRY.ONCE)
    app.click(x, y)
    app.wait_line("once click")
    app.click(x, y)
    app.click(x, y)
    app.sync()
    assert app.lines("once") == ["once click"]


def test_a_primary_button_is_filled_with_the_primary_colour(app):
    app.move(*centre(GEOMETRY.COUNTER))           # not hovering it
    x, y, w, h = GEOMETRY.PRIMARY
    # Left of the centred caption, clear of the rounded corners.
    app.wait_pixel(x + 12, y + h / 2, DARK_PRIMARY, what="Primary fill")
    app.wait_pixel(x + w - 12, y + h / 2, DARK_PRIMARY, what="Primary fill")


def test_escape_closes_the_window_and_run_app_returns_zero(launch):
    app = launch("buttons.py", "e2e escape")
    try:
        app.key("Escape")
        assert app.wait_exit() == 0
        app.wait_line("run_app returned 0")
    finally:
        app.close()
