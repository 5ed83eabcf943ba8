"""the fifteen common component properties, their conversions, order and errors.

One scenario declares every probe in its first composition pass, for every
component method, and records what each call returned or raised. A second
scenario checks on screen that converted values reach the widgets.
"""

import pytest

COMPONENTS = ["panel", "label", "button", "input", "progress", "slider", "checkbox", "switcher", "segmented"]

# name -> (keyword arguments, expected outcome): None for "returns None", or
# (exception type name, exact message or None when the binding layer words it).
COLOUR_MESSAGE = "Color tuple 必须包含 3 或 4 个 float 值"
PAIR_MESSAGE = "需要一个包含 2 个 float 的 tuple"
BORDER_MESSAGE = "border 必须是 (width, Color) 的 tuple"
SHADOW_MESSAGE = "shadow 必须是 (blur, offset_y, color) 或 (blur, offset_x, offset_y, color)"
MARGIN_MESSAGE = "margin tuple 必须包含 2 或 4 个 float"

CASES = {
    # position / size
    "position tuple": ("dict(position=(10, 20))", None),
    "position list": ("dict(position=[10, 20])", None),
    "position generator": ("dict(position=(v for v in (1, 2)))", None),
    "position short": ("dict(position=(10,))", ("ValueError", PAIR_MESSAGE)),
    "position long": ("dict(position=[1, 2, 3])", ("ValueError", PAIR_MESSAGE)),
    "position number": ("dict(position=5)", ("TypeError", None)),
    "position strings": ("dict(position=('1', '2'))", ("RuntimeError", None)),
    "size tuple": ("dict(size=(100, 40))", None),
    "size negative": ("dict(size=(-100, -40))", None),
    "size empty": ("dict(size=())", ("ValueError", PAIR_MESSAGE)),
    "size float": ("dict(size=1.5)", ("TypeError", None)),
    # background
    "background 3": ("dict(background=(1, 0, 0))", None),
    "background 4": ("dict(background=(1, 0, 0, 0.5))", None),
    "background Color": ("dict(background=kav.Color(1, 0, 0))", None),
    "background namedtuple": ("dict(background=RGB(1, 0, 0))", None),
    "background out of range": ("dict(background=(2, -1, 0))", None),
    "background list": ("dict(background=[1, 0, 0])", ("RuntimeError", None)),
    "background 2": ("dict(background=(1, 0))", ("ValueError", COLOUR_MESSAGE)),
    "background 5": ("dict(background=(1, 0, 0, 1, 1))", ("ValueError", COLOUR_MESSAGE)),
    "background string": ("dict(background='red')", ("RuntimeError", None)),
    "background int": ("dict(background=0xff0000)", ("RuntimeError", None)),
    "background element": ("dict(background=(1, 'g', 0))", ("RuntimeError", None)),
    # rounding
    "rounding": ("dict(rounding=8)", None),
    "rounding bool": ("dict(rounding=True)", None),
    "rounding string": ("dict(rounding='8')", ("RuntimeError", None)),
    # border
    "border tuple": ("dict(border=(2, (0, 0, 0)))", None),
    "border list with Color": ("dict(border=[2, kav.Color(0, 0, 0)])", None),
    "border short": ("dict(border=(2,))", ("ValueError", BORDER_MESSAGE)),
    "border long": ("dict(border=(2, (0, 0, 0), 1))", ("ValueError", BORDER_MESSAGE)),
    "border number": ("dict(border=2)", ("TypeError", None)),
    "border colour list": ("dict(border=(2, [0, 0, 0]))", ("RuntimeError", None)),
    "border colour short": ("dict(border=(2, (0, 0)))", ("ValueError", COLOUR_MESSAGE)),
    "border width string": ("dict(border=('2', (0, 0, 0)))", ("RuntimeError", None)),
    # shadow
    "shadow 3": ("dict(shadow=(12, 4, (0, 0, 0, 0.3)))", None),
    "shadow 4": ("dict(shadow=(12, 2, 4, (0, 0, 0, 0.3)))", None),
    "shadow list": ("dict(shadow=[12, 4, kav.Color(0, 0, 0)])", None),
    "shadow 2": ("dict(shadow=(12, (0, 0, 0)))", ("ValueError", SHADOW_MESSAGE)),
    "shadow 5": ("dict(shadow=(1, 2, 3, 4, (0, 0, 0)))", ("ValueError", SHADOW_MESSAGE)),
    "shadow number": ("dict(shadow=12)", ("TypeError", None)),
    "shadow colour bad": ("dict(shadow=(12, 4, 'black'))", ("RuntimeError", None)),
    "shadow number bad": ("dict(shadow=('12', 4, (0, 0, 0)))", ("RuntimeError", None)),
    # opacity
    "opacity high": ("dict(opacity=1.5)", None),
    "opacity negative": ("dict(opacity=-1)", None),
    "opacity string": ("dict(opacity='1')", ("RuntimeError", None)),
    # visible / enabled
    "visible False": ("dict(visible=False)", None),
    "visible int": ("dict(visible=0)", None),
    "visible float": ("dict(visible=1.0)", None),
    "visible string": ("dict(visible='yes')", ("RuntimeError", None)),
    "visible list": ("dict(visible=[1])", ("RuntimeError", None)),
    "enabled False": ("dict(enabled=False)", None),
    "enabled string": ("dict(enabled='no')", ("RuntimeError", None)),
    # flex / margin
    "flex negative": ("dict(flex=-1)", None),
    "flex string": ("dict(flex='1')", ("RuntimeError", None)),
    "margin number": ("dict(margin=-3)", None),
    "margin pair": ("dict(margin=(4, 8))", None),
    "margin four": ("dict(margin=(1, 2, 3, 4))", None),
    "margin triple": ("dict(margin=(1, 2, 3))", ("ValueError", MARGIN_MESSAGE)),
    "margin list": ("dict(margin=[1, 2])", ("RuntimeError", None)),
    # anchor / z_index / layer / blur
    "anchor member": ("dict(anchor=kav.Anchor.Center)", None),
    "anchor int": ("dict(anchor=4)", ("RuntimeError", None)),
    "anchor string": ("dict(anchor='Center')", ("RuntimeError", None)),
    "anchor other enum": ("dict(anchor=kav.RenderLayer.Popup)", ("RuntimeError", None)),
    "z_index int": ("dict(z_index=-5)", None),
    "z_index bool": ("dict(z_index=True)", None),
    "z_index index": ("dict(z_index=Index(3))", None),
    "z_index float": ("dict(z_index=2.0)", ("RuntimeError", None)),
    "z_index too big": ("dict(z_index=2**31)", ("RuntimeError", None)),
    "z_index string": ("dict(z_index='1')", ("RuntimeError", None)),
    "layer member": ("dict(layer=kav.RenderLayer.Popup)", None),
    "layer int": ("dict(layer=3)", ("RuntimeError", None)),
    "layer other enum": ("dict(layer=kav.Anchor.TopLeft)", ("RuntimeError", None)),
    "blur": ("dict(blur=0)", None),
    "blur string": ("dict(blur='soft')", ("RuntimeError", None)),
    # the first failing property in the fixed order decides
    "order position before blur": ("dict(blur='x', position=(1,))", ("ValueError", PAIR_MESSAGE)),
    "order background before margin": ("dict(margin=(1, 2, 3), background=(1, 0))",
                                       ("ValueError", COLOUR_MESSAGE)),
    "order border before shadow": ("dict(shadow=(1,), border=(1,))", ("ValueError", BORDER_MESSAGE)),
    "order margin before anchor": ("dict(anchor=1, margin=(1, 2, 3))", ("ValueError", MARGIN_MESSAGE)),
    "order size after position": ("dict(position=(5, 5), size=(1,))", ("ValueError", PAIR_MESSAGE)),
    "all fifteen": ("dict(position=(1, 2), size=(30, 20), background=(1, 1, 1), rounding=2, "
                    "border=(1, (0, 0, 0)), shadow=(4, 1, (0, 0, 0, 0.2)), opacity=0.9, visible=True, "
                    "enabled=True, flex=1, margin=2, anchor=kav.Anchor.TopLeft, z_index=1, "
                    "layer=kav.RenderLayer.Content, blur=0)", None),
}

