"""Clicks on any node and the keyboard, driven through the testing kit: the
end-to-end clicks app (tests/e2e/apps/clicks.py) in this process, plus small
applications of their own for tab order, shortcuts, closing and scroll jumps."""

import contextlib

import pytest

from kit_apps import DARK_PALETTE_BACKGROUND, close_to, driven, rgb8

import clicks as geometry  # noqa: E402  (tests/e2e/apps, put on the path by kit_apps)

from _reziz import AppConfig, testing

DARK_BACKGROUND = rgb8(*DARK_PALETTE_BACKGROUND)
DARK_PRIMARY = rgb8(0.30, 0.60, 1.00)


@pytest.fixture
def clicks(monkeypatch):
    with driven(geometry, geometry.Clicks(), monkeypatch) as app:
        yield app


@contextlib.contextmanager
def kit(compose, width=400, height=300, **config):
    """An application of a test's own."""
    with testing.App(AppConfig(width=width, height=height, **config), compose) as app:
        yield app


def inside(rect, dx, dy):
    return rect[0] + dx, rect[1] + dy


def press_keys(app, *keys):
    for key in keys:
        app.press(key)


# ---- pointer ----

@pytest.mark.parametrize("name, rect, dx, dy", [
    ("image", geometry.IMAGE, 10, 20),
    ("panel", geometry.PANEL, 30, 5),
    ("image", geometry.IMAGE, 63, 47),
])
def test_a_click_on_an_image_or_a_panel_reports_once_where_it_hit(clicks, name, rect, dx, dy):
    clicks.app.click(*inside(rect, dx, dy))
    assert clicks.seen(f"{name} click") == [f"{name} click {dx} {dy}"]


def test_a_click_on_a_label_reports_the_position_in_its_text(clicks):
    x, y = geometry.LABEL
    clicks.app.click(x + 10, y - 8)
    clicks.app.click(x + 40, y - 4)
    reported = [tuple(map(float, line.split()[2:])) for line in clicks.seen("label click")]
    assert len(reported) == 2
    (x1, y1), (x2, y2) = reported
    assert (x2 - x1, y2 - y1) == pytest.approx((30, 4), abs=1e-3)
    assert 0 <= x1 and 0 <= y1
    clicks.app.click(x + 10, y + 30)  # below the text
    assert len(clicks.seen("label click")) == 2


def test_a_list_of_panels_selects_the_row_clicked_even_on_its_caption(clicks):
    x, y, w, h = geometry.row_frame(2)
    clicks.app.click(x + 16, y + 18)  # on the caption "Row 2", a label without handlers
    assert clicks.seen("row ") == ["row 2 16 18"]
    selected, plain = rgb8(*geometry.SELECTED_COLOR), rgb8(*geometry.ROW_COLOR)
    assert close_to(clicks.pixel(x + w - 5, y + h / 2), selected)
    other = geometry.row_frame(0)
    assert close_to(clicks.pixel(other[0] + other[2] - 5, other[1] + 5), plain)
    clicks.app.click(other[0] + 200, other[1] + 5)
    assert clicks.seen("row ")[-1] == "row 0 200 5"
    assert close_to(clicks.pixel(x + w - 5, y + h / 2), plain)


def test_hover_double_click_and_right_click(clicks):
    app = clicks.app
    app.move(*inside(geometry.PANEL, 5, 5))
    app.step()
    assert clicks.seen("panel hover") == ["panel hover True"]
    app.click(*inside(geometry.PANEL, 5, 5))
    app.click(*inside(geometry.PANEL, 6, 5))
    app.click(*inside(geometry.PANEL, 6, 5))  # a third press starts a new pair
    assert clicks.seen("panel click") == ["panel click 5 5", "panel click 6 5", "panel click 6 5"]
    assert clicks.seen("panel double") == ["panel double click 6 5"]
    app.step(1.0)
    app.click(*inside(geometry.PANEL, 6, 5))
    assert len(clicks.seen("panel double")) == 1, "too late for a double click"
    app.move(5, 5)
    app.step()
    assert clicks.seen("panel hover")[-1] == "panel hover False"
    app.click(*inside(geometry.IMAGE, 7, 8), button="right")
    assert clicks.seen("image right click") == ["image right click 7 8"]
    assert clicks.seen("image click") == []


