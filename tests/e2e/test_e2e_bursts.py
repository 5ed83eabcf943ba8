"""Real input that arrives faster than the app composes (each composition sleeps
120 ms): typing with edits, repeated keys, quick clicks and wheel turns between
clicks end exactly as the same input does with an instant composition."""

import pytest

from harness import app_geometry, wait_for

GEOMETRY = app_geometry("bursts.py")


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


def window_point(app, point):
    return app.origin[0] + point[0], app.origin[1] + point[1]


# One xdotool process per step, started one after the other without waiting
# for the app: the events follow each other at typing pace while it composes.
BURSTS = {
    "keys between typed text": ([["type", "--delay", "40", "hello"], ["key", "Return"],
                                 ["type", "--delay", "40", "world"], ["key", "--delay", "40", "BackSpace", "BackSpace"],
                                 ["key", "--delay", "40", "Left", "Left"], ["type", "X"]], "hello\nwXor"),
    "the same key repeated": ([["type", "--delay", "30", "abcdef"],
                               ["key", "--delay", "30", "BackSpace", "BackSpace", "BackSpace"]], "abc"),
    "text around home and end": ([["type", "--delay", "30", "ab"], ["key", "Left"], ["type", "c"],
                                  ["key", "Home"], ["type", "d"], ["key", "End"], ["type", "e"]], "dacbe"),
}


def last(app, prefix, start):
    lines = app.lines(prefix, start)
    return lines[-1][len(prefix):] if lines else None


def settled_offset(app, start):
    """The list's offset once its glide has ended (two syncs report the same value)."""
    def steady():
        before = last(app, "scroll ", start)
        app.sync()
        return before is not None and last(app, "scroll ", start) == before and before
    return float(wait_for(steady, message="the scroll glide to end"))


SLOW = "0.12"  # seconds per composition


@pytest.fixture(scope="module")
def slow_app(launch):
    app = launch("bursts.py", "e2e bursts slow", SLOW)
    yield app
    app.close()


@pytest.mark.parametrize("name", BURSTS)
def test_typed_bursts_end_with_the_expected_text(slow_app, name):
    app = slow_app
    commands, expected = BURSTS[name]
    start = app.sync()
    app.click(*centre(GEOMETRY.NOTES))
    app.x.xdotool("key", "ctrl+a", "BackSpace")     # an empty box, whatever ran before
    for command in commands:
        app.x.xdotool(*command)
    app.wait_line(f"change {expected!r}", start=start)
    app.sync()
    assert last(app, "change ", start) == repr(expected), app.output()


def clicks_and_wheel(app):
    """Three quick clicks, four wheel steps, a click, two wheel steps: what the app got."""
    start = app.sync()
    count = [round(v) for v in window_point(app, centre(GEOMETRY.COUNT))]
    rows = [round(v) for v in window_point(app, centre(GEOMETRY.LIST))]
    app.x.xdotool("mousemove", *count, "click", "--repeat", "3", "--delay", "30", "1",
                  "mousemove", *rows, "click", "--repeat", "4", "--delay", "20", "5",
                  "mousemove", *count, "click", "1",
                  "mousemove", *rows, "click", "--repeat", "2", "--delay", "20", "5")
    app.wait_line(lambda line: line.startswith("click 4"), "the fourth click", start=start)
    offset = settled_offset(app, start)
    return app.lines("click ", start), offset


def test_quick_clicks_and_wheel_turns_between_them_match_an_instant_compose(slow_app, launch):
    slow = clicks_and_wheel(slow_app)
    instant_app = launch("bursts.py", "e2e bursts instant", "0")
    try:
        instant = clicks_and_wheel(instant_app)
    finally:
        instant_app.close()
    assert slow[0] == [f"click {n}" for n in range(1, 5)], slow_app.output()
    assert slow[1] > 0
    assert slow == instant
