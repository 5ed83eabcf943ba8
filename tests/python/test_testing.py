"""The testing kit (_reziz.testing), in this process: an application driven step by
step offscreen, with synthetic input, screenshots and snapshot comparison."""

from __future__ import annotations

import os
import sys
from pathlib import Path

import pytest

from _reziz import AppConfig, run_app, testing, use_dark_theme

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
FRAME = 1 / 60


class Form:
    """A button that counts clicks, a controlled text box and a slider."""

    def __init__(self):
        self.clicks = 0
        self.text = ""
        self.changes = []
        self.entered = 0

    def changed(self, text):
        self.text = text
        self.changes.append(text)

    def compose(self, ctx, frame):
        ctx.button("ok", text="OK", position=(20, 20), size=(120, 40), on_click=self.click)
        ctx.input("name", text=self.text, placeholder="name", position=(20, 80), size=(260, 36),
                  on_change=self.changed, on_enter=self.enter)

    def click(self):
        self.clicks += 1

    def enter(self):
        self.entered += 1


CONFIG = AppConfig(title="kit", width=300, height=140)
DARK_PALETTE_BACKGROUND = (0.10, 0.10, 0.12)


@pytest.fixture(autouse=True)
def dark_theme():
    """The theme is process-wide and other tests switch it: each test here starts
    from the dark palette with its own background, as a new process does."""
    use_dark_theme(DARK_PALETTE_BACKGROUND)
    yield
    use_dark_theme(DARK_PALETTE_BACKGROUND)


@pytest.fixture
def form():
    state = Form()
    with testing.App(CONFIG, state.compose) as app:
        yield app, state


def test_click_on_an_id_fires_on_click_and_a_click_elsewhere_does_not(form):
    app, state = form
    frame = app.frame_of("ok")
    assert (frame.x, frame.y, frame.width, frame.height) == (20, 20, 120, 40)
    app.click_on("ok")
    assert state.clicks == 1
    app.click(frame.x + frame.width + 10, frame.y + 5)
    app.click_on("ok", button="right")
    assert state.clicks == 1


def test_typing_fills_an_input_and_shortcuts_edit_it(form):
    app, state = form
    app.click_on("name")
    app.type("héllo 你好")
    assert state.text == "héllo 你好"
    # One character per step, each declared back by the app before the next.
    assert state.changes[:3] == ["h", "hé", "hél"]
    app.press("ctrl+a")
    app.press("backspace")
    assert state.text == ""
    app.type("x")
    app.press("enter")
    assert (state.text, state.entered) == ("x", 1)


def test_copy_and_paste_use_the_apps_own_clipboard(form):
    app, state = form
    app.clipboard = "pasted"
    app.click_on("name")
    app.press("ctrl+v")
    assert state.text == "pasted"
    app.press("ctrl+a")
    app.press("ctrl+x")
    assert (state.text, app.clipboard) == ("", "pasted")


def _hover_steps(seconds):
    state = Form()
    with testing.App(CONFIG, state.compose) as app:
        app.settle(seconds)  # the text box's first frames
        assert app.settle(seconds) == 0
        before = app.screenshot()
        centre = app.frame_of("ok")
        app.move(centre.x + 60, centre.y + 20)
        steps = app.settle(seconds)
        after = app.screenshot()
        assert app.step(seconds) is False  # settled: nothing is drawn any more
    return steps, before, after


@pytest.mark.parametrize("seconds, steps", [(1 / 60, 74), (1 / 30, 36)])
def test_a_hover_animation_settles_in_a_known_number_of_steps(seconds, steps):
    # The hover eases in over virtual time, then the frames run on for the
    # continuous-refresh tail: twice the frame time, about half the steps.
    counted, before, after = _hover_steps(seconds)
    assert counted == steps
    assert before != after  # the hover highlight is in the picture


def test_two_runs_give_identical_screenshots():
    pictures = []
    for _ in range(2):
        state = Form()
        with testing.App(CONFIG, state.compose) as app:
            app.click_on("ok")
            app.click_on("name")
            app.type("same")
            app.step(0.3)  # the caret blinks on the virtual clock
            pictures.append(app.screenshot())
    assert pictures[0] == pictures[1]
    assert pictures[0].width == 300 and pictures[0].height == 140


