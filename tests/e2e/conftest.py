"""Fixtures of the end-to-end tests; the harness itself is in harness.py."""

import pytest

from harness import App, XServer, require_tools


@pytest.fixture(scope="session")
def xserver():
    require_tools()
    server = XServer()
    yield server
    server.stop()


@pytest.fixture(scope="session")
def launch(xserver):
    """``launch(script, title)`` starts an app, waits for its window and returns the ``App``.
    Every app started through it is killed when the session ends, if it still runs."""
    started: list[App] = []

    def start(script, title, *args):
        app = App(xserver, script, title, args)
        started.append(app)
        try:
            return app.wait_window()
        except BaseException:
            app.close()
            raise
    yield start
    for app in started:
        app.close()
