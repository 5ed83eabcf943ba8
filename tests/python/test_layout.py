"""UIContext.row / column, their arguments, error messages and the content callback.

One window scenario runs every probe in its first composition pass and records
what each call returned or raised; the tests below read those records.
"""

import pytest

import _reziz as kav

PROBES = r'''
import _reziz as kav
from scenario import check, event, record, run

Main, Cross = kav.MainAxisAlignment, kav.CrossAxisAlignment


def content_probe(name):
    """A content callback that records that it ran (and with which arguments)."""
    def content(*args, **kwargs):
        event(name, [len(args), len(kwargs)])
        return "ignored"
    return content


def compose(ctx, frame, n):
    record("docs", [kav.UIContext.row.__doc__, kav.UIContext.column.__doc__])

    # content only, and the return value
    for method in ("row", "column"):
        check(f"{method} plain", getattr(ctx, method), content_probe(f"{method} plain content"))

    # content must be callable
    check("no content", ctx.row)
    check("content None", ctx.row, None)
    check("content int", ctx.column, 5)
    check("content keyword", ctx.row, content=content_probe("content keyword content"))

    # every parameter, by keyword in any order and by position
    check("all keywords", ctx.column, align_items=Cross.End, justify_content=Main.Center, padding=(1, 2, 3, 4),
          gap=3, margin=(8, 4), flex=2, size=(300, 200), position=(10, 20),
          content=content_probe("all keywords content"))
    check("all positional", ctx.row, content_probe("all positional content"), (0, 0), (100, 50), 1, 2, 3, 4,
          Main.End, Cross.Center)
    check("too many positional", ctx.row, content_probe("too many content"), None, None, None, None, None, None,
          None, None, None)
    check("unknown keyword", ctx.row, content_probe("unknown content"), spacing=4)

    # accepted values
    accepted = {
        "margin number": dict(margin=8),
        "margin pair": dict(margin=(8, 4)),
        "margin four": dict(margin=(1, 2, 3, 4)),
        "margin negative": dict(margin=-3),
        "padding negative": dict(padding=-5),
        "padding pair": dict(padding=(2, 6)),
        "size list": dict(size=[300, 200]),
        "size generator": dict(size=(v for v in (30, 20))),
        "position range": dict(position=range(2)),
        "negative size": dict(size=(-10, -20)),
        "gap negative": dict(gap=-10),
        "flex bool": dict(flex=True),
        "justify center": dict(justify_content=Main.Center),
        "align start": dict(align_items=Cross.Start),
    }
    for name, kwargs in accepted.items():
        check(name, ctx.row, content_probe(name + " content"), **kwargs)

    # rejected values: the layout is never opened, so content does not run
    rejected = {
        "margin triple": dict(margin=(1, 2, 3)),
        "margin list": dict(margin=[1, 2]),
        "margin string": dict(margin="8"),
        "padding triple": dict(padding=(1, 2, 3)),
        "padding five": dict(padding=(1, 2, 3, 4, 5)),
        "padding list": dict(padding=[4, 4]),
        "size single": dict(size=(300,)),
        "size triple": dict(size=[1, 2, 3]),
        "size number": dict(size=5),
        "position string element": dict(position=(1, "a")),
        "position string": dict(position="ab"),
        "flex string": dict(flex="1"),
        "gap list": dict(gap=[1]),
        "justify int": dict(justify_content=1),
        "justify other enum": dict(justify_content=Cross.Center),
        "align int": dict(align_items=2),
        "align string": dict(align_items="Center"),
        "margin tuple element": dict(margin=(1, "x")),
        # the order of application: position is written before size fails
        "valid position then bad size": dict(position=(5, 5), size=(1,)),
    }
    for name, kwargs in rejected.items():
        check(name, ctx.row, content_probe(name + " content"), **kwargs)

    # content exceptions are reported and swallowed
    def raising_content():
        ctx.label("first", text="one")
        ctx.label("second", text="two")
        event("raising content ran")
        raise RuntimeError("content failed")
    check("raising content", ctx.row, raising_content)

    # a nested row with invalid arguments raises inside the outer content,
    # which reports it; the outer row still returns normally
    def outer_content():
        event("outer content ran")
        ctx.row(content_probe("inner content"), margin=(1, 2, 3))
        event("after inner (not reached)")
    check("nested invalid", ctx.column, outer_content)

    # nesting works and declarations after it still land
    def nested_ok():
        ctx.row(lambda: ctx.column(lambda: ctx.panel("deep", size=(10, 10)), size=(20, 20)), flex=1)
        event("nested ok ran")
    check("nested ok", ctx.row, nested_ok, size=(100, 100))
    check("after all layouts", ctx.panel, "afterwards", position=(0, 0))


run(compose)
'''