def test_a_screenshot_has_the_buffer_protocol(form):
    app, _ = form
    image = app.screenshot()
    view = memoryview(image)
    assert (view.shape, view.format, view.readonly) == ((140, 300, 4), "B", True)
    r, g, b, a = image.pixel(299, 139)
    assert view[139, 299, 0] == r and view[139, 299, 3] == a == 255
    np = pytest.importorskip("numpy")
    array = np.asarray(image)
    assert array.shape == (140, 300, 4) and array.dtype == np.uint8
    with pytest.raises(IndexError):
        image.pixel(300, 0)


def test_a_screenshot_is_upright(form):
    app, _ = form
    image = app.screenshot()
    box = app.frame_of("name")  # near the bottom, right of the button: its mirror image is empty
    x, y = int(box.x + box.width - 20), int(box.y + box.height / 2)
    background = image.pixel(2, 2)
    assert image.pixel(x, y) != background
    assert image.pixel(x, image.height - 1 - y) == background


def test_save_png_round_trips(form, tmp_path):
    app, _ = form
    image = app.screenshot()
    image.save_png(str(tmp_path / "shot.png"))
    assert testing.Image.open(str(tmp_path / "shot.png")) == image
    with pytest.raises(ValueError, match="cannot read PNG"):
        testing.Image.open(str(tmp_path / "missing.png"))
    with pytest.raises(RuntimeError, match="cannot write PNG"):
        image.save_png(str(tmp_path / "no-such-folder" / "shot.png"))


def test_snapshots_first_use_match_mismatch_and_update(form, tmp_path, monkeypatch):
    app, _ = form
    stored = tmp_path / "form.png"
    new, diff = tmp_path / "form.new.png", tmp_path / "form.diff.png"
    monkeypatch.delenv("KAVRYN_UPDATE_SNAPSHOTS", raising=False)
    plain = app.screenshot()

    with pytest.raises(AssertionError, match="no stored snapshot"):
        testing.assert_snapshot(plain, str(stored))
    assert new.exists() and not stored.exists()

    monkeypatch.setenv("KAVRYN_UPDATE_SNAPSHOTS", "1")
    testing.assert_snapshot(plain, str(stored))
    monkeypatch.delenv("KAVRYN_UPDATE_SNAPSHOTS")
    testing.assert_snapshot(plain, str(stored))  # the same picture passes...
    assert not new.exists()  # ...and clears what the failure left

    app.click_on("name")
    app.type("changed")
    typed = app.screenshot()
    with pytest.raises(AssertionError, match=r"pixels differ .* tolerance 0"):
        testing.assert_snapshot(typed, str(stored))
    assert testing.Image.open(str(new)) == typed
    marked = testing.Image.open(str(diff))
    box = app.frame_of("name")
    red = (255, 0, 0, 255)
    changed_pixels = [marked.pixel(x, int(box.y + box.height / 2)) for x in range(int(box.x), int(box.x + 120))]
    assert red in changed_pixels  # the typed text is marked
    assert marked.pixel(2, 2) != red  # the untouched corner is not
    testing.assert_snapshot(typed, str(stored), tolerance=255)

    app.resize(200, 100)
    with pytest.raises(AssertionError, match="is 300x140, the picture 200x100"):
        testing.assert_snapshot(app.screenshot(), str(stored))
    with pytest.raises(ValueError):
        testing.assert_snapshot(plain, str(stored), tolerance=256)


def test_resize_and_scroll_reach_the_application(form):
    app, _ = form
    app.resize(420, 200)
    assert (app.screenshot().width, app.screenshot().height) == (420, 200)
    app.scroll(-2)
    with pytest.raises(ValueError):
        app.resize(0, 10)


def test_escape_asks_to_close(form):
    app, _ = form
    assert not app.close_requested
    app.press("escape")
    assert app.close_requested


@pytest.mark.parametrize("call, error", [
    (lambda app: app.step(0), ValueError),
    (lambda app: app.step(float("nan")), ValueError),
    (lambda app: app.press("ctrl+nosuchkey"), ValueError),
    (lambda app: app.press("hyper+a"), ValueError),
    (lambda app: app.press(""), ValueError),
    (lambda app: app.click(10, 10, button="middle"), ValueError),
    (lambda app: app.frame_of("missing"), KeyError),
    (lambda app: app.click_on("missing"), KeyError),
    (lambda app: app.settle(max_steps=-1), ValueError),
])
def test_bad_input_raises_clearly(form, call, error):
    app, _ = form
    with pytest.raises(error):
        call(app)
    app.step()  # and the application goes on


