"""Fonts by name and weight, label text blocks and selectable labels, through the
testing kit: what an application declares and what the user sees and copies."""

from __future__ import annotations

from pathlib import Path

import pytest

import _reziz as kav
from _reziz import AppConfig, testing

DEJAVU = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
DEJAVU_MONO = Path("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")


@pytest.mark.parametrize(
    "args, error, fragment",
    [
        (("missing", "/no/such/font.ttf"), FileNotFoundError, "/no/such/font.ttf"),
        (("not-a-font", __file__), ValueError, "not a font"),
        (("", str(DEJAVU)), ValueError, "name"),
        (("weighty", str(DEJAVU), "heavy"), ValueError, "'regular', 'bold'"),
        (("text-taken", str(DEJAVU_MONO)), ValueError, "already has a regular file"),
        ((42, str(DEJAVU)), RuntimeError, "name: expected a str"),
        (("no-path", 42), TypeError, None),
    ],
)
def test_register_font_refuses_what_cannot_serve(args, error, fragment):
    kav.register_font("text-taken", str(DEJAVU))
    with pytest.raises(error) as raised:
        kav.register_font(*args)
    if fragment:
        assert fragment in str(raised.value)


def test_registering_the_same_file_again_is_harmless_and_paths_may_be_pathlike():
    kav.register_font("text-pathlike", DEJAVU)
    kav.register_font("text-pathlike", str(DEJAVU))
    kav.register_font("text-pathlike", bytes(DEJAVU))


@pytest.mark.parametrize("method", ["label", "button", "input"])
def test_an_unknown_font_name_is_a_value_error_naming_it(method):
    def compose(ctx, frame):
        getattr(ctx, method)("x", text="hi", font="no-such-family")

    with pytest.raises(ValueError, match="font: no font registered as 'no-such-family'"):
        with testing.App(AppConfig(width=200, height=100), compose):
            pass


@pytest.mark.parametrize(
    "keywords, error, message",
    [
        ({"align": "middle"}, ValueError, "align: expected one of 'left', 'center', 'right', got 'middle'"),
        ({"valign": "left"}, ValueError, "valign: expected one of 'top', 'center', 'bottom', got 'left'"),
        ({"weight": 700}, RuntimeError, "weight: expected a str"),
        ({"max_lines": "2"}, RuntimeError, "max_lines: expected"),
        ({"font": None, "align": None, "wrap": None}, None, None),  # None: not given
    ],
)
def test_text_keywords_refuse_values_they_cannot_mean(keywords, error, message):
    def compose(ctx, frame):
        ctx.label("x", text="hi", **keywords)

    if error is None:
        with testing.App(AppConfig(width=200, height=100), compose):
            return
    with pytest.raises(error) as raised:
        with testing.App(AppConfig(width=200, height=100), compose):
            pass
    assert message in str(raised.value)


def test_monospace_is_there_without_registration_and_bold_shows_heavier():
    def compose(ctx, frame):
        kav.use_dark_theme((0, 0, 0))
        # In a row, a text block is as wide as its line's advances.
        for index, (name, text, font) in enumerate([("narrow", "iiiiii", "monospace"), ("wide", "WWWWWW", "monospace"),
                                                   ("narrow-default", "iiiiii", None), ("wide-default", "WWWWWW", None)]):
            ctx.row(lambda: ctx.label(name, text=text, font=font, align="left"), position=(10, 10 + 40 * index),
                    size=(220, 36))
        ctx.label("regular", text="Heavy", position=(250, 60), font_size=36, color=(1, 1, 1))
        ctx.label("bold", text="Heavy", weight="bold", position=(250, 140), font_size=36, color=(1, 1, 1))

    with testing.App(AppConfig(width=480, height=240), compose) as app:
        app.settle()
        assert app.frame_of("narrow").width > 20
        assert app.frame_of("narrow").width == pytest.approx(app.frame_of("wide").width, abs=0.01)
        assert app.frame_of("wide-default").width > app.frame_of("narrow-default").width * 1.5
        shot = app.screenshot()

        def ink(baseline):
            """Bright pixels around a caption whose baseline is at this y."""
            return sum(1 for y in range(baseline - 40, baseline + 12) for x in range(240, 480)
                       if shot.pixel(x, y)[0] > 128)

        assert ink(60) > 300
        assert ink(140) > ink(60) * 1.15


