"""Text inputs driven with the real keyboard, pointer and X clipboard."""

import shutil

import pytest

from harness import app_geometry, wait_for

GEOMETRY = app_geometry("inputs.py")


@pytest.fixture(scope="module")
def app(launch):
    app = launch("inputs.py", "e2e inputs")
    yield app
    app.close()


@pytest.fixture
def fresh(app):
    """Every box empty and unfocused; returns where this test's output starts."""
    x, y, w, h = GEOMETRY.RESET
    start = len(app.stdout)
    app.click(x + w / 2, y + h / 2)                # a press outside every box also unfocuses them
    app.wait_line("reset", start=start)
    return len(app.stdout)


def focus(app, rect):
    x, y, w, h = rect
    app.click(x + 40, y + min(h / 2, 18))


def changes(app, box, start):
    prefix = f"change {box} "
    return [eval(line[len(prefix):]) for line in app.lines(prefix, start)]  # the app prints repr(text)


def wait_text(app, box, text, start):
    app.wait_line(f"change {box} {text!r}", start=start)


def test_typed_text_reaches_on_change_and_is_declared_back(app, fresh):
    focus(app, GEOMETRY.FIRST)
    app.type("abc")
    wait_text(app, "first", "abc", fresh)
    app.type("héllo wörld")                        # non-ASCII through the real keyboard mapping
    wait_text(app, "first", "abchéllo wörld", fresh)
    seen = changes(app, "first", fresh)
    # Each report extends the previous one: the app's declaration fed the box its own text back.
    assert all(later.startswith(earlier) for earlier, later in zip(seen, seen[1:])), seen
    assert changes(app, "second", fresh) == []


def test_enter_submits_a_single_line_box_and_breaks_a_multi_line_one(app, fresh):
    focus(app, GEOMETRY.FIRST)
    app.type("hi")
    wait_text(app, "first", "hi", fresh)
    app.key("Return")
    app.wait_line("enter first", start=fresh)
    focus(app, GEOMETRY.NOTES)
    app.type("one")
    wait_text(app, "notes", "one", fresh)
    app.key("Return")
    wait_text(app, "notes", "one\n", fresh)
    app.type("two")
    wait_text(app, "notes", "one\ntwo", fresh)
    app.sync()
    assert changes(app, "first", fresh)[-1] == "hi"   # Enter did not edit the single-line box
    assert app.lines("enter", fresh) == ["enter first"]


def test_copy_and_paste_go_through_the_x_clipboard(app, fresh):
    focus(app, GEOMETRY.FIRST)
    app.type("copy me ü")
    wait_text(app, "first", "copy me ü", fresh)
    app.shortcut("ctrl+a")
    if shutil.which("xclip"):
        app.shortcut("ctrl+c", until=lambda: wait_for(lambda: app.x.clipboard() == "copy me ü",
                                                     message="the X clipboard to hold the copied text"))
    else:
        app.shortcut("ctrl+c")
    focus(app, GEOMETRY.SECOND)
    app.shortcut("ctrl+v", until=lambda: wait_text(app, "second", "copy me ü", fresh))
    app.shortcut("ctrl+z", until=lambda: wait_text(app, "second", "", fresh))


@pytest.mark.skipif(shutil.which("xclip") is None, reason="needs xclip (scripts/setup.sh installs it)")
def test_paste_takes_text_another_program_put_on_the_clipboard(app, fresh):
    app.x.set_clipboard("from\r\nxclip")
    wait_for(lambda: app.x.clipboard() == "from\r\nxclip", message="xclip to own the X clipboard")
    focus(app, GEOMETRY.SECOND)
    # A single-line box drops the line break, a multi-line one keeps it as "\n".
    app.shortcut("ctrl+v", until=lambda: wait_text(app, "second", "fromxclip", fresh))
    focus(app, GEOMETRY.NOTES)
    app.shortcut("ctrl+v", until=lambda: wait_text(app, "notes", "from\nxclip", fresh))


def test_ctrl_z_undoes_the_last_edit(app, fresh):
    focus(app, GEOMETRY.FIRST)
    app.type("abc")
    wait_text(app, "first", "abc", fresh)
    app.type("d")
    wait_text(app, "first", "abcd", fresh)
    undo_start = len(app.stdout)
    app.shortcut("ctrl+z", until=lambda: wait_text(app, "first", "abc", undo_start))


def test_clicking_elsewhere_unfocuses_the_box(app, fresh):
    focus(app, GEOMETRY.FIRST)
    app.type("x")
    wait_text(app, "first", "x", fresh)
    app.click(*GEOMETRY.BLANK)
    app.type("yz")
    app.sync()
    assert changes(app, "first", fresh) == ["x"]
    assert changes(app, "second", fresh) == changes(app, "notes", fresh) == []


@pytest.mark.parametrize("toggle", ["check", "switch"])
def test_pressing_a_checkbox_or_switch_unfocuses_the_box(app, fresh, toggle):
    """They consume the press, so the box never sees it; it is a press outside all the same."""
    focus(app, GEOMETRY.FIRST)
    app.type("a")
    wait_text(app, "first", "a", fresh)
    x, y, w, h = getattr(GEOMETRY, toggle.upper())
    start = len(app.stdout)
    app.click(x + w / 2, y + h / 2)
    app.wait_line(lambda line: line.startswith(f"toggle {toggle} "), start=start)
    app.type("bc")
    app.sync()                                     # every typed key has been handled by now
    assert changes(app, "first", start) == [], "typed text went on into the unfocused box"
