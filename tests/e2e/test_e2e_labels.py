"""A selectable label driven with the real pointer and keyboard, copying to the X clipboard."""

import shutil
import time

import pytest

from harness import app_geometry, wait_for

GEOMETRY = app_geometry("labels.py")

pytestmark = pytest.mark.skipif(shutil.which("xclip") is None, reason="needs xclip (scripts/setup.sh installs it)")


@pytest.fixture(scope="module")
def app(launch):
    app = launch("labels.py", "e2e labels")
    yield app
    app.close()


def copied(app, expected):
    """Ctrl+C held until the X clipboard holds `expected`."""
    app.shortcut("ctrl+c", until=lambda: wait_for(lambda: app.x.clipboard() == expected,
                                                 message=f"the X clipboard to hold {expected!r}"))


def test_a_drag_across_the_label_copies_all_of_it(app):
    app.x.set_clipboard("before")
    x, baseline = GEOMETRY.SELECTABLE_AT
    y = baseline - GEOMETRY.FONT_SIZE * 0.3
    app.press(x + 1, y)
    time.sleep(0.1)  # pacing, like a hand: the press and the motion come in separate frames
    app.move(x + 150, y)
    time.sleep(0.1)
    app.move(GEOMETRY.END_X, y)
    time.sleep(0.1)
    app.release()
    copied(app, GEOMETRY.SELECTABLE)


def test_a_double_click_copies_one_word(app):
    _, baseline = GEOMETRY.SELECTABLE_AT
    app.move(GEOMETRY.WORD_X, baseline - GEOMETRY.FONT_SIZE * 0.3)
    time.sleep(0.5)  # apart from any earlier press
    app.x.xdotool("click", "--repeat", 2, "--delay", 80, 1)
    copied(app, "文件")
    # Ctrl+A after the double click selects the whole text again.
    app.shortcut("ctrl+a")
    copied(app, GEOMETRY.SELECTABLE)