PROBES = r'''
import collections
import _reziz as kav
from scenario import check, record, run

RGB = collections.namedtuple("RGB", "r g b")


class Index:
    def __init__(self, value):
        self.value = value

    def __index__(self):
        return self.value


CASES = %(cases)s
COMPONENTS = %(components)s


def compose(ctx, frame, n):
    for component in COMPONENTS:
        method = getattr(ctx, component)
        for name, source in CASES.items():
            check(f"{component}: {name}", method, f"{component} {name}", **eval(source))
        # the id
        check(f"{component}: no id", method)
        check(f"{component}: int id", method, 5)
        check(f"{component}: None id", method, None)
        check(f"{component}: bytes id", method, f"bytes-id-{component}".encode())
        check(f"{component}: id keyword", method, id=f"keyword-id-{component}")
        check(f"{component}: unknown keyword", method, "x", colour=(1, 0, 0))
        record(f"{component}: doc", method.__doc__)
    # common properties come before the widget's own
    check("label: common before own", ctx.label, "order-label", font_size="big", position=(1,))
    check("label: own after common", ctx.label, "order-label-2", text=5, background=(1, 0))
    # positional arguments follow the signature: id, own parameters, then the common ones
    # (font .. selectable, then the five click handlers, come before the common ones)
    label_own_rest = [None] * 7
    clicks = [None] * 5
    check("label: positional", ctx.label, "pos-label", "text", 18, (1, 0, 0), *label_own_rest, *clicks, (5, 5),
          (100, 20))
    check("panel: positional", ctx.panel, "pos-panel", *clicks, (5, 5), (100, 20), (1, 0, 0), 4)
    check("panel: too many positional", ctx.panel, "pos-panel-2", *([None] * 23))


run(compose)
'''