@pytest.fixture(scope="module")
def probes(module_scenario):
    result = module_scenario(PROBES, merge_output=False)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    return result


def returned_none(outcome):
    return outcome == {"returned": "None"}


def test_docstrings(probes):
    row_doc, column_doc = probes["docs"]
    assert row_doc.rstrip().endswith("创建水平行布局")
    assert column_doc.rstrip().endswith("创建垂直列布局")


@pytest.mark.parametrize("method", ["row", "column"])
def test_content_only_returns_none_and_calls_content_without_arguments(probes, method):
    assert returned_none(probes[f"{method} plain"])
    assert probes[f"{method} plain content"] == [[0, 0]]


@pytest.mark.parametrize("probe", ["no content", "content None", "content int", "too many positional",
                                   "unknown keyword"])
def test_missing_or_uncallable_content_and_bad_signatures_raise_type_error(probes, probe):
    assert probes[probe]["raised"] == "TypeError"


def test_content_by_keyword(probes):
    assert returned_none(probes["content keyword"])
    assert probes["content keyword content"] == [[0, 0]]


@pytest.mark.parametrize("probe", ["all keywords", "all positional"])
def test_every_parameter_by_keyword_in_any_order_or_by_position(probes, probe):
    assert returned_none(probes[probe])
    assert probes[f"{probe} content"] == [[0, 0]]


@pytest.mark.parametrize("probe", [
    "margin number", "margin pair", "margin four", "margin negative", "padding negative", "padding pair",
    "size list", "size generator", "position range", "negative size", "gap negative", "flex bool",
    "justify center", "align start",
])
def test_accepted_values(probes, probe):
    assert returned_none(probes[probe]), probes[probe]
    assert probes[f"{probe} content"] == [[0, 0]]


@pytest.mark.parametrize("probe, exception, message", [
    ("margin triple", "ValueError", "margin tuple 必须包含 2 或 4 个 float"),
    ("padding triple", "ValueError", "padding tuple 必须包含 2 或 4 个 float"),
    ("padding five", "ValueError", "padding tuple 必须包含 2 或 4 个 float"),
    ("size single", "ValueError", "需要一个包含 2 个 float 的 tuple"),
    ("size triple", "ValueError", "需要一个包含 2 个 float 的 tuple"),
    ("valid position then bad size", "ValueError", "需要一个包含 2 个 float 的 tuple"),
    ("position string", "RuntimeError", None),  # "ab" is an iterable of 2 non-numbers
    ("size number", "TypeError", None),
    ("margin list", "RuntimeError", None),
    ("margin string", "RuntimeError", None),
    ("margin tuple element", "RuntimeError", None),
    ("padding list", "RuntimeError", None),
    ("position string element", "RuntimeError", None),
    ("flex string", "RuntimeError", None),
    ("gap list", "RuntimeError", None),
    ("justify int", "RuntimeError", None),
    ("justify other enum", "RuntimeError", None),
    ("align int", "RuntimeError", None),
    ("align string", "RuntimeError", None),
])
def test_rejected_values_raise_and_never_open_the_layout(probes, probe, exception, message):
    outcome = probes[probe]
    assert outcome.get("raised") == exception, outcome
    if message is not None:
        assert outcome["message"] == message
    assert f"{probe} content" not in probes.results


def test_a_raising_content_is_reported_and_swallowed(probes):
    assert returned_none(probes["raising content"])
    assert probes["raising content ran"] == [None]
    assert "PyKAV 布局 content 回调异常:" in probes.stdout
    assert "RuntimeError: content failed" in probes.stderr
    assert "in raising_content" in probes.stderr  # the traceback, with the callback's frame