def test_a_raising_compose_fails_the_call_that_ran_it():
    fail = {"now": False}

    def compose(ctx, frame):
        ctx.button("ok", text="OK", position=(20, 20), size=(120, 40))
        if fail["now"]:
            fail["now"] = False
            raise ValueError("compose failed on purpose")

    with testing.App(CONFIG, compose) as app:
        fail["now"] = True
        with pytest.raises(ValueError, match="on purpose"):
            app.move(30, 30)
            app.step()
        app.click_on("ok")  # the application goes on
        fail["now"] = True
        with pytest.raises(ValueError, match="on purpose"):
            app.click_on("ok")

    fail["now"] = True
    with pytest.raises(ValueError, match="on purpose"):
        with testing.App(CONFIG, compose):
            pass
    with testing.App(CONFIG, compose) as app:  # the failed start left nothing open
        app.step()


def test_settle_gives_up_on_an_endless_animation():
    passes = [0]

    def compose(ctx, frame):
        passes[0] += 1
        # The target flips every pass, so the bar never reaches it.
        ctx.progress("bar", value=passes[0] % 2, position=(10, 10), size=(200, 10))

    with testing.App(CONFIG, compose) as app:
        with pytest.raises(RuntimeError, match="still wants frames after 30 steps"):
            app.settle(max_steps=30)


def test_a_blinking_caret_does_not_keep_settle_stepping():
    def compose(ctx, frame):
        ctx.input("box", position=(10, 10), size=(200, 36))

    with testing.App(CONFIG, compose) as app:
        app.click_on("box")
        # The caret asks for a pass every half second, not for every frame.
        assert app.settle(max_steps=30) < 30


def test_one_application_at_a_time_and_none_after_close():
    state = Form()
    app = testing.App(CONFIG, state.compose)
    with pytest.raises(RuntimeError, match="not open"):
        app.step()
    with app:
        with pytest.raises(RuntimeError):
            run_app(CONFIG, state.compose)
        with pytest.raises(RuntimeError):
            testing.App(CONFIG, state.compose).__enter__()
    with pytest.raises(RuntimeError, match="not open"):
        app.screenshot()
    with app:  # reopened
        app.click_on("ok")
    assert state.clicks == 1


def test_the_examples_screenshot_offscreen(tmp_path, monkeypatch):
    monkeypatch.syspath_prepend(str(EXAMPLES))
    monkeypatch.chdir(EXAMPLES)
    import counter
    from screenshot import run_example

    path = tmp_path / "counter.png"
    assert run_example(AppConfig(title="Counter", width=380, height=250), counter.compose, str(path)) == 0
    image = testing.Image.open(str(path))
    assert (image.width, image.height) == (380, 250)
    assert len({image.pixel(x, y) for x in range(0, 380, 7) for y in range(0, 250, 7)}) > 5
    sys.modules.pop("counter", None)


BACKEND_SCRIPT = """
import os
import sys
sys.path.insert(0, {tests!r})
from test_testing import CONFIG, Form
from _reziz import testing
state = Form()
with testing.App(CONFIG, state.compose) as app:
    app.click_on("ok")
    app.settle()
    app.screenshot().save_png({path!r})
    print(app.backend)
"""


def test_the_hidden_window_backend_draws_the_same_picture(display, tmp_path):
    import os
    import subprocess

    path = tmp_path / "window.png"
    env = dict(os.environ, DISPLAY=display, KAVRYN_TESTING_BACKEND="window")
    script = BACKEND_SCRIPT.format(tests=str(Path(__file__).parent), path=str(path))
    result = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["window"]

    state = Form()
    with testing.App(CONFIG, state.compose) as app:
        app.click_on("ok")
        app.settle()
        testing.assert_snapshot(app.screenshot(), str(path), tolerance=2)


# ---- the kit runs the window's loop: timers, posts, stop, exceptions ------------
class Clocked:
    """A label showing what the app's timers and posts did (the log)."""

    def __init__(self):
        self.log = []

    def compose(self, ctx, frame):
        ctx.label("log", text=" ".join(self.log) or "-", position=(10, 10), size=(280, 30))


