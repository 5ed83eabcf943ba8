"""The nine component methods, their own properties and the callback adapters."""

import pytest

# method -> (docstring, parameters before the common properties)
CLICKS = ["on_click", "on_double_click", "on_right_click", "on_hover", "on_press"]
METHODS = {
    "panel": ("创建面板组件", ["id"] + CLICKS),
    "label": ("创建文本标签组件", ["id", "text", "font_size", "color", "font", "weight", "align", "valign", "wrap",
                               "max_lines", "selectable"] + CLICKS),
    "button": ("创建按钮组件", ["id", "text", "font_size", "style", "icon", "text_color", "on_click", "font", "weight"]),
    "input": ("创建输入框组件", ["id", "text", "placeholder", "font_size", "multiline", "on_change", "on_enter", "font",
                              "weight"]),
    "progress": ("创建进度条组件", ["id", "value"]),
    "slider": ("创建滑块组件", ["id", "value", "on_change"]),
    "checkbox": ("创建复选框组件", ["id", "checked", "text", "font_size", "on_change"]),
    "switcher": ("创建开关组件", ["id", "checked", "label", "font_size", "on_change"]),
    "segmented": ("创建分段控制器组件", ["id", "items", "selected", "font_size", "on_change"]),
}
COMMON = ["position", "size", "background", "rounding", "border", "shadow", "opacity", "visible", "enabled", "flex",
          "margin", "anchor", "z_index", "layer", "blur", "tab_index", "focus"]

NOT_A_FUNCTION = "is not an instance of 'function'"
COLOUR_MESSAGE = "Color tuple 必须包含 3 或 4 个 float 值"