def test_a_button_over_a_clickable_panel_takes_the_click_alone():
    seen = []

    def compose(ctx, frame):
        ctx.panel("under", position=(10, 10), size=(300, 100), on_click=lambda p: seen.append("panel"),
                  on_hover=lambda h: seen.append(f"hover {h}"))
        ctx.button("over", position=(20, 20), size=(100, 40), on_click=lambda: seen.append("button"))

    with kit(compose) as app:
        app.click(40, 40)
        assert seen == ["button"]
        app.move(200, 80)
        app.step()
        app.click(200, 80)
        assert seen == ["button", "hover True", "panel"]


# ---- focus ----

def test_tab_visits_focusable_nodes_in_declaration_order_and_shift_tab_goes_back(clicks):
    app = clicks.app
    expected = ["label click", "image click", "panel click", "row 0", "row 1"]
    for line in expected:
        press_keys(app, "tab", "enter")
        assert clicks.lines[-1].startswith(line), clicks.lines
    press_keys(app, "shift+tab", "shift+tab", "space")
    assert clicks.lines[-1] == f"panel click {geometry.PANEL[2] / 2:g} {geometry.PANEL[3] / 2:g}"


def test_tab_index_comes_first_and_a_negative_one_is_skipped():
    pressed = []

    def compose(ctx, frame):
        for name, index in (("a", 0), ("b", 2), ("c", 1), ("d", -1), ("e", 0)):
            ctx.button(name, text=name, tab_index=index, on_click=lambda name=name: pressed.append(name))

    with kit(compose) as app:
        for _ in range(5):
            press_keys(app, "tab", "space")
        assert pressed == ["c", "b", "a", "e", "c"]
        press_keys(app, "shift+tab", "enter")
        assert pressed[-1] == "e"


def test_space_and_enter_press_a_focused_button_and_toggle():
    seen = []
    state = {"c": False, "s": False}

    def changed(name, value):
        state[name] = value
        seen.append(f"{'checkbox' if name == 'c' else 'switch'} {value}")

    def compose(ctx, frame):
        ctx.button("b", position=(10, 10), on_click=lambda: seen.append("button"))
        ctx.checkbox("c", checked=state["c"], position=(10, 80), on_change=lambda v: changed("c", v))
        ctx.switcher("s", checked=state["s"], position=(10, 120), on_change=lambda v: changed("s", v))

    with kit(compose) as app:
        press_keys(app, "space")
        assert seen == [], "nothing has the focus"
        press_keys(app, "tab", "space", "enter", "tab", "space", "enter", "tab", "enter")
        assert seen == ["button", "button", "checkbox True", "checkbox False", "switch True"]
        press_keys(app, "ctrl+space")
        assert seen[-1] == "switch True", "Control with Space is not a press"


@pytest.mark.parametrize("keys, expected", [
    (["right"], "slider 0.51"),
    (["left"], "slider 0.49"),
    (["up", "up"], "slider 0.52"),
    (["pageup"], "slider 0.60"),
    (["pagedown"], "slider 0.40"),
    (["end"], "slider 1.00"),
    (["home"], "slider 0.00"),
])
def test_arrows_pages_home_and_end_move_a_focused_slider(clicks, keys, expected):
    app = clicks.app
    press_keys(app, *["tab"] * 10)  # label, image, panel, 4 rows, input, button, slider
    press_keys(app, *keys)
    assert clicks.seen("slider")[-1] == expected


def test_arrows_move_a_focused_segmented_control_and_stop_at_its_ends(clicks):
    app = clicks.app
    x, y, w, h = geometry.SEGMENTED
    app.click(x + 10, y + h / 2)  # the pointer gives the focus too
    press_keys(app, "right", "right", "right", "left", "end", "home")
    assert clicks.seen("segment") == ["segment 0", "segment 1", "segment 2", "segment 1", "segment 2",
                                      "segment 0"]
    assert "key right - -" in clicks.lines, "a key that moves nothing goes to the application"


