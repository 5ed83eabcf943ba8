"""The end-to-end test apps (tests/e2e/apps) run under the testing kit instead of a
real window: in this process, offscreen, stepped, with the lines they print kept."""

from __future__ import annotations

import contextlib
import sys
from pathlib import Path

from _reziz import AppConfig, testing, use_dark_theme

APPS = Path(__file__).resolve().parents[1] / "e2e" / "apps"
if str(APPS) not in sys.path:
    sys.path.insert(0, str(APPS))
import _app  # noqa: E402

DARK_PALETTE_BACKGROUND = (0.10, 0.10, 0.12)


def rgb8(r, g, b):
    """A colour given as 0..1 floats, as the 8-bit value the framebuffer stores."""
    return tuple(round(c * 255) for c in (r, g, b))


def close_to(actual, expected, tolerance=6):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


class Driven:
    """An app under the kit and the lines it printed."""

    def __init__(self, app, lines):
        self.app = app
        self.lines = lines

    def seen(self, prefix):
        return [line for line in self.lines if line.startswith(prefix)]

    def pixel(self, x, y):
        """The settled picture's (r, g, b) at x, y."""
        self.app.settle()
        return self.app.screenshot().pixel(int(x), int(y))[:3]


@contextlib.contextmanager
def driven(module, app_object, monkeypatch):
    """Runs ``app_object.compose`` of an app module under the kit; the module's
    ``emit`` lines go into the returned Driven's ``lines``."""
    lines = []
    monkeypatch.setattr(module, "emit", lambda *parts: lines.append(" ".join(map(str, parts))))
    # The theme is process-wide: every app starts from the dark palette's own background.
    use_dark_theme(DARK_PALETTE_BACKGROUND)
    try:
        with testing.App(AppConfig(width=_app.WIDTH, height=_app.HEIGHT), app_object.compose) as app:
            yield Driven(app, lines)
    finally:
        use_dark_theme(DARK_PALETTE_BACKGROUND)