# (method, keyword arguments as source, expected): None = returns None,
# else (exception type name, a fragment of the message or None).
CASES = [
    # label
    ("label", "dict(text='Hi', font_size=30, color=(1, 0, 0))", None),
    ("label", "dict(text=b'bytes', color=kav.Color(0, 1, 0, 0.5))", None),
    ("label", "dict(text=bytearray(b'array'))", None),
    ("label", "dict(text='中文 ✓')", None),
    ("label", "dict(text=5)", ("RuntimeError", None)),
    ("label", "dict(font_size='big')", ("RuntimeError", "font_size: expected a float, got str")),
    # the value's own conversion method raising: its exception, unchanged
    ("label", "dict(font_size=type('F', (), {'__float__': lambda self: 1 / 0})())", ("ZeroDivisionError", None)),
    ("label", "dict(text='\\ud800')", ("RuntimeError", "text: expected a str encodable as UTF-8")),
    ("label", "dict(color=[1, 0, 0])", ("RuntimeError", None)),
    ("label", "dict(color=(1, 0))", ("ValueError", COLOUR_MESSAGE)),
    ("label", "dict(color=(1, 0), font_size='x')", ("RuntimeError", None)),  # font_size comes first
    # button
    ("button", "dict(text='OK', font_size=20, style=kav.ButtonStyle.Primary, icon='\\uf00c', "
               "text_color=(1, 1, 1), on_click=lambda: None)", None),
    ("button", "dict(style=kav.ButtonStyle.Outline, text_color=kav.Color(0, 0, 0))", None),
    ("button", "dict(on_click=None)", None),
    ("button", "dict(style=1)", ("RuntimeError", None)),
    ("button", "dict(style='Primary')", ("RuntimeError", None)),
    ("button", "dict(style=kav.Anchor.Center)", ("RuntimeError", None)),
    ("button", "dict(icon=5)", ("RuntimeError", None)),
    ("button", "dict(text_color=(1,))", ("ValueError", COLOUR_MESSAGE)),
    ("button", "dict(on_click=5)", ("TypeError", NOT_A_FUNCTION)),
    ("button", "dict(on_click='callback')", ("TypeError", NOT_A_FUNCTION)),
    ("button", "dict(on_click=5, style=1)", ("RuntimeError", None)),  # style comes first
    # input
    ("input", "dict(text='abc', placeholder='type', font_size=16, multiline=True, on_change=print, "
              "on_enter=lambda: None)", None),
    ("input", "dict(multiline=0)", None),
    ("input", "dict(multiline='yes')", ("RuntimeError", None)),
    ("input", "dict(placeholder=3.5)", ("RuntimeError", None)),
    ("input", "dict(on_change=42)", ("TypeError", NOT_A_FUNCTION)),
    ("input", "dict(on_enter=[])", ("TypeError", NOT_A_FUNCTION)),
    ("input", "dict(on_enter=[], on_change=42)", ("TypeError", NOT_A_FUNCTION)),
    # progress / slider
    ("progress", "dict(value=1.7)", None),
    ("progress", "dict(value=-3)", None),
    ("progress", "dict(value='half')", ("RuntimeError", None)),
    ("slider", "dict(value=0.5, on_change=lambda v: None)", None),
    ("slider", "dict(value=2)", None),
    ("slider", "dict(value=None, on_change=None)", None),
    ("slider", "dict(value=[0.5])", ("RuntimeError", None)),
    ("slider", "dict(on_change=0.5)", ("TypeError", NOT_A_FUNCTION)),
    # checkbox / switcher
    ("checkbox", "dict(checked=True, text='agree', font_size=14, on_change=lambda c: None)", None),
    ("checkbox", "dict(checked=1)", None),
    ("checkbox", "dict(checked=0.0)", None),
    ("checkbox", "dict(checked='yes')", ("RuntimeError", "checked: expected a bool, got str")),
    ("checkbox", "dict(checked=type('B', (), {'__bool__': lambda self: {}['missing']})())", ("KeyError", None)),
    ("checkbox", "dict(text=b'caption')", None),
    ("checkbox", "dict(on_change=True)", ("TypeError", NOT_A_FUNCTION)),
    ("switcher", "dict(checked=False, label='wifi', font_size=14, on_change=lambda c: None)", None),
    ("switcher", "dict(label=5)", ("RuntimeError", None)),
    ("switcher", "dict(checked=[])", ("RuntimeError", None)),
    ("switcher", "dict(on_change=object())", ("TypeError", NOT_A_FUNCTION)),
    # segmented
    ("segmented", "dict(items=('A', 'B'), selected=1, font_size=14, on_change=lambda i: None)", None),
    ("segmented", "dict(items=['A', 'B'])", None),
    ("segmented", "dict(items=(s for s in ('A', 'B')))", None),
    ("segmented", "dict(items={'A', 'B'})", None),
    ("segmented", "dict(items=frozenset({'A'}))", None),
    ("segmented", "dict(items={'A': 1, 'B': 2}.keys())", None),
    ("segmented", "dict(items=map(str, range(3)))", None),
    ("segmented", "dict(items=[b'A', bytearray(b'B')])", None),
    ("segmented", "dict(items=[])", None),
    ("segmented", "dict(items='AB')", ("RuntimeError", None)),
    ("segmented", "dict(items=b'AB')", ("RuntimeError", None)),
    ("segmented", "dict(items=[1, 2])", ("RuntimeError", None)),
    ("segmented", "dict(items=5)", ("RuntimeError", None)),
    ("segmented", "dict(selected=True)", None),
    ("segmented", "dict(selected=1.0)", ("RuntimeError", None)),
    ("segmented", "dict(selected=2**40)", ("RuntimeError", "selected: expected an int in the 32-bit range")),
    ("segmented", "dict(selected=type('I', (), {'__index__': lambda self: int('x')})())",
     ("ValueError", "invalid literal")),
    ("segmented", "dict(items=type('It', (), {'__iter__': lambda self: iter([1 / 0])})())", ("ZeroDivisionError", None)),
    ("segmented", "dict(items=['A', 5])", ("RuntimeError", "items: expected a str, got int")),
    ("segmented", "dict(on_change='x')", ("TypeError", NOT_A_FUNCTION)),
]

PROBES = r'''
import _reziz as kav
from scenario import check, record, run

CASES = %(cases)s
METHODS = %(methods)s


def compose(ctx, frame, n):
    for index, (method, source, _) in enumerate(CASES):
        check(f"case {index}", getattr(ctx, method), f"case-{index}", **eval(source))
    for method in METHODS:
        record(f"{method} doc", getattr(kav.UIContext, method).__doc__)
        check(f"{method} only id", getattr(ctx, method), f"{method}-only-id")
        check(f"{method} id keyword", getattr(ctx, method), id=f"{method}-id-keyword")

    # a widget can be declared in a layout; an id declared twice in one pass is refused
    def content():
        ctx.label("in-row", text="in a row")
        ctx.button("in-row-button", text="b", flex=1)
        check("twice in a row", ctx.button, "in-row", text="again")
    check("in a row", ctx.row, content, size=(300, 40))
    # in the next pass the same id may name another widget type: it replaces the node
    check("retyped", ctx.label if n == 1 else ctx.button, "retyped", text=f"pass {n}")


run(compose, passes=2)
'''


