"""What every end-to-end test app shares: event lines on stdout and the sync button."""

import sys

from _reziz import AppConfig, run_app

WIDTH, HEIGHT = 800, 600
SYNC_BUTTON = (690, 550, 100, 40)  # x, y, width, height; the harness clicks it


def emit(*parts):
    print(*parts, flush=True)


class Sync:
    """A button the tests click to learn that every X event sent before it was handled."""

    def __init__(self):
        self.count = 0

    def _clicked(self):
        self.count += 1
        emit(f"sync {self.count}")

    def declare(self, ctx):
        x, y, w, h = SYNC_BUTTON
        ctx.button("sync", text="sync", position=(x, y), size=(w, h), on_click=self._clicked)


def run(title, compose, **config):
    """Runs the app and exits with run_app's code, after saying what it returned.
    A first command-line argument replaces the window title; `config` holds
    further AppConfig keywords."""
    title = sys.argv[1] if len(sys.argv) > 1 else title
    code = run_app(AppConfig(title=title, width=WIDTH, height=HEIGHT, **config), compose)
    emit(f"run_app returned {code!r}")
    sys.exit(code)
