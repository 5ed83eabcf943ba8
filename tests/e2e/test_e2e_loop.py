"""Frame pacing under real input: a hover animation fed by a stream of pointer
motion composes at most once per refresh period, and a focused input's blinking
caret costs two passes a second, not a continuous refresh."""

import threading
import time

import pytest

from harness import app_geometry, wait_for

GEOMETRY = app_geometry("pacing.py")
REFRESH_RATE = 60  # what Xvfb reports (and the loop's default without a monitor rate)


@pytest.fixture(scope="module")
def app(launch):
    app = launch("pacing.py", "e2e pacing")
    yield app
    app.close()


def pass_times(app):
    return [float(line.split()[1]) for line in app.lines("compose ")]


def most_passes_in_one_second(times):
    best = 0
    start = 0
    for end, t in enumerate(times):
        while t - times[start] >= 1.0:
            start += 1
        best = max(best, end - start + 1)
    return best


def rest(app):
    """Pointer on the background, the input unfocused, every animation over."""
    app.click(*GEOMETRY.BLANK)
    seen = {"count": -1, "since": 0.0}

    def settled():
        count, now = len(app.lines("compose ")), time.monotonic()
        if count != seen["count"]:
            seen.update(count=count, since=now)
            return False
        return now - seen["since"] >= 0.5
    wait_for(settled, message="composition to stop")


def test_hover_animation_under_pointer_motion_is_paced_to_the_refresh_rate(app):
    rest(app)
    x, y, w, h = GEOMETRY.BUTTON
    stop = threading.Event()

    def wiggle():
        # Each xdotool call is one motion event: far more than 60 a second.
        step = 0
        while not stop.is_set():
            step += 1
            app.move(x + 10 + (step % 2) * (w - 20), y + h / 2)
            app.move(x + w / 2, y + 10 + (step % 2) * (h - 20))
    start = len(app.stdout)
    mover = threading.Thread(target=wiggle)
    mover.start()
    time.sleep(2.0)
    stop.set()
    mover.join()
    times = [float(line.split()[1]) for line in app.lines("compose ", start=start)]
    assert len(times) >= 10, app.output()  # the pointer motion did compose
    assert most_passes_in_one_second(times) <= REFRESH_RATE + 1, app.output()
    app.move(*GEOMETRY.BLANK)


def test_focused_input_blinks_with_two_passes_a_second(app):
    rest(app)
    x, y, w, h = GEOMETRY.INPUT
    app.click(x + w / 2, y + h / 2)
    app.move(*GEOMETRY.BLANK)             # no hover animation either
    time.sleep(1.5)                       # the focus animation is over
    start = len(app.stdout)
    origin_x, origin_y = app.origin
    box = (origin_x + x, origin_y + y, origin_x + x + w, origin_y + y + h)
    images = set()
    end = time.monotonic() + 3.0
    while time.monotonic() < end:
        images.add(app.x.grab(box).tobytes())
        time.sleep(0.1)
    passes = len(app.lines("compose ", start=start))
    # Three seconds of blinking: a pass every half second (6), not 180; the
    # margin allows for a late frame on a busy machine.
    assert 3 <= passes <= 12, f"{passes} passes\n{app.output()}"

    assert len(images) >= 2, "the caret never blinked"
    rest(app)