@pytest.fixture(scope="module")
def probes(module_scenario):
    source = PROBES % {"cases": repr(CASES), "methods": repr(list(METHODS))}
    result = module_scenario(source)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    return result


@pytest.mark.parametrize("method", METHODS)
def test_docstring_and_parameter_order(probes, method):
    docstring, own = METHODS[method]
    doc = probes[f"{method} doc"]
    # English notes on newer keywords, then the component's own line
    assert doc.rstrip().endswith(docstring)
    signature = doc.splitlines()[0]
    assert signature.startswith(f"{method}(self: _reziz.UIContext, ")
    names = [part.split(":")[0].strip() for part in signature[signature.index("(") + 1:signature.rindex(")")]
             .split(", ")][1:]
    assert names == own + COMMON
    assert signature.endswith("-> None")


@pytest.mark.parametrize("method", METHODS)
def test_only_an_id_is_needed(probes, method):
    assert probes[f"{method} only id"] == {"returned": "None"}
    assert probes[f"{method} id keyword"] == {"returned": "None"}


@pytest.mark.parametrize("index", range(len(CASES)), ids=[f"{m}: {s}" for m, s, _ in CASES])
def test_widget_property(probes, index):
    outcome = probes[f"case {index}"]
    expected = CASES[index][2]
    if expected is None:
        assert outcome == {"returned": "None"}, outcome
    else:
        exception, fragment = expected
        assert outcome.get("raised") == exception, outcome
        if fragment is not None:
            assert fragment in outcome["message"], outcome


def test_widgets_in_a_layout_and_redeclared_ids(probes):
    assert probes["in a row"] == {"returned": "None"}
    twice = probes["twice in a row"]
    assert twice["raised"] == "ValueError", twice
    assert all(part in twice["message"] for part in ("'in-row'", "LabelNode", "ButtonNode")), twice
    assert probes["retyped"] == {"returned": "None"}
    assert "PyKAV" not in probes.stdout, probes.describe()


def test_a_widget_property_that_fails_reports_nothing_itself(probes):
    # the component methods raise; only the scenario caught them, so nothing
    # was printed by the framework
    assert "Traceback" not in probes.stderr, probes.describe()


# ---- callback adapters, driven with real input -------------------------------------
CALLBACKS = r'''
import _reziz as kav
from scenario import event, record, run

state = {"checked": False, "on": False, "selected": 0, "value": 0.0, "text": ""}


def typed(key, update=None):
    def callback(*args):
        event(key, [type(arg).__name__ for arg in args] + list(args))
        if update:
            state[update] = args[0]
    return callback


def raiser():
    event("raiser")
    1 / 0


def compose(ctx, frame, n):
    ctx.button("plain", text="plain", position=(20, 20), size=(120, 40), on_click=typed("click"))
    ctx.button("raiser", text="raise", position=(160, 20), size=(120, 40), on_click=raiser)
    ctx.checkbox("box", checked=state["checked"], position=(20, 80), size=(30, 30),
                 on_change=typed("checkbox", "checked"))
    ctx.switcher("switch", checked=state["on"], position=(80, 80), size=(60, 30), on_change=typed("switch", "on"))
    ctx.segmented("segments", items=("A", "B", "C"), selected=state["selected"], position=(20, 130),
                  size=(240, 36), on_change=typed("segment", "selected"))
    ctx.slider("slider", value=state["value"], position=(20, 190), size=(200, 20), on_change=typed("slider", "value"))
    ctx.input("field", text=state["text"], position=(260, 80), size=(200, 40), on_change=typed("input", "text"),
              on_enter=typed("enter"))
    try:
        ctx.input("invalid", text=b"\xff", position=(260, 140), size=(200, 40), on_change=typed("invalid"))
    except ValueError as error:  # refused where it is declared; declared again with text a str can hold
        record("invalid refused", str(error))
        ctx.input("invalid", text="", position=(260, 140), size=(200, 40), on_change=typed("invalid"))


run(compose, steps=[
    ["click", 80, 40], ["wait", "click", 1],
    ["click", 220, 40], ["wait", "raiser", 1],
    ["click", 220, 40], ["wait", "raiser", 2],
    ["click", 35, 95], ["wait", "checkbox", 1],
    ["click", 110, 95], ["wait", "switch", 1],
    ["click", 220, 148], ["wait", "segment", 1],
    # a press moves the slider (a click's release can land in the same frame, ending the drag first)
    ["down", 170, 200], ["wait", "slider", 1], ["up"],
    ["click", 360, 100], ["type", "x"], ["wait", "input", 1],
    ["key", "Return"], ["wait", "enter", 1],
    ["click", 360, 160], ["type", "y"],
    ["click", 80, 40], ["wait", "click", 2],
])
'''