def test_keyboard_interrupt_in_content_ends_run_app_with_it(scenario):
    # The column still closes (declarations after it land), then the run ends
    # and run_app raises the interrupt, with the window gone.
    result = scenario("""
        import _reziz as kav
        from scenario import record, run

        def compose(ctx, frame, n):
            def content():
                ctx.label("inside", text="x")
                raise KeyboardInterrupt()
            record("column returned", repr(ctx.column(content)))
            ctx.label("after", text="y")
            record("declared after the column", n)

        try:
            run(compose)
        except KeyboardInterrupt:
            record("run_app raised", "KeyboardInterrupt")
    """)
    assert result.returncode == 0, result.describe()
    assert result["column returned"] == "None"
    assert result["declared after the column"] == 1
    assert result["run_app raised"] == "KeyboardInterrupt"


def test_an_invalid_nested_layout_is_reported_by_the_outer_content(probes):
    assert returned_none(probes["nested invalid"])
    assert probes["outer content ran"] == [None]
    assert "inner content" not in probes.results
    assert "after inner (not reached)" not in probes.results
    assert "ValueError: margin tuple 必须包含 2 或 4 个 float" in probes.stderr


def test_every_report_line_has_its_traceback(probes):
    # raising content and the nested invalid row
    assert probes.stdout.count("PyKAV 布局 content 回调异常:") == 2
    assert probes.stderr.count("Traceback (most recent call last):") == 2
    assert "PyKAV compose 回调异常:" not in probes.stdout


def test_nesting_and_later_declarations(probes):
    assert returned_none(probes["nested ok"])
    assert probes["nested ok ran"] == [None]
    assert returned_none(probes["after all layouts"])


LAYOUT_PIXELS = r'''
import _reziz as kav
from scenario import run

RED, GREEN, BLUE = (1, 0, 0), (0, 1, 0), (0, 0, 1)


def compose(ctx, frame, n):
    kav.use_dark_theme((0, 0, 0))
    # column at (20, 30), 200 x 300, padding left/right 10 and top/bottom 20,
    # gap 15, children at the start of the cross axis
    def column():
        ctx.panel("a", size=(50, 40), background=RED, rounding=2)
        ctx.panel("b", size=(60, 30), background=GREEN, rounding=2)
    ctx.column(column, position=(20, 30), size=(200, 300), padding=(10, 20), gap=15,
               align_items=kav.CrossAxisAlignment.Start)
    # row at (250, 30), 200 x 60, children pushed to the end; the invalid
    # margin is clamped to 0
    def row():
        ctx.panel("c", size=(40, 60), background=BLUE, margin=-4, rounding=2)
    ctx.row(row, position=(250, 30), size=(200, 60), justify_content=kav.MainAxisAlignment.End)


run(compose, steps=[["sleep", 1.0], ["grab", "layout"]])
'''


def near(pixel, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def test_layout_arguments_reach_the_layout(scenario):
    pytest.importorskip("PIL")
    result = scenario(LAYOUT_PIXELS)
    assert result.returncode == 0, result.describe()
    image = result.image("layout")
    # (sampled 4 px inside each edge, clear of the rounded corners)
    # red: x 30..80, y 50..90; green: x 30..90, y 105..135 (after a 15 px gap)
    expected = {
        (34, 54): (255, 0, 0), (76, 86): (255, 0, 0), (26, 70): (0, 0, 0), (55, 46): (0, 0, 0),
        (55, 97): (0, 0, 0),  # the gap
        (34, 109): (0, 255, 0), (86, 131): (0, 255, 0), (94, 120): (0, 0, 0), (60, 139): (0, 0, 0),
        # blue at the end of the row: x 410..450, y 30..90
        (414, 34): (0, 0, 255), (446, 86): (0, 0, 255), (406, 60): (0, 0, 0),
    }
    for point, colour in expected.items():
        assert near(image.getpixel(point), colour), (point, image.getpixel(point), colour)


def test_system_exit_in_content_ends_run_app_with_its_status(scenario):
    # The row closes as after any content error; the pass ends, then the
    # window, and SystemExit leaves run_app: `finally` runs, the status is 5.
    result = scenario("""
        from scenario import record, run

        def compose(ctx, frame, n):
            def content():
                record("content ran", True)
                raise SystemExit(5)
            ctx.row(content)
            record("after row", True)

        try:
            run(compose)
        finally:
            record("finally ran", True)
    """)
    assert result.returncode == 5, result.describe()
    assert result["content ran"] is True
    assert result["after row"] is True
    assert result["finally ran"] is True
