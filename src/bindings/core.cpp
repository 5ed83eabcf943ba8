// The value classes Color, RectFrame and Theme and the scoped
// enumerations, registered as Python classes of `_reziz`.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "context/layout_types.h"
#include "style/types.h"
#include "widgets/button_style.h"

#ifdef PYBIND11_HAS_NATIVE_ENUM
#include <pybind11/native_enum.h>
#endif

namespace py = pybind11;

namespace KAVRYN {
namespace {

// The C `%f` format: fixed notation with six decimals.
std::string FormatFixed(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

// Registers a scoped enumeration: members are class attributes only (not
// exported to the module), are not equal to integers and define no
// arithmetic or ordering; `.name`, `.value`, `int()` and `__members__` work.
template <class E>
void BindEnum(py::module_& m, const char* name, const char* doc,
              std::initializer_list<std::pair<const char*, E>> members) {
#ifdef PYBIND11_HAS_NATIVE_ENUM
    // A plain enum.Enum: members compare by identity and are hashable. It has
    // no int() conversion of its own, so `__int__` returning `.value` is added.
    py::native_enum<E> enumeration(m, name, "enum.Enum", doc);
    for (const auto& member : members) enumeration.value(member.first, member.second);
    enumeration.finalize();
    py::object cls = m.attr(name);
    py::cpp_function toInt([](const py::object& self) { return self.attr("value"); }, py::name("__int__"),
                           py::is_method(cls), py::sibling(py::getattr(cls, "__int__", py::none())));
    py::setattr(cls, "__int__", toInt);
#else
    // pybind11 2.x: a scoped py::enum_ without arithmetic compares equal only
    // to members of its own type and already provides `.value` and `int()`.
    py::enum_<E> enumeration(m, name, doc);
    for (const auto& member : members) enumeration.value(member.first, member.second);
#endif
}

void BindColor(py::module_& m) {
    py::class_<Color>(m, "Color", "RGBA 颜色, 各分量范围 0.0~1.0")
        .def(py::init<float, float, float, float>(), py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a") = 1.0f)
        .def(py::init<float, float, float>(), py::arg("r"), py::arg("g"), py::arg("b"))
        .def_readwrite("r", &Color::r)
        .def_readwrite("g", &Color::g)
        .def_readwrite("b", &Color::b)
        .def_readwrite("a", &Color::a)
        .def("__repr__", [](const Color& c) {
            return "Color(r=" + FormatFixed(c.r) + ", g=" + FormatFixed(c.g) + ", b=" + FormatFixed(c.b) +
                   ", a=" + FormatFixed(c.a) + ")";
        });
}

void BindRectFrame(py::module_& m) {
    py::class_<RectFrame>(m, "RectFrame", "矩形区域 (x, y, width, height)")
        .def(py::init<>())
        .def(py::init([](float x, float y, float width, float height) { return RectFrame{x, y, width, height}; }),
             py::arg("x") = 0.0f, py::arg("y") = 0.0f, py::arg("width") = 0.0f, py::arg("height") = 0.0f)
        .def_readwrite("x", &RectFrame::x)
        .def_readwrite("y", &RectFrame::y)
        .def_readwrite("width", &RectFrame::width)
        .def_readwrite("height", &RectFrame::height)
        .def("__repr__", [](const RectFrame& r) {
            return "RectFrame(x=" + FormatFixed(r.x) + ", y=" + FormatFixed(r.y) + ", width=" + FormatFixed(r.width) +
                   ", height=" + FormatFixed(r.height) + ")";
        });
}

void BindTheme(py::module_& m) {
    // def_readwrite returns members with reference_internal: a Color read from
    // a Theme refers into it and keeps it alive; assignment copies the value.
    py::class_<Theme>(m, "Theme", "UI 主题色")
        .def(py::init<>())
        .def_readwrite("background", &Theme::background)
        .def_readwrite("primary", &Theme::primary)
        .def_readwrite("surface", &Theme::surface)
        .def_readwrite("surface_hover", &Theme::surface_hover)
        .def_readwrite("surface_active", &Theme::surface_active)
        .def_readwrite("text", &Theme::text)
        .def_readwrite("border", &Theme::border);
}

}  // namespace

void bind_core(py::module_& m) {
    BindColor(m);
    BindRectFrame(m);
    BindTheme(m);
    BindEnum<Easing>(m, "Easing", "缓动函数类型",
                     {{"Linear", Easing::Linear},
                      {"EaseIn", Easing::EaseIn},
                      {"EaseOut", Easing::EaseOut},
                      {"EaseInOut", Easing::EaseInOut}});
    BindEnum<ButtonStyle>(m, "ButtonStyle", "按钮样式",
                          {{"Default", ButtonStyle::Default},
                           {"Primary", ButtonStyle::Primary},
                           {"Outline", ButtonStyle::Outline}});
    BindEnum<FlexDirection>(m, "FlexDirection", "弹性布局方向",
                            {{"Row", FlexDirection::Row}, {"Column", FlexDirection::Column}});
    BindEnum<MainAxisAlignment>(m, "MainAxisAlignment", "主轴对齐方式",
                                {{"Start", MainAxisAlignment::Start},
                                 {"Center", MainAxisAlignment::Center},
                                 {"End", MainAxisAlignment::End}});
    BindEnum<CrossAxisAlignment>(m, "CrossAxisAlignment", "交叉轴对齐方式",
                                 {{"Auto", CrossAxisAlignment::Auto},
                                  {"Start", CrossAxisAlignment::Start},
                                  {"Center", CrossAxisAlignment::Center},
                                  {"End", CrossAxisAlignment::End}});
    BindEnum<RenderLayer>(m, "RenderLayer", "渲染层级",
                          {{"Backdrop", RenderLayer::Backdrop},
                           {"Content", RenderLayer::Content},
                           {"Chrome", RenderLayer::Chrome},
                           {"Popup", RenderLayer::Popup}});
    BindEnum<Anchor>(m, "Anchor", "锚点位置",
                     {{"TopLeft", Anchor::TopLeft},
                      {"TopCenter", Anchor::TopCenter},
                      {"TopRight", Anchor::TopRight},
                      {"CenterLeft", Anchor::CenterLeft},
                      {"Center", Anchor::Center},
                      {"CenterRight", Anchor::CenterRight},
                      {"BottomLeft", Anchor::BottomLeft},
                      {"BottomCenter", Anchor::BottomCenter},
                      {"BottomRight", Anchor::BottomRight}});
}

}  // namespace KAVRYN