def test_the_focus_ring_shows_for_keyboard_focus_only(clicks):
    app = clicks.app
    x, y, w, h = geometry.BUTTON
    ring = (x - 3, y + h / 2)
    assert close_to(clicks.pixel(*ring), DARK_BACKGROUND)
    press_keys(app, *["tab"] * 9)
    assert close_to(clicks.pixel(*ring), DARK_PRIMARY, tolerance=40)
    assert close_to(clicks.pixel(x - 8, y + h / 2), DARK_BACKGROUND), "a thin ring, not a halo"
    app.click(x + 10, y + 10)
    assert clicks.seen("button") == ["button"]
    assert close_to(clicks.pixel(*ring), DARK_BACKGROUND)
    press_keys(app, "space")
    assert clicks.seen("button") == ["button", "button"], "the click left the focus on the button"


def test_focus_from_code_and_from_a_declaration():
    state = {"dialog": False, "text": "", "jump": False}

    def compose(ctx, frame):
        ctx.button("open", position=(10, 10), on_click=lambda: state.update(dialog=True))
        if state["dialog"]:
            ctx.input("name", text=state["text"], focus=True, position=(10, 80),
                      on_change=lambda t: state.update(text=t))
        ctx.button("other", position=(10, 200), on_click=lambda: state.update(text="other"))
        ctx.button("go", position=(200, 200), on_click=lambda: state.update(jump=True))
        if state["jump"]:
            ctx.focus("other")
            state["jump"] = False

    with kit(compose) as app:
        app.click_on("open")
        app.type("hi")
        assert state["text"] == "hi"
        app.press("tab")  # away from the input although it still declares focus=True
        app.type("x")
        assert state["text"] == "hi"
        app.click_on("go")
        app.press("space")
        assert state["text"] == "other"


# ---- shortcuts and keys ----

def test_a_shortcut_fires_once_per_press_and_not_for_other_modifiers(clicks):
    press_keys(clicks.app, "ctrl+s", "ctrl+s", "ctrl+shift+s", "s")
    assert clicks.seen("shortcut") == ["shortcut ctrl+s", "shortcut ctrl+s"]
    assert clicks.seen("key s") == ["key s ctrl+shift -", "key s - s"]


def test_a_focused_input_keeps_its_editing_keys_from_shortcuts(clicks):
    app = clicks.app
    app.click(*inside(geometry.INPUT, 10, 20))
    app.type("abc")
    press_keys(app, "ctrl+a")
    app.type("z")
    assert clicks.seen("input")[-1] == "input z", "Ctrl+A selected the text"
    assert clicks.seen("shortcut") == []
    assert not clicks.seen("key"), "typing is the input's"
    press_keys(app, "ctrl+s", "f5")
    assert clicks.seen("shortcut") == ["shortcut ctrl+s"]
    assert clicks.seen("key") == ["key f5 - -"]


def test_a_shortcut_no_longer_declared_does_not_fire():
    state = {"declared": True, "fired": 0}

    def compose(ctx, frame):
        if state["declared"]:
            ctx.shortcut("F5", lambda: state.update(fired=state["fired"] + 1))

    with kit(compose) as app:
        app.press("f5")
        state["declared"] = False
        app.step()
        app.press("f5")
        assert state["fired"] == 1


@pytest.mark.parametrize("keys, message", [
    ("ctrl+nothing", "unknown key 'nothing'"),
    ("hyper+s", "unknown modifier 'hyper'"),
    ("ctrl+", "no key"),
])
def test_a_shortcut_with_an_unknown_key_raises(keys, message):
    raised = []

    def compose(ctx, frame):
        try:
            ctx.shortcut(keys, lambda: None)
        except ValueError as exc:
            raised.append(str(exc))

    with kit(compose):
        assert raised and message in raised[0]


def test_the_key_handler_can_handle_escape_so_the_window_stays():
    def handler(key, modifiers, text):
        return key == "escape"

    with kit(lambda ctx, frame: ctx.on_key(handler)) as app:
        app.press("escape")
        assert not app.close_requested


# ---- closing ----

def test_escape_in_a_focused_input_ends_the_editing_and_a_second_one_closes(clicks, monkeypatch):
    app = clicks.app
    app.click(*inside(geometry.INPUT, 10, 20))
    app.press("escape")
    assert not app.close_requested
    app.press("q")
    assert clicks.seen("input") == [], "the input lost the focus"
    assert clicks.seen("key q") == ["key q - q"]
    app.press("escape")
    assert app.close_requested


