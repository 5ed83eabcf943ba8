"""Buttons driven with the real pointer and keyboard: callbacks that fail, a
composition that fails, and Escape closing the window. When clicks happen and the
Primary look are tested through the testing kit (tests/python/test_buttons_kit.py)."""

import pytest

from harness import app_geometry

GEOMETRY = app_geometry("buttons.py")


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


def test_escape_closes_the_window_and_run_app_returns_zero(launch):
    app = launch("buttons.py", "e2e escape")
    try:
        app.key("Escape")
        assert app.wait_exit() == 0
        app.wait_line("run_app returned 0")
    finally:
        app.close()