def test_call_later_fires_on_virtual_time_in_deadline_order_and_cancel_holds():
    import _reziz as kav

    app_state = Clocked()
    with testing.App(CONFIG, app_state.compose) as app:
        kav.call_later(0.5, lambda: app_state.log.append("late"))
        kav.call_later(0.1, lambda: app_state.log.append("early"))
        cancelled = kav.call_later(0.2, lambda: app_state.log.append("cancelled"))
        # A timer cancelling another due at the same moment, inside one batch.
        victim = []
        kav.call_later(0.3, lambda: victim[0].cancel())
        victim.append(kav.call_later(0.3, lambda: app_state.log.append("victim")))
        cancelled.cancel()
        app.step(0.05)
        assert app_state.log == []
        app.step(0.06)
        assert app_state.log == ["early"]
        for _ in range(4):
            app.step(0.1)
        assert app_state.log == ["early", "late"]


def test_a_workers_call_soon_threadsafe_runs_at_the_next_step():
    import threading

    import _reziz as kav

    app_state = Clocked()
    with testing.App(CONFIG, app_state.compose) as app:
        worker = threading.Thread(target=lambda: kav.call_soon_threadsafe(
            lambda: app_state.log.append(threading.current_thread().name)))
        worker.start()
        worker.join()
        assert app_state.log == []
        app.step()
        assert app_state.log == ["MainThread"]  # ran on the thread that steps


def test_stop_app_ends_the_app_with_its_code_and_later_steps_do_nothing():
    import _reziz as kav

    passes = []

    def compose(ctx, frame):
        passes.append(1)
        ctx.button("quit", text="Quit", position=(10, 10), size=(100, 40), on_click=lambda: kav.stop_app(3))

    with testing.App(CONFIG, compose) as app:
        assert app.exit_code is None
        app.click_on("quit")
        assert app.exit_code == 3
        composed = len(passes)
        app.move(50, 50)
        assert app.step() is False
        assert app.settle() == 0
        assert len(passes) == composed
        with pytest.raises(RuntimeError, match="应用正在停止"):
            kav.call_soon_threadsafe(lambda: None)


def _raising(kind):
    """A compose function whose app raises LookupError from one kind of callback."""
    import _reziz as kav

    def fail():
        raise LookupError(kind)

    def compose(ctx, frame):
        ctx.button("b", text="b", position=(10, 10), size=(100, 40),
                   on_click=fail if kind == "widget callback" else (lambda: None))

    return compose, {"timer": lambda: kav.call_later(0.1, fail),
                     "posted callback": lambda: kav.call_soon_threadsafe(fail)}.get(kind)


@pytest.mark.parametrize("kind, trigger", [
    ("widget callback", lambda app: app.click_on("b")),
    ("timer", lambda app: app.settle(0.05)),
    ("posted callback", lambda app: app.step()),
])
def test_an_exception_in_any_callback_fails_the_call_that_ran_it(kind, trigger):
    compose, arm = _raising(kind)
    with testing.App(CONFIG, compose) as app:
        if arm:
            arm()
        with pytest.raises(LookupError, match=kind):
            trigger(app)
        app.step()  # the application goes on
        assert app.exit_code is None


LEFT_OPEN_SCRIPT = """
import _reziz as kav
from _reziz import testing
app = testing.App(kav.AppConfig(width=100, height=80), lambda ctx, frame: None).__enter__()
kept = [object() for _ in range(10)]
kav.call_later(10, lambda: kept)
kav.call_soon_threadsafe(lambda: kept)
print("leaving with the app open")
"""


def test_an_app_left_open_with_pending_callbacks_exits_cleanly():
    # The pending callables are released while the interpreter still lives.
    import os
    import subprocess

    import _reziz

    env = dict(os.environ, PYTHONPATH=str(Path(_reziz.__file__).resolve().parent))
    result = subprocess.run([sys.executable, "-c", LEFT_OPEN_SCRIPT], env=env, capture_output=True, text=True,
                            timeout=120)
    assert (result.returncode, result.stdout.strip()) == (0, "leaving with the app open"), result.stderr


# ---- edges: what click_on refuses, damaged snapshots, sizes ----