@pytest.fixture(scope="module")
def probes(module_scenario):
    source = PROBES % {"cases": repr({name: case[0] for name, case in CASES.items()}),
                       "components": repr(COMPONENTS)}
    result = module_scenario(source)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    return result


@pytest.mark.parametrize("component", COMPONENTS)
@pytest.mark.parametrize("case", CASES)
def test_common_property(probes, component, case):
    outcome = probes[f"{component}: {case}"]
    expected = CASES[case][1]
    if expected is None:
        assert outcome == {"returned": "None"}, outcome
    else:
        exception, message = expected
        assert outcome.get("raised") == exception, outcome
        if message is not None:
            assert outcome["message"] == message


@pytest.mark.parametrize("component", COMPONENTS)
def test_id_is_a_required_string(probes, component):
    for case in ("no id", "int id", "None id", "unknown keyword"):
        assert probes[f"{component}: {case}"].get("raised") == "TypeError", case
    for case in ("bytes id", "id keyword"):
        assert probes[f"{component}: {case}"] == {"returned": "None"}, case


@pytest.mark.parametrize("component", COMPONENTS)
def test_signature_lists_the_common_properties_in_order(probes, component):
    doc = probes[f"{component}: doc"]
    signature = doc.splitlines()[0]
    order = ["position", "size", "background", "rounding", "border", "shadow", "opacity", "visible", "enabled",
             "flex", "margin", "anchor", "z_index", "layer", "blur"]
    places = [signature.index(f" {name}: ") for name in order]
    assert places == sorted(places)
    assert signature.index(" id: ") < places[0]
    assert signature.endswith("-> None")


def test_common_properties_are_applied_before_the_widget_properties(probes):
    assert probes["label: common before own"] == {"raised": "ValueError", "message": PAIR_MESSAGE}
    assert probes["label: own after common"] == {"raised": "ValueError", "message": COLOUR_MESSAGE}


def test_positional_arguments_follow_the_signature(probes):
    assert probes["label: positional"] == {"returned": "None"}
    assert probes["panel: positional"] == {"returned": "None"}
    assert probes["panel: too many positional"]["raised"] == "TypeError"


