"""the value classes and scoped enumerations, and the module's contents."""

import pytest

import _reziz as kav

ENUMS = {
    "Easing": ("缓动函数类型", {"Linear": 0, "EaseIn": 1, "EaseOut": 2, "EaseInOut": 3}),
    "ButtonStyle": ("按钮样式", {"Default": 0, "Primary": 1, "Outline": 2}),
    "FlexDirection": ("弹性布局方向", {"Row": 0, "Column": 1}),
    "MainAxisAlignment": ("主轴对齐方式", {"Start": 0, "Center": 1, "End": 2}),
    "CrossAxisAlignment": ("交叉轴对齐方式", {"Auto": 0, "Start": 1, "Center": 2, "End": 3}),
    "RenderLayer": ("渲染层级", {"Backdrop": 0, "Content": 1, "Chrome": 2, "Popup": 3}),
    "Anchor": ("锚点位置", {"TopLeft": 0, "TopCenter": 1, "TopRight": 2, "CenterLeft": 3, "Center": 4,
                        "CenterRight": 5, "BottomLeft": 6, "BottomCenter": 7, "BottomRight": 8}),
}


# ---- module ------------------------------------------------------------------
def test_module_docstring():
    assert kav.__doc__ == "PyKAV - KAV-RYN GUI 框架的 Python 绑定"


def test_the_module_namespace_holds_exactly_the_public_names():
    public = {name for name in dir(kav) if not name.startswith("_")}
    assert public == {
        "Color", "RectFrame", "Theme", "Easing", "ButtonStyle", "FlexDirection", "MainAxisAlignment",
        "CrossAxisAlignment", "RenderLayer", "Anchor",
        "AppConfig", "run_app", "use_dark_theme", "use_light_theme", "open_url",
        "call_soon_threadsafe", "call_later", "stop_app", "TimerHandle", "register_font",
        "set_picture_budget", "picture_budget",
        "UIContext", "testing",
    }


@pytest.mark.parametrize("name, doc", [
    ("Color", "RGBA 颜色, 各分量范围 0.0~1.0"),
    ("RectFrame", "矩形区域 (x, y, width, height)"),
    ("Theme", "UI 主题色"),
    ("AppConfig", "应用配置"),
    ("UIContext", "UI 上下文, 管理所有组件和布局"),
] + [(name, doc) for name, (doc, _) in ENUMS.items()])
def test_class_docstrings(name, doc):
    assert getattr(kav, name).__doc__ == doc


# ---- Color -------------------------------------------------------------------
def test_color_alpha_defaults_to_one():
    c = kav.Color(0.2, 0.4, 0.6)
    assert (c.r, c.g, c.b, c.a) == pytest.approx((0.2, 0.4, 0.6, 1.0))


def test_color_four_components_and_keywords():
    c = kav.Color(r=0.1, g=0.2, b=0.3, a=0.4)
    assert (c.r, c.g, c.b, c.a) == pytest.approx((0.1, 0.2, 0.3, 0.4))
    assert kav.Color(0, 0, 0, a=0.5).a == 0.5


def test_color_components_are_not_clamped():
    c = kav.Color(2, -1, 0)
    assert c.r == 2.0 and c.g == -1.0


def test_color_needs_arguments():
    with pytest.raises(TypeError):
        kav.Color()
    with pytest.raises(TypeError):
        kav.Color(1, 2)
    with pytest.raises(TypeError):
        kav.Color("1", 0, 0)


def test_color_repr_uses_six_decimals():
    assert repr(kav.Color(1, 0.5, 0)) == "Color(r=1.000000, g=0.500000, b=0.000000, a=1.000000)"
    assert repr(kav.Color(-0.25, 2, 0, 0.125)) == "Color(r=-0.250000, g=2.000000, b=0.000000, a=0.125000)"


def test_color_properties_are_read_write_floats():
    c = kav.Color(0, 0, 0)
    c.r, c.g, c.b, c.a = 0.5, 1, True, 0.25
    assert (c.r, c.g, c.b, c.a) == (0.5, 1.0, 1.0, 0.25)
    assert isinstance(c.g, float)
    with pytest.raises(TypeError):
        c.r = "red"
    assert c.r == 0.5


def test_color_accepts_objects_with_float_or_index_conversion():
    class F:
        def __float__(self):
            return 0.75

    class I:
        def __index__(self):
            return 1

    c = kav.Color(F(), I(), 0)
    assert (c.r, c.g) == (0.75, 1.0)