def test_on_close_can_keep_the_window_for_escape_and_the_close_button(monkeypatch):
    lines = []
    monkeypatch.setattr(geometry, "emit", lambda *parts: lines.append(" ".join(map(str, parts))))
    state = geometry.Clicks()
    config = dict(on_close=state.on_close)
    with kit(state.compose, width=800, height=600, **config) as app:
        app.click(*inside(geometry.KEEP_OPEN, 5, 5))
        app.press("escape")
        assert not app.close_requested
        assert not app.request_close()
        assert lines[-2:] == ["close asked True", "close asked True"]
        app.click(*inside(geometry.KEEP_OPEN, 5, 5))
        assert app.request_close()


def test_escape_closes_only_when_configured_and_stop_is_never_asked():
    asked = []
    with kit(lambda ctx, frame: None, escape_closes=False, on_close=lambda: asked.append(1)) as app:
        app.press("escape")
        assert not app.close_requested and asked == []
        assert app.request_close() and asked == [1]


def test_an_on_close_that_raises_keeps_the_window():
    def broken():
        raise RuntimeError("cannot decide")

    # the kit raises what app code raised, where the test asked for it
    with kit(lambda ctx, frame: None, on_close=broken) as app:
        with pytest.raises(RuntimeError, match="cannot decide"):
            app.request_close()
        assert not app.close_requested and app.exit_code is None
        app.step()


def test_app_config_keeps_the_close_settings():
    config = AppConfig(escape_closes=False)
    assert config.escape_closes is False and config.on_close is None
    config.on_close = print
    assert config.on_close is print
    with pytest.raises(TypeError):
        AppConfig(on_close=3)


# ---- scroll jumps ----

def test_a_declared_offset_without_animation_is_shown_in_the_next_frame():
    ROW = 20
    state = {"offset": None, "animate": False}
    reported = []

    def compose(ctx, frame):
        def content():
            for i in ctx.visible_range(ROW, 1000):
                ctx.panel(f"r{i}", size=(200, ROW))
        extra = {} if state["offset"] is None else dict(offset=(0, state["offset"]), animate=state["animate"])
        ctx.scroll("area", content, position=(0, 0), size=(300, 200), on_scroll=lambda xy: reported.append(xy),
                   **extra)

    with kit(compose) as app:
        # A frame comes with input: a press outside the area declares the new offset.
        state["offset"] = 5000.0
        app.click(350, 250)
        assert app.frame_of("r250").y == 0
        assert reported == [(0.0, 5000.0)]
        state.update(offset=100.0, animate=True)
        app.click(350, 250)
        with pytest.raises(KeyError):  # a declared offset glides by default: row 5 is still far off
            app.frame_of("r5")
        app.settle()
        assert app.frame_of("r5").y == 0


def test_a_focused_scroll_area_scrolls_with_its_keys():
    ROW = 20

    def compose(ctx, frame):
        def content():
            for i in ctx.visible_range(ROW, 100):
                ctx.panel(f"r{i}", size=(200, ROW))
        ctx.scroll("area", content, position=(0, 0), size=(300, 200))

    with kit(compose) as app:
        press_keys(app, "tab", "end")
        app.settle()
        assert app.frame_of("r99").y == 200 - ROW
        press_keys(app, "home")
        app.settle()
        assert app.frame_of("r0").y == 0
        press_keys(app, "down")
        app.settle()
        assert app.frame_of("r5").y < 5 * ROW
        press_keys(app, "home", "pagedown")
        app.settle()
        assert 0 <= app.frame_of("r9").y < 2 * ROW, "a page down keeps the last row of the view in sight"


def test_tab_to_a_node_out_of_a_scroll_areas_view_scrolls_it_into_view():
    def compose(ctx, frame):
        def content():
            for i in range(30):
                ctx.button(f"b{i}", text=f"{i}", size=(120, 30))
        ctx.scroll("area", content, position=(0, 0), size=(300, 200), gap=10)

    with kit(compose) as app:
        press_keys(app, *["tab"] * 21)  # the area itself, then b0 .. b19
        app.settle()
        frame = app.frame_of("b19")
        assert 0 <= frame.y and frame.y + frame.height <= 200
        press_keys(app, "shift+tab")
        app.settle()
        assert 0 <= app.frame_of("b18").y
