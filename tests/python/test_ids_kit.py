"""Ids in the testing kit: an id declared a second time in one pass raises
ValueError naming the id and both widget types, and the page declared around
it keeps working (clicks, typing) and comes to rest."""

from __future__ import annotations

import pytest

from _reziz import AppConfig, testing

CONFIG = AppConfig(title="ids", width=300, height=200)


class Page:
    """A button, and an input inside a scroll area; `duplicate` declares an id again."""

    def __init__(self, duplicate):
        self.duplicate = duplicate
        self.errors = []
        self.clicks = 0
        self.texts = []

    def again(self, declare, *args, **kwargs):
        try:
            declare(*args, **kwargs)
        except ValueError as error:
            self.errors.append(str(error))

    def compose(self, ctx, frame):
        self.errors.clear()
        ctx.button("ok", text="OK", position=(20, 20), size=(120, 40), on_click=self.click)

        def content():
            ctx.input("name", text=self.texts[-1] if self.texts else "", size=(240, 36),
                      on_change=self.texts.append)
            if self.duplicate == "area inside its content":
                self.again(ctx.label, "area", text="inner")
        ctx.scroll("area", content, position=(20, 80), size=(260, 80))
        if self.duplicate == "button as a label":
            self.again(ctx.label, "ok", text="again", position=(20, 160))
        elif self.duplicate == "button as a button":
            self.again(ctx.button, "ok", text="again", on_click=self.wrong_click)
        elif self.duplicate == "input as a label after its area":
            self.again(ctx.label, "name", text="again")

    def click(self):
        self.clicks += 1

    def wrong_click(self):
        self.clicks -= 100


# duplicate -> (id, type declared first, type declared again)
CASES = {
    "button as a label": ("ok", "ButtonNode", "LabelNode"),
    "button as a button": ("ok", "ButtonNode", "ButtonNode"),
    "input as a label after its area": ("name", "InputBoxNode", "LabelNode"),
    "area inside its content": ("area", "ScrollAreaNode", "LabelNode"),
}


@pytest.mark.parametrize("duplicate", CASES)
def test_a_second_declaration_of_an_id_raises_and_the_first_node_keeps_working(duplicate):
    name, first, second = CASES[duplicate]
    page = Page(duplicate)
    with testing.App(CONFIG, page.compose) as app:
        assert len(page.errors) == 1, page.errors
        message = page.errors[0]
        assert f"'{name}'" in message and message.index(first) < message.rindex(second), message
        app.click_on("ok")
        assert page.clicks == 1
        app.click_on("name")
        app.type("ab")
        assert page.texts[-1] == "ab"
        app.settle(1 / 60, 600)
        assert app.step(1 / 60) is False