PIXELS = r'''
import _reziz as kav
from scenario import check, run

BLUE, RED, GREEN, YELLOW = (0, 0, 1), (1, 0, 0), (0, 1, 0), (1, 1, 0)


def compose(ctx, frame, n):
    kav.use_dark_theme((0, 0, 0))
    # rounding 2 everywhere: the sampled points stay clear of the corners
    ctx.panel("opaque", position=(20, 20), size=(60, 60), background=BLUE, opacity=1.5, rounding=2)
    ctx.panel("transparent", position=(100, 20), size=(60, 60), background=BLUE, opacity=-1, rounding=2)
    ctx.panel("hidden", position=(180, 20), size=(60, 60), background=BLUE, visible=False, rounding=2)
    ctx.panel("bordered", position=(260, 20), size=(60, 60), background=BLUE, border=(6, (1, 1, 0)), rounding=8)
    # fails at border: every argument is converted before the node is
    # touched, so the failed call declares nothing and nothing is drawn
    check("failing border", ctx.panel, "failing", position=(340, 20), size=(60, 60), background=RED, rounding=2,
          border=(2,))
    # BottomRight anchor in a 480 x 360 window: frame (430, 310, 40, 40)
    ctx.panel("anchored", position=(-10, -10), size=(40, 40), background=GREEN, rounding=2,
              anchor=kav.Anchor.BottomRight)
    # a Popup layer and a higher z-index draw over later declarations
    ctx.panel("popup", position=(20, 120), size=(60, 60), background=RED, rounding=2, layer=kav.RenderLayer.Popup)
    ctx.panel("content", position=(40, 140), size=(60, 60), background=GREEN, rounding=2)
    ctx.panel("z high", position=(140, 120), size=(60, 60), background=RED, rounding=2, z_index=3)
    ctx.panel("z low", position=(160, 140), size=(60, 60), background=GREEN, rounding=2)
    ctx.panel("plain first", position=(240, 120), size=(60, 60), background=RED, rounding=2)
    ctx.panel("plain later", position=(260, 140), size=(60, 60), background=GREEN, rounding=2)
    # a shadow as (blur, offset_y, colour) has no horizontal offset: the
    # panel's own fill is where the position says
    ctx.panel("shadowed", position=(340, 120), size=(60, 60), background=YELLOW, rounding=2,
              shadow=(4, 6, (1, 1, 1, 1)))
    # in a row at (20, 230), 300 x 60, children at the cross start: margin
    # (10, 5) is left = right = 10 and top = bottom = 5; flex takes the rest
    def row():
        ctx.panel("margined", size=(40, 40), background=RED, rounding=2, margin=(10, 5))
        ctx.panel("flexible", size=(0, 40), background=GREEN, rounding=2, flex=1, margin=(0, 1, 20, 0))
    ctx.row(row, position=(20, 230), size=(300, 60), align_items=kav.CrossAxisAlignment.Start)


run(compose, steps=[["sleep", 1.0], ["grab", "props"]])
'''


def near(pixel, expected, tolerance=8):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def test_converted_values_reach_the_widgets(scenario):
    pytest.importorskip("PIL")
    result = scenario(PIXELS)
    assert result.returncode == 0, result.describe()
    assert result["failing border"] == {"raised": "ValueError", "message": BORDER_MESSAGE}
    image = result.image("props")
    black, blue, red, green, yellow = (0, 0, 0), (0, 0, 255), (255, 0, 0), (0, 255, 0), (255, 255, 0)
    expected = {
        (50, 50): blue,  # opacity 1.5 is 1
        (130, 50): black,  # opacity -1 is 0
        (210, 50): black,  # invisible
        (263, 50): yellow, (290, 50): blue,  # a 6 px border around the fill
        (370, 50): black, (336, 50): black,  # the call raised: nothing declared
        (450, 330): green, (425, 330): black,  # anchored to the bottom-right corner
        (70, 170): red,  # Popup over Content
        (190, 170): red,  # z-index 3 over 0
        (290, 170): green,  # same layer and z-index: the later declaration on top
        (345, 150): yellow,
        # margined: x 30..70, y 235..275; flexible: x 80..300, y 231..271
        (33, 238): red, (67, 272): red, (26, 250): black, (50, 232): black,
        (74, 250): black, (83, 234): green, (297, 268): green, (305, 250): black,
    }
    for point, colour in expected.items():
        assert near(image.getpixel(point), colour), (point, image.getpixel(point), colour)
