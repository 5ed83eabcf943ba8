"""AppConfig, run_app and its compose adapter, the theme functions and open_url."""

import ctypes
import os
import subprocess
import sys
import time

import pytest

import _reziz as kav

from scenario import subprocess_env


# ---- AppConfig ---------------------------------------------------------------
def test_default_repr():
    assert repr(kav.AppConfig()) == "AppConfig(title='KAV-RYN App', 960x640, fps=0)"


def test_defaults():
    c = kav.AppConfig()
    assert (c.title, c.width, c.height, c.page_id, c.fps, c.dark_title_bar) == \
        ("KAV-RYN App", 960, 640, "app", 0, True)


def test_every_parameter_positional_or_keyword():
    c = kav.AppConfig("T", 1, 2, "p", 30, False)
    assert (c.title, c.width, c.height, c.page_id, c.fps, c.dark_title_bar) == ("T", 1, 2, "p", 30, False)
    c = kav.AppConfig(dark_title_bar=False, fps=60, page_id="q", height=4, width=3, title="U")
    assert (c.title, c.width, c.height, c.page_id, c.fps, c.dark_title_bar) == ("U", 3, 4, "q", 60, False)


def test_values_are_not_validated():
    c = kav.AppConfig(width=-5, height=0, fps=-1, page_id="")
    assert (c.width, c.height, c.fps, c.page_id) == (-5, 0, -1, "")


def test_repr_shows_title_verbatim_size_and_fps_only():
    c = kav.AppConfig(title="它's", width=300, height=200, page_id="hidden", fps=60, dark_title_bar=False)
    assert repr(c) == "AppConfig(title='它's', 300x200, fps=60)"


def test_attributes_are_writable():
    c = kav.AppConfig()
    c.title, c.width, c.height, c.page_id, c.fps, c.dark_title_bar = "X", 10, 20, "pg", 5, False
    assert repr(c) == "AppConfig(title='X', 10x20, fps=5)"
    assert (c.page_id, c.dark_title_bar) == ("pg", False)


def test_bytes_titles_are_stored_as_utf8():
    c = kav.AppConfig(title="标题".encode("utf-8"), page_id=b"pg")
    assert c.title == "标题" and c.page_id == "pg"


def test_wrong_types_raise_type_error():
    with pytest.raises(TypeError):
        kav.AppConfig(width="wide")
    with pytest.raises(TypeError):
        kav.AppConfig(title=5)
    with pytest.raises(TypeError):
        kav.AppConfig(width=1.5)
    c = kav.AppConfig()
    with pytest.raises(TypeError):
        c.fps = "fast"
    assert c.fps == 0


@pytest.mark.parametrize("title, error", [
    (b"\x80", UnicodeDecodeError), (bytearray(b"ok\xff"), UnicodeDecodeError), ("\ud800", UnicodeEncodeError),
    (None, TypeError),
])
def test_titles_that_are_not_utf8_are_refused_when_set(title, error):
    with pytest.raises(error):
        kav.AppConfig(title=title)
    c = kav.AppConfig(title="kept")
    with pytest.raises(error):
        c.title = title
    assert repr(c) == "AppConfig(title='kept', 960x640, fps=0)"


# ---- module functions: signatures and docstrings ------------------------------
@pytest.mark.parametrize("name, doc", [
    ("run_app", "启动 KAV 应用, 阻塞直到窗口关闭. 返回退出码."),
    ("use_dark_theme", "切换到深色主题"),
    ("use_light_theme", "切换到浅色主题"),
    ("open_url", "在系统默认浏览器中打开 URL"),
])
def test_function_docstrings(name, doc):
    assert getattr(kav, name).__doc__.rstrip().endswith(doc)


def test_run_app_rejects_a_non_callable_compose():
    with pytest.raises(TypeError):
        kav.run_app(kav.AppConfig(), 42)
    with pytest.raises(TypeError):
        kav.run_app(kav.AppConfig(), None)


def test_run_app_needs_an_app_config():
    with pytest.raises(TypeError):
        kav.run_app({"title": "x"}, lambda ctx, frame: None)
    with pytest.raises(TypeError):
        kav.run_app(kav.AppConfig())


