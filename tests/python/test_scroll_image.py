"""ctx.scroll, ctx.visible_range and ctx.image: their signatures, the values
they accept and the errors they raise; a missing picture never raises."""

import pytest

COMMON = ["position", "size", "background", "rounding", "border", "shadow", "opacity", "visible", "enabled", "flex",
          "margin", "anchor", "z_index", "layer", "blur", "tab_index", "focus"]
CLICKS = ["on_click", "on_double_click", "on_right_click", "on_hover", "on_press"]

# (name, source of a call on ctx, expected): None = returns None, else
# (exception type name, a fragment of the message or None).
CASES = [
    # scroll
    ("scroll", "ctx.scroll('s1', lambda: ctx.label('s1-label', text='x'), size=(100, 50), gap=4, padding=(2, 3), "
               "offset=(0, 10), direction=kav.FlexDirection.Row, on_scroll=print)", None),
    ("scroll nested", "ctx.scroll('s2', lambda: ctx.scroll('s2-inner', lambda: None, size=(50, 50)), "
                      "position=(10, 10), size=(100, 100))", None),
    ("scroll in a column", "ctx.column(lambda: ctx.scroll('s3', lambda: None, flex=1), size=(100, 100))", None),
    ("scroll content not callable", "ctx.scroll('s4', 5)", ("TypeError", None)),
    ("scroll bad offset", "ctx.scroll('s5', lambda: None, offset=(1,))", ("ValueError", "2 个 float")),
    ("scroll bad direction", "ctx.scroll('s6', lambda: None, direction='row')", ("RuntimeError", None)),
    ("scroll bad callback", "ctx.scroll('s7', lambda: None, on_scroll=5)", ("TypeError", "function")),
    ("scroll raising content", "ctx.scroll('s8', lambda: 1 / 0, size=(50, 50))", None),
    # visible_range
    ("range outside", "ctx.visible_range(20, 100)", ("RuntimeError", "only available inside the content")),
    ("range negative extent", "ctx.scroll('r1', lambda: ctx.visible_range(-1, 5))", None),  # raised inside: reported
    ("range inside", "ctx.scroll('r2', lambda: record('range', repr(ctx.visible_range(20, 1000))), "
                     "position=(0, 0), size=(100, 100))", None),
    # image: sources
    ("image rgba", "ctx.image('i1', np.zeros((4, 5, 4), np.uint8), fit='cover', version=3)", None),
    ("image rgb strided", "ctx.image('i2', np.zeros((4, 10, 3), np.uint8)[:, ::2], fit='none')", None),
    ("image memoryview", "ctx.image('i3', memoryview(bytearray(48)).cast('B', (4, 4, 3)), fit='fill')", None),
    ("image path", "ctx.image('i4', 'no/such/picture.png', size=(20, 20))", None),
    ("image pathlib", "ctx.image('i5', pathlib.Path('no/such/other.jpg'), fit='contain')", None),
    # image: bad input
    ("image 2 channels", "ctx.image('e1', np.zeros((4, 4, 2), np.uint8))", ("ValueError", "3 (RGB) or 4 (RGBA)")),
    ("image 2-d", "ctx.image('e2', np.zeros((4, 4), np.uint8))", ("ValueError", "(height, width, 3 or 4)")),
    ("image floats", "ctx.image('e3', np.zeros((4, 4, 4), np.float32))", ("TypeError", "uint8")),
    ("image int16", "ctx.image('e4', np.zeros((4, 4, 3), np.int16))", ("TypeError", "uint8")),
    ("image empty", "ctx.image('e5', np.zeros((0, 4, 3), np.uint8))", ("ValueError", "1 to 16384")),
    ("image number", "ctx.image('e6', 5)", ("TypeError", "file path or an object with the buffer protocol")),
    ("image bad fit", "ctx.image('e7', 'x.png', fit='stretch')", ("ValueError", "'contain', 'cover', 'fill'")),
    ("image bad version", "ctx.image('e8', 'x.png', version='new')", ("RuntimeError", None)),
]

PROBES = r'''
import pathlib

import numpy as np

import _reziz as kav
from scenario import outcome, record, run

CASES = %(cases)s


def compose(ctx, frame, n):
    names = dict(globals(), ctx=ctx)
    for name, source, _ in CASES:
        record(name, outcome(eval, source, names))
    for method in ("scroll", "visible_range", "image"):
        record(f"{method} doc", getattr(kav.UIContext, method).__doc__)


run(compose, passes=3)
'''


@pytest.fixture(scope="module")
def probes(module_scenario):
    result = module_scenario(PROBES % {"cases": repr(CASES)})
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    return result


@pytest.mark.parametrize("name, source, expected", CASES, ids=[c[0] for c in CASES])
def test_calls(probes, name, source, expected):
    got = probes[name]
    if expected is None:
        assert got == {"returned": "None"}, got
    else:
        exception, fragment = expected
        assert got.get("raised") == exception, got
        if fragment is not None:
            assert fragment in got["message"], got


@pytest.mark.parametrize("method, own", [
    ("scroll", ["id", "content", "direction", "offset", "animate", "gap", "padding", "on_scroll"] + COMMON),
    ("image", ["id", "source", "fit", "version"] + CLICKS + COMMON),
    ("visible_range", ["item_extent", "count"]),
])
def test_parameter_order(probes, method, own):
    signature = probes[f"{method} doc"].splitlines()[0]
    names = [part.split(":")[0].strip()
             for part in signature[signature.index("(") + 1:signature.rindex(")")].split(", ")][1:]
    assert names == own


def test_visible_range_inside_a_scroll_area_is_the_rows_in_view(probes):
    # 100 px of viewport, 20 px rows: five rows from the top.
    assert probes["range"] == "range(0, 5)"


def test_errors_inside_content_are_reported_not_raised(probes):
    assert probes.stdout.count("PyKAV 布局 content 回调异常:") == 2 * 3, probes.describe()
    assert "ZeroDivisionError" in probes.stderr
    assert "item_extent must be a number >= 0" in probes.stderr


def test_a_missing_picture_is_reported_once_and_draws_nothing(probes):
    for path in ("no/such/picture.png", "no/such/other.jpg"):
        assert probes.stderr.count(f'cannot read "{path}"') == 1, probes.describe()