def test_equal_colors_are_not_equal():
    a, b = kav.Color(1, 1, 1), kav.Color(1, 1, 1)
    assert a != b and not (a == b)
    assert a == a


# ---- RectFrame ---------------------------------------------------------------
def test_rectframe_default_repr():
    assert repr(kav.RectFrame()) == "RectFrame(x=0.000000, y=0.000000, width=0.000000, height=0.000000)"


def test_rectframe_arguments_positional_and_keyword():
    r = kav.RectFrame(1, 2, 3, 4)
    assert (r.x, r.y, r.width, r.height) == (1, 2, 3, 4)
    r = kav.RectFrame(height=7.5, x=1)
    assert (r.x, r.y, r.width, r.height) == (1, 0, 0, 7.5)
    assert repr(r) == "RectFrame(x=1.000000, y=0.000000, width=0.000000, height=7.500000)"


def test_rectframe_properties_are_writable():
    r = kav.RectFrame()
    r.x, r.y, r.width, r.height = 10, 20, -30, 40.5
    assert (r.x, r.y, r.width, r.height) == (10, 20, -30, 40.5)
    with pytest.raises(TypeError):
        r.width = None


def test_rectframe_rejects_wrong_types():
    with pytest.raises(TypeError):
        kav.RectFrame("a")
    with pytest.raises(TypeError):
        kav.RectFrame(1, 2, 3, 4, 5)


# ---- Theme -------------------------------------------------------------------
THEME_FIELDS = ["background", "primary", "surface", "surface_hover", "surface_active", "text", "border"]


def test_new_theme_is_white():
    t = kav.Theme()
    for name in THEME_FIELDS:
        c = getattr(t, name)
        assert isinstance(c, kav.Color)
        assert (c.r, c.g, c.b, c.a) == (1, 1, 1, 1), name


def test_theme_colors_refer_into_the_theme():
    t = kav.Theme()
    c = t.primary
    c.r = 0.25
    assert t.primary.r == 0.25
    t.primary = kav.Color(0, 0, 0)
    assert c.r == 0.0  # the assignment copied into the storage c refers to
    assert t.surface.r == 1.0  # the other colours are untouched


def test_theme_color_keeps_its_theme_alive():
    c = kav.Theme().border
    import gc

    gc.collect()
    c.g = 0.5
    assert c.g == 0.5 and c.r == 1.0


def test_assigning_a_color_copies_it():
    t = kav.Theme()
    c = kav.Color(0.1, 0.2, 0.3)
    t.text = c
    c.r = 0.9
    assert t.text.r == pytest.approx(0.1)


def test_theme_property_rejects_non_colors():
    t = kav.Theme()
    with pytest.raises(TypeError):
        t.primary = (0, 0, 0)
    assert t.primary.r == 1.0


# ---- enumerations ------------------------------------------------------------
@pytest.mark.parametrize("name", ENUMS)
def test_enum_members_names_and_values(name):
    cls = getattr(kav, name)
    _, members = ENUMS[name]
    assert list(cls.__members__) == list(members)
    for member_name, value in members.items():
        member = getattr(cls, member_name)
        assert cls.__members__[member_name] is member
        assert member.name == member_name
        assert member.value == value
        assert int(member) == value
        assert member != value  # scoped: not equal to integers
        assert member == member
        assert hash(member) == hash(member)


def test_flex_direction_column_is_not_one():
    column = kav.FlexDirection.Column
    assert column != 1
    assert column.value == 1 and int(column) == 1


def test_anchor_bottom_right_value():
    assert kav.Anchor.BottomRight.value == 8


def test_members_of_different_enums_differ():
    assert kav.MainAxisAlignment.Start != kav.CrossAxisAlignment.Start
    assert kav.MainAxisAlignment.Center != kav.Anchor.Center


def test_enums_define_no_arithmetic_or_ordering():
    with pytest.raises(TypeError):
        kav.Anchor.Center + 1
    with pytest.raises(TypeError):
        kav.Anchor.TopLeft < kav.Anchor.Center
    with pytest.raises(TypeError):
        kav.Anchor.Center | kav.Anchor.TopLeft


def test_enum_members_are_usable_as_dict_keys():
    table = {kav.RenderLayer.Popup: "popup", kav.RenderLayer.Content: "content"}
    assert table[kav.RenderLayer.Popup] == "popup"