def test_ui_context_cannot_be_constructed():
    with pytest.raises(TypeError):
        kav.UIContext()


# ---- open_url ----------------------------------------------------------------
def test_open_url_empty_string_is_false():
    assert kav.open_url("") is False
    assert kav.open_url(b"") is False


def test_open_url_needs_a_string():
    with pytest.raises(TypeError):
        kav.open_url(None)
    with pytest.raises(TypeError):
        kav.open_url(42)


@pytest.fixture
def fake_launcher(tmp_path, monkeypatch):
    """An xdg-open first on PATH that appends its first argument to a log; returns the log's path."""
    log = tmp_path / "launched"
    launcher = tmp_path / "bin" / "xdg-open"
    launcher.parent.mkdir()
    launcher.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{log}'\n")
    launcher.chmod(0o700)
    monkeypatch.setenv("PATH", f"{launcher.parent}{os.pathsep}/usr/bin{os.pathsep}/bin")
    return log


def read_when_present(path, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and not path.exists():
        time.sleep(0.05)
    return path.read_text() if path.exists() else ""


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="the fake launcher is a shell script")
@pytest.mark.parametrize("url", ["-x", "-", "--help", b"--manual", "-https://example.com"])
def test_open_url_refuses_what_the_launcher_would_read_as_an_option(fake_launcher, url):
    assert kav.open_url(url) is False
    time.sleep(0.2)
    assert not fake_launcher.exists()


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="the fake launcher is a shell script")
def test_open_url_passes_a_url_with_inner_dashes(fake_launcher):
    assert kav.open_url("https://example.com/a-b?c=-d") is True
    assert read_when_present(fake_launcher) == "https://example.com/a-b?c=-d\n"


# ---- theme functions -----------------------------------------------------------
class NativeThemes:
    """The framework's DarkTheme, LightTheme and CurrentTheme, read through the module's exported symbols."""

    def __init__(self):
        lib = ctypes.CDLL(kav.__file__)
        try:
            self.dark = (ctypes.c_float * 28).in_dll(lib, "_ZN6KAVRYN9DarkThemeE")
            self.light = (ctypes.c_float * 28).in_dll(lib, "_ZN6KAVRYN10LightThemeE")
            self.current = ctypes.c_void_p.in_dll(lib, "_ZN6KAVRYN12CurrentThemeE")
        except ValueError:
            pytest.skip("the module does not export the theme records")

    def current_is(self, theme):
        return self.current.value == ctypes.addressof(theme)

    @staticmethod
    def background(theme):
        return tuple(theme[0:4])

    @staticmethod
    def primary(theme):
        return tuple(theme[4:8])


@pytest.fixture
def themes():
    native = NativeThemes()
    yield native
    kav.use_dark_theme()


def test_use_light_theme_with_a_3_tuple(themes):
    kav.use_light_theme((0.2, 0.4, 0.6))
    assert themes.current_is(themes.light)
    assert themes.background(themes.light) == pytest.approx((0.2, 0.4, 0.6, 1.0))


def test_use_light_theme_with_a_4_tuple_and_a_color(themes):
    kav.use_light_theme((0.1, 0.2, 0.3, 0.5))
    assert themes.background(themes.light) == pytest.approx((0.1, 0.2, 0.3, 0.5))
    kav.use_light_theme(kav.Color(0.7, 0.6, 0.5))
    assert themes.background(themes.light) == pytest.approx((0.7, 0.6, 0.5, 1.0))


@pytest.mark.parametrize("odd", [(1, 2), (1, 2, 3, 4, 5), [0.2, 0.4, 0.6], "black", 0])
def test_use_light_theme_with_anything_else_is_white(themes, odd):
    kav.use_light_theme((0.3, 0.3, 0.3))
    kav.use_light_theme(odd)
    assert themes.background(themes.light) == (1, 1, 1, 1)


def test_omitted_background_is_black_for_dark_and_white_for_light(themes):
    kav.use_light_theme((0.3, 0.3, 0.3))
    kav.use_dark_theme()
    assert themes.current_is(themes.dark)
    assert themes.background(themes.dark) == (0, 0, 0, 1)
    kav.use_light_theme(None)
    assert themes.current_is(themes.light)
    assert themes.background(themes.light) == (1, 1, 1, 1)