class Covered:
    """A button scrolled out of its area, one under a clickable panel, a hidden and a disabled one."""

    def __init__(self):
        self.clicked = []

    def compose(self, ctx, frame):
        def content():
            ctx.button("inside", text="in", size=(100, 40), on_click=lambda: self.clicked.append("inside"))
            ctx.panel("filler", size=(100, 300))
            ctx.button("scrolled", text="out", size=(100, 40), on_click=lambda: self.clicked.append("scrolled"))
        ctx.scroll("area", content, position=(0, 0), size=(130, 100))
        ctx.button("below", text="below", position=(0, 100), size=(130, 40),
                   on_click=lambda: self.clicked.append("below"))
        ctx.button("under", text="under", position=(150, 20), size=(100, 40),
                   on_click=lambda: self.clicked.append("under"))
        # a panel takes the pointer only with a click handler; a plain one lets clicks through
        ctx.panel("cover", position=(140, 10), size=(120, 60), background=(0.3, 0.3, 0.3),
                  on_click=lambda at: self.clicked.append("cover"))
        ctx.button("hidden", text="h", position=(150, 80), size=(60, 30), visible=False,
                   on_click=lambda: self.clicked.append("hidden"))
        ctx.button("off", text="off", position=(220, 80), size=(60, 30), enabled=False)
        ctx.button("beyond", text="b", position=(290, 100), size=(60, 30),
                   on_click=lambda: self.clicked.append("beyond"))


@pytest.mark.parametrize("id, reason", [
    ("scrolled", "clipped out of view by the scroll area"),
    ("under", "covered by 'cover'"),
    ("hidden", "not visible"),
    ("off", "does not take the pointer"),
])
def test_click_on_a_node_that_cannot_be_clicked_raises_why_and_clicks_nothing(id, reason):
    state = Covered()
    with testing.App(CONFIG, state.compose) as app:
        with pytest.raises(RuntimeError, match=reason):
            app.click_on(id)
        assert state.clicked == []
        app.click_on("inside")
        app.click_on("beyond")  # half outside the window: the part inside is clicked
        assert state.clicked == ["inside", "beyond"]


def _damaged_snapshots(tmp_path, picture):
    corrupt = tmp_path / "corrupt.png"
    corrupt.write_bytes(b"not a png at all")
    truncated = tmp_path / "truncated.png"
    picture.save_png(str(truncated))
    truncated.write_bytes(truncated.read_bytes()[:60])
    folder = tmp_path / "folder.png"
    folder.mkdir()
    fifo = tmp_path / "fifo.png"
    os.mkfifo(fifo)
    return {"corrupt": (corrupt, "cannot be read as a PNG"), "truncated": (truncated, "cannot be read as a PNG"),
            "directory": (folder, "is a directory"), "fifo": (fifo, "is a FIFO")}


@pytest.mark.parametrize("kind", ["corrupt", "truncated", "directory", "fifo"])
def test_a_stored_snapshot_that_cannot_be_read_fails_on_its_own_and_is_kept(form, tmp_path, monkeypatch, kind):
    app, _ = form
    path, message = _damaged_snapshots(tmp_path, app.screenshot())[kind]
    before = path.read_bytes() if path.is_file() else None
    monkeypatch.delenv("KAVRYN_UPDATE_SNAPSHOTS", raising=False)
    with pytest.raises(AssertionError, match=message) as failure:
        testing.assert_snapshot(app.screenshot(), str(path))
    assert "no stored snapshot" not in str(failure.value)
    if before is not None:
        assert path.read_bytes() == before
        monkeypatch.setenv("KAVRYN_UPDATE_SNAPSHOTS", "1")  # replaced only on request
        testing.assert_snapshot(app.screenshot(), str(path))
        assert testing.Image.open(str(path)) == app.screenshot()
    else:
        monkeypatch.setenv("KAVRYN_UPDATE_SNAPSHOTS", "1")  # never written to, even then
        with pytest.raises(AssertionError, match=message):
            testing.assert_snapshot(app.screenshot(), str(path))
        assert not path.is_file()
        with pytest.raises(ValueError, match=message.split()[-1]):
            testing.Image.open(str(path))


@pytest.mark.parametrize("size, opened", [
    ((100_000, 30), (16384, 30)),
    ((40, 0), (40, 1)),
    ((-5, 20), (1, 20)),
])
def test_the_window_size_is_clamped_as_run_app_clamps_it(size, opened):
    with testing.App(AppConfig(title="size", width=size[0], height=size[1]), lambda ctx, frame: None) as app:
        shot = app.screenshot()
        assert (shot.width, shot.height) == opened
        app.resize(20, 100_000)
        shot = app.screenshot()
        assert (shot.width, shot.height) == (20, 16384)