def test_a_wrapped_label_in_a_column_takes_the_height_of_its_lines():
    words = "wrapped text takes as many lines as it needs inside the column"

    def compose(ctx, frame):
        def content():
            ctx.label("para", text=words, wrap=True, size=(150, 0), font_size=16)
            ctx.label("after", text="next", align="left")
        ctx.column(content, position=(10, 10), size=(300, 220))

    with testing.App(AppConfig(width=320, height=240), compose) as app:
        app.settle()
        para, after = app.frame_of("para"), app.frame_of("after")
        assert para.width == pytest.approx(150)
        assert para.height > 3 * 16  # several lines
        assert after.y >= para.y + para.height  # below the paragraph, not over it
        shot = app.screenshot()
        right_of_width = [shot.pixel(x, y)[:3] for x in range(int(para.x + 152), 300)
                          for y in range(int(para.y), int(para.y + para.height))]
        assert len(set(right_of_width)) == 1  # nothing drawn beyond the width


SELECTABLE = "错误: 文件 cafe\u0301 /tmp/x"


def selectable_app():
    def compose(ctx, frame):
        ctx.label("err", text=SELECTABLE, selectable=True, position=(20, 60), font_size=24)
        ctx.input("box", text="", position=(20, 120), size=(300, 36))

    return testing.App(AppConfig(width=480, height=240), compose)


def test_a_selected_label_copies_exactly_what_was_selected():
    with selectable_app() as app:
        app.settle()
        # A label outside a layout sits where declared: its baseline starts there.
        x0, mid = 20, 52
        app.clipboard = "before"

        # Double-click the CJK word after the colon, "文件": at 24 px two ideographs,
        # a colon and a space (about 63 px) come before it.
        app.click(x0 + 75, mid)
        app.click(x0 + 75, mid)
        app.press("ctrl+c")
        assert app.clipboard == "文件"

        # A drag from the first character to past the end selects all of it.
        app.move(x0 + 1, mid)
        app.step(0.5)
        app.mouse_down()
        app.move(x0 + 100, mid)
        app.step()
        app.move(470, mid)
        app.step()
        app.mouse_up()
        app.press("ctrl+c")
        assert app.clipboard == SELECTABLE

        # The combining mark comes along with its letter ("café" starts about 118 px in).
        app.step(0.5)
        app.click(x0 + 140, mid)
        app.click(x0 + 140, mid)
        app.press("ctrl+c")
        assert app.clipboard == "cafe\u0301"

        # Ctrl+A selects everything; clicking the input box moves the keyboard there.
        app.press("ctrl+a")
        app.press("ctrl+c")
        assert app.clipboard == SELECTABLE
        app.clipboard = "other"
        app.click(100, 138)
        app.press("ctrl+c")
        assert app.clipboard == "other"


def test_an_input_in_a_named_font_places_the_caret_by_that_fonts_advances():
    typed = []

    def compose(ctx, frame):
        def content():
            ctx.label("probe", text="iiiiii", font="monospace", font_size=20, align="left")
        ctx.row(content, position=(10, 10), size=(300, 36))
        ctx.input("box", text="iiiiWWWW", font="monospace", font_size=20, position=(10, 80), size=(400, 36),
                  on_change=typed.append)

    def caret_after_click(x):
        app.click(x, box.y + box.height / 2)
        app.step(0.5)  # no double click
        app.type("|")
        return typed[-1].index("|")

    with testing.App(AppConfig(width=480, height=160), compose) as app:
        app.settle()
        step = app.frame_of("probe").width / 6
        box = app.frame_of("box")
        # Four advances further is four characters further, over narrow and wide letters alike.
        for start in (24, 33, 41):
            first = caret_after_click(box.x + start)
            assert caret_after_click(box.x + start + 4 * step) == first + 4, (start, typed[-2:])