@pytest.fixture(scope="module")
def callbacks(module_scenario):
    result = module_scenario(CALLBACKS)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    return result


def test_no_argument_adapter(callbacks):
    assert callbacks["click"] == [[], []], callbacks.describe()


def test_a_raising_callback_prints_only_its_traceback_and_is_called_again(callbacks):
    assert callbacks["raiser"] == [None, None]
    assert callbacks.stderr.count("ZeroDivisionError: division by zero") == 2, callbacks.describe()
    assert callbacks.stderr.count("in raiser") == 2
    assert "PyKAV" not in callbacks.stdout + callbacks.stderr


def test_bool_adapter(callbacks):
    assert callbacks["checkbox"] == [["bool", True]]
    assert callbacks["switch"] == [["bool", True]]


def test_int_adapter(callbacks):
    assert callbacks["segment"] == [["int", 2]]


def test_float_adapter(callbacks):
    [[kind, value]] = callbacks["slider"]
    assert kind == "float"
    assert value == pytest.approx(0.75, abs=0.01)


def test_string_adapter_and_enter(callbacks):
    assert callbacks["input"] == [["str", "x"]]
    assert callbacks["enter"] == [[]]


def test_text_that_is_not_utf8_is_refused_and_the_input_reports_a_str(callbacks):
    assert "UTF-8" in callbacks["invalid refused"], callbacks.describe()
    assert callbacks["invalid"] == [["str", "y"]]


# ---- adapter lifetime: strong references, released when the widget is rebuilt ---------
ADAPTER_KINDS = {
    "button on_click": ("button", "on_click"),
    "input on_change": ("input", "on_change"),
    "input on_enter": ("input", "on_enter"),
    "slider on_change": ("slider", "on_change"),
    "checkbox on_change": ("checkbox", "on_change"),
    "switcher on_change": ("switcher", "on_change"),
    "segmented on_change": ("segmented", "on_change"),
}

LIFETIME = r'''
import gc
import weakref
from scenario import record, run

KINDS = %(kinds)s
refs = {}


class Callback:
    """A callable that only the widget's adapter refers to once the declaration returns."""
    def __call__(self, *args):
        pass


def declare(ctx, widget, kind, callback=None):
    method, keyword = KINDS[kind]
    getattr(ctx, method)(f"{widget} {kind}", **({keyword: callback} if callback else {}))


def watched(key):
    callback = Callback()
    refs[key] = weakref.ref(callback)
    return callback


def alive(prefix):
    gc.collect()
    return {kind: refs[f"{prefix} {kind}"]() is not None for kind in KINDS}


def compose(ctx, frame, n):
    for kind in KINDS:
        if n == 1:
            for widget in ("kept", "dropped", "replaced"):
                declare(ctx, widget, kind, watched(f"{widget} {kind}"))
        elif n == 2:
            # "kept" is not declared in this pass; "dropped" is declared without
            # its callback; "replaced" gets a new one
            declare(ctx, "dropped", kind)
            declare(ctx, "replaced", kind, watched(f"replacement {kind}"))
    if n == 1:
        record("held after the first build", alive("kept"))
    elif n == 2:
        record("kept", alive("kept"))
        record("dropped", alive("dropped"))
        record("replaced", alive("replaced"))
        record("replacement", alive("replacement"))


run(compose, passes=2)
'''


def test_adapters_hold_their_callable_until_the_next_build_of_their_widget(scenario):
    result = scenario(LIFETIME % {"kinds": repr(ADAPTER_KINDS)})
    assert result.returncode == 0, result.describe()
    every = {kind: True for kind in ADAPTER_KINDS}
    none = {kind: False for kind in ADAPTER_KINDS}
    assert result["held after the first build"] == every  # the adapter's own strong reference
    assert result["kept"] == every  # a widget not declared again keeps its adapter
    assert result["dropped"] == none  # a build without the callback releases it
    assert result["replaced"] == none  # a new callback replaces (and releases) the old one
    assert result["replacement"] == every