def test_only_the_background_changes(themes):
    primary = themes.primary(themes.dark)
    kav.use_dark_theme(background=(0.5, 0.25, 0.125))
    assert themes.background(themes.dark) == pytest.approx((0.5, 0.25, 0.125, 1.0))
    assert themes.primary(themes.dark) == primary


def test_non_numeric_tuple_elements_raise_before_any_change(themes):
    kav.use_dark_theme((0.1, 0.1, 0.1))
    with pytest.raises(RuntimeError):
        kav.use_light_theme((0.2, "x", 0.6))
    assert themes.current_is(themes.dark)
    assert themes.background(themes.dark) == pytest.approx((0.1, 0.1, 0.1, 1.0))


def test_theme_functions_return_none(themes):
    assert kav.use_dark_theme() is None
    assert kav.use_light_theme() is None


# ---- run_app without a display --------------------------------------------------
def test_run_app_without_a_display_raises_and_a_later_run_on_a_display_works(display):
    # The same process: no display first (nothing composed, a clear
    # RuntimeError instead of a silent -1), then the real one.
    source = (
        "import os, sys\n"
        "import _reziz as kav\n"
        "calls = []\n"
        "def compose(ctx, frame):\n"
        "    calls.append(1)\n"
        "    kav.stop_app(4)\n"
        "try:\n"
        "    kav.run_app(kav.AppConfig(), compose)\n"
        "except RuntimeError as exc:\n"
        "    print('raised', 'DISPLAY' in str(exc), 'calls', len(calls))\n"
        "os.environ['DISPLAY'] = sys.argv[1]\n"
        "print('code', kav.run_app(kav.AppConfig(), compose), 'calls', len(calls))\n"
    )
    module_dir = os.path.dirname(os.path.abspath(kav.__file__))
    done = subprocess.run([sys.executable, "-c", source, display],
                          env=subprocess_env(None, extra_path=[module_dir], with_display=False),
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.split("\n")[:2] == ["raised True calls 0", "code 4 calls 1"], done.stdout + done.stderr


# ---- run_app with a window ------------------------------------------------------
def test_compose_receives_the_context_and_the_window_frame(scenario):
    result = scenario("""
        import _reziz as kav
        from scenario import record, run

        def compose(ctx, frame, n):
            record("ctx type", type(ctx).__name__)
            record("frame", [type(frame).__name__, frame.x, frame.y, frame.width, frame.height])
            return 42  # discarded

        run(compose, width=480, height=360)
    """)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    assert result["ctx type"] == "UIContext"
    assert result["frame"] == ["RectFrame", 0, 0, 480, 360]


def test_a_raising_compose_is_reported_on_every_pass_and_the_app_keeps_running(scenario):
    result = scenario("""
        from scenario import run

        def compose(ctx, frame, n):
            ctx.label("before", text="declared before the error")
            raise ValueError(f"compose failed on pass {n}")

        run(compose, passes=4)
    """)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    assert result["passes"] >= 4
    assert result.stdout.count("PyKAV compose 回调异常:\n") == 4, result.describe()
    assert result.stderr.count("Traceback (most recent call last):") == 4, result.describe()
    for n in range(1, 5):
        assert f"ValueError: compose failed on pass {n}" in result.stderr
    assert "PyKAV" not in result.stderr


def test_the_report_line_comes_before_its_traceback(scenario):
    result = scenario("""
        from scenario import run

        def compose(ctx, frame, n):
            raise KeyError("k")

        run(compose, passes=2)
    """, merge_output=True)
    assert result.returncode == 0, result.describe()
    blocks = result.stdout.split("PyKAV compose 回调异常:\n")
    assert len(blocks) == 3, result.describe()
    for block in blocks[1:]:
        assert block.startswith("Traceback (most recent call last):")
        assert "KeyError: 'k'" in block


def test_system_exit_in_compose_ends_the_process_with_its_status(scenario):
    result = scenario("""
        from scenario import record, run

        def compose(ctx, frame, n):
            record("composed", True)
            raise SystemExit(7)

        run(compose)
        record("after run_app", True)
    """)
    assert result.returncode == 7, result.describe()
    assert result["composed"] is True
    assert "after run_app" not in result.results


def test_an_unchanged_theme_requests_no_repaint(scenario):
    # Every pass calls use_dark_theme() with the same background: after the
    # first call (which changed it) the loop must go idle until Escape.
    result = scenario("""
        import time
        import _reziz as kav
        from scenario import event, run

        def compose(ctx, frame, n):
            kav.use_dark_theme((0.2, 0.2, 0.2))
            kav.use_dark_theme((0.2, 0.2, 0.2))
            event("pass times", time.monotonic())

        run(compose, steps=[["sleep", 1.5]])
        event("closed at", time.monotonic())
    """)
    assert result.returncode == 0, result.describe()
    times = result["pass times"]
    # The first call changed the background and asked for 0.08 s of frames;
    # then nothing composes until the pass that sees the closing Escape.
    assert result["closed at"][0] - times[-2] >= 1.0, result.describe()


def test_a_changing_theme_keeps_composition_passes_coming(scenario):
    result = scenario("""
        import time
        import _reziz as kav
        from scenario import event, run

        def compose(ctx, frame, n):
            (kav.use_light_theme if n % 2 else kav.use_dark_theme)()
            event("pass times", time.monotonic())

        run(compose, steps=[["sleep", 1.0]])
        event("closed at", time.monotonic())
    """)
    assert result.returncode == 0, result.describe()
    # Each switch asks for more frames, so passes keep coming for the whole
    # second the driver waits (hundreds here; an idle window would give one).
    assert len(result["pass times"]) >= 10, result.describe()


def test_a_broken_stdout_does_not_hide_the_compose_exception(scenario):
    result = scenario("""
        import sys
        from scenario import record, run

        class Broken:
            def write(self, text):
                raise OSError("stdout is gone")

            def flush(self):
                pass

        def compose(ctx, frame, n):
            sys.stdout = Broken()
            raise LookupError("still reported")

        run(compose)
        sys.stdout = sys.__stdout__
        record("returned", True)
    """)
    assert result.returncode == 0, result.describe()
    assert result["returned"] is True
    assert "LookupError: still reported" in result.stderr


# ---- a UIContext outlives its run ----------------------------------------------
STALE_CONTEXT = "UIContext 已失效: 创建它的 run_app 已返回"

# Every UIContext method, called with valid arguments.
CONTEXT_CALLS = """
CONTEXT_CALLS = {
    "row": lambda ctx: ctx.row(lambda: None),
    "column": lambda ctx: ctx.column(lambda: None, gap=4),
    "panel": lambda ctx: ctx.panel("p", size=(10, 10)),
    "label": lambda ctx: ctx.label("l", text="x"),
    "button": lambda ctx: ctx.button("b", text="x", on_click=lambda: None),
    "input": lambda ctx: ctx.input("i", text="x"),
    "progress": lambda ctx: ctx.progress("g", value=0.5),
    "slider": lambda ctx: ctx.slider("s", value=0.5),
    "checkbox": lambda ctx: ctx.checkbox("c", checked=True),
    "switcher": lambda ctx: ctx.switcher("w", checked=True),
    "segmented": lambda ctx: ctx.segmented("m", items=["a", "b"], selected=0),
    "scroll": lambda ctx: ctx.scroll("sc", lambda: None, size=(10, 10)),
    "image": lambda ctx: ctx.image("im", "no/such/picture.png", size=(10, 10)),
}
"""
CONTEXT_METHODS = ["row", "column", "panel", "label", "button", "input", "progress", "slider", "checkbox",
                   "switcher", "segmented", "scroll", "image"]


def test_a_context_kept_after_run_app_returned_raises_runtime_error(scenario):
    result = scenario(CONTEXT_CALLS + """
from scenario import outcome, record, run

kept = []

def compose(ctx, frame, n):
    kept.append(ctx)
    if n == 1:
        record("live", {name: outcome(call, ctx) for name, call in CONTEXT_CALLS.items()})

run(compose, passes=3)
record("one object per run", all(ctx is kept[0] for ctx in kept))
record("after", {name: outcome(call, kept[0]) for name, call in CONTEXT_CALLS.items()})
# Checked before the arguments are read: an invalid value changes nothing.
record("after, bad margin", outcome(kept[0].panel, "p", margin=(1, 2, 3)))
record("after, twice", outcome(kept[0].label, "l"))
""")
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    assert result["one object per run"] is True
    assert sorted(result["live"]) == sorted(CONTEXT_METHODS)
    assert all(o == {"returned": "None"} for o in result["live"].values()), result.describe()
    stale = {"raised": "RuntimeError", "message": STALE_CONTEXT}
    assert result["after"] == {name: stale for name in CONTEXT_METHODS}
    assert result["after, bad margin"] == stale
    assert result["after, twice"] == stale


def test_a_context_from_a_first_run_is_refused_during_a_second_run(scenario):
    # The second run's context may well be built at the first one's address.
    result = scenario(CONTEXT_CALLS + """
from scenario import outcome, record, run

first = []

def first_compose(ctx, frame, n):
    first.append(ctx)

def second_compose(ctx, frame, n):
    if n == 1:
        record("same object", ctx is first[0])
        record("old", {name: outcome(call, first[0]) for name, call in CONTEXT_CALLS.items()})
        record("new", {name: outcome(call, ctx) for name, call in CONTEXT_CALLS.items()})

record("first exit", run(first_compose))
run(second_compose)
""")
    assert result.returncode == 0, result.describe()
    assert result["first exit"] == 0 and result["exit_code"] == 0
    assert result["same object"] is False
    stale = {"raised": "RuntimeError", "message": STALE_CONTEXT}
    assert result["old"] == {name: stale for name in CONTEXT_METHODS}
    assert result["new"] == {name: {"returned": "None"} for name in CONTEXT_METHODS}


def test_a_context_used_while_the_host_tears_down_raises(scenario):
    # The last on_click callable is released when the host destroys its
    # context at the end of the run; its finaliser runs Python code then.
    result = scenario("""
from scenario import outcome, record, run

kept = []
finalised = []

class Callback:
    def __call__(self):
        pass

    def __del__(self):
        finalised.append(outcome(kept[0].label, "late", text="x"))

def compose(ctx, frame, n):
    kept.append(ctx)
    ctx.button("b", text="b", on_click=Callback())

run(compose, steps=[["sleep", 0.3]])
record("finalised", finalised)
""")
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    finalised = result["finalised"]
    assert finalised, result.describe()
    assert finalised[-1] == {"raised": "RuntimeError", "message": STALE_CONTEXT}, result.describe()


# ---- run_app inside a running application ---------------------------------------
NESTED_RUN = "run_app 不能在运行中的应用里再次调用: 已有应用在运行"


def test_run_app_inside_a_running_app_raises_and_the_app_goes_on(scenario):
    result = scenario("""
import _reziz as kav
from scenario import event, outcome, record, run

inner = []

def nested():
    event("nested", outcome(kav.run_app, kav.AppConfig(title="inner"), lambda ctx, frame: inner.append(1)))

def compose(ctx, frame, n):
    if n == 1:
        nested()
    event("composed", n)
    ctx.button("b", text="nest", position=(20, 20), size=(120, 40), on_click=nested)
    ctx.label("l", text="still running", position=(20, 80))

run(compose, steps=[["wait", "composed", 1], ["click", 80, 40], ["wait", "nested", 2], ["sleep", 0.2]])
record("inner composed", len(inner))
""")
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    nested = result["nested"]
    assert len(nested) == 2, result.describe()  # from compose, then from the click's callback
    assert nested == [{"raised": "RuntimeError", "message": NESTED_RUN}] * 2
    assert result["inner composed"] == 0
    assert result["passes"] >= 2  # the click was handled and the app composed again


def test_on_close_refuses_escape_but_never_stop_app(scenario):
    # The driver's Escape asks on_close, which refuses; stop_app from a timer ends the run anyway.
    result = scenario("""
        import _reziz as kav
        from scenario import event, record, run

        def refuse():
            event("asked", True)
            kav.call_later(0.3, lambda: kav.stop_app(3))
            return False

        run(lambda ctx, frame, n: None, passes=2, on_close=refuse)
    """)
    assert result.returncode == 0, result.describe()
    assert result["asked"][0] is True
    assert result["exit_code"] == 3
