"""Input that arrives faster than the app composes: a burst of events delivered
within one frame must give what the same events give one per frame (text, clicks,
scroll offset), through the testing kit's ordered input queue."""

from __future__ import annotations

import pytest

from _reziz import AppConfig, testing

CONFIG = AppConfig(title="bursts", width=420, height=320)


class Editor:
    """A multi-line input, a counting button and a scroll area reporting its offset."""

    def __init__(self):
        self.text = ""
        self.clicks = 0
        self.offset = (0.0, 0.0)

    def compose(self, ctx, frame):
        def rows():
            for row in range(40):
                ctx.label(f"row{row}", text=f"row {row}", size=(180, 24))

        ctx.input("edit", text=self.text, multiline=True, position=(10, 10), size=(300, 120),
                  on_change=self.changed)
        ctx.button("count", text="+1", position=(320, 10), size=(80, 40), on_click=self.click)
        ctx.scroll("list", rows, position=(10, 150), size=(200, 150), on_scroll=self.scrolled)

    def changed(self, text):
        self.text = text

    def click(self):
        self.clicks += 1

    def scrolled(self, offset):
        self.offset = tuple(offset)


def _centre(app, node_id):
    frame = app.frame_of(node_id)
    return frame.x + frame.width / 2, frame.y + frame.height / 2


# Each case: what the user does, as (kit method, arguments) in order.
BURSTS = {
    "keys between typed text": [("type", "hello"), ("press", "enter"), ("type", "world"),
                                ("press", "backspace"), ("press", "backspace"), ("press", "left"),
                                ("press", "left"), ("type", "X")],
    "the same key repeated": [("type", "abcdef"), ("press", "backspace"), ("press", "backspace"),
                              ("press", "backspace")],
    "text around home and end": [("type", "ab"), ("press", "left"), ("type", "c"), ("press", "home"),
                                 ("type", "d"), ("press", "end"), ("type", "e")],
    "press, release, press of a button": [("click", "count"), ("click", "count"), ("click", "count")],
    "wheel between clicks": [("click", "count"), ("move", "list"), ("scroll", -3), ("click", "count"),
                             ("move", "list"), ("scroll", -2)],
}

EXPECTED_TEXT = {
    "keys between typed text": "hello\nwXor",
    "the same key repeated": "abc",
    "text around home and end": "dacbe",
}


def _play(burst, per_step):
    editor = Editor()
    with testing.App(CONFIG, editor.compose) as app:
        app.click_on("edit")
        app.settle()
        for action, argument in burst:
            if action == "click":
                app.click(*_centre(app, argument), per_step=per_step)
            elif action == "move":
                app.move(*_centre(app, argument))  # queued as well: the next step sees it
            elif action == "scroll":
                app.scroll(argument, per_step=per_step)
            else:
                getattr(app, action)(argument, per_step=per_step)
        app.settle(max_steps=2000)
    return editor.text, editor.clicks, editor.offset


@pytest.mark.parametrize("name", BURSTS)
def test_a_burst_in_one_frame_gives_what_the_same_events_give_one_per_frame(name):
    one_per_frame = _play(BURSTS[name], per_step=True)
    burst = _play(BURSTS[name], per_step=False)
    assert burst == one_per_frame
    if name in EXPECTED_TEXT:
        assert burst[0] == EXPECTED_TEXT[name]
    clicks = sum(action == "click" for action, _ in BURSTS[name])
    assert burst[1] == clicks
    if any(action == "scroll" for action, _ in BURSTS[name]):
        assert burst[2][1] > 0  # the list really scrolled


def test_a_burst_waits_in_the_queue_until_the_next_step():
    editor = Editor()
    with testing.App(CONFIG, editor.compose) as app:
        app.click_on("edit")
        app.type("queued", per_step=False)
        assert editor.text == ""
        app.step()
        assert editor.text == "queued"  # text alone never conflicts: one pass
