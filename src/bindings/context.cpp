// The UIContext class and its row/column layout methods.
#include <exception>
#include <stdexcept>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/context_handle.h"
#include "bindings/props.h"
#include "context/ui_context.h"

namespace py = pybind11;

namespace KAVRYN {
namespace {

// The keyword values of row/column, converted before the layout exists.
struct LayoutValues {
    LayoutBuildInfo info;
    float gap = 0.0f;
    Sides padding;
    MainAxisAlignment justifyContent = MainAxisAlignment::Start;
    CrossAxisAlignment alignItems = CrossAxisAlignment::Auto;
};

// Reads the keyword arguments in the fixed order position, size, flex,
// margin, gap, padding, justify_content, align_items; `None` is skipped and
// the first invalid value raises.
LayoutValues ParseLayoutValues(const py::object& position, const py::object& size, const py::object& flex,
                               const py::object& margin, const py::object& gap, const py::object& padding,
                               const py::object& justifyContent, const py::object& alignItems) {
    LayoutValues values;
    LayoutBuildInfo& info = values.info;
    if (!position.is_none()) {
        const auto xy = parse_float_pair(position, "position");
        info.x = xy.first;
        info.y = xy.second;
        info.hasX = info.hasY = true;
    }
    if (!size.is_none()) {
        const auto wh = parse_float_pair(size, "size");
        info.width = wh.first;
        info.height = wh.second;
        info.hasWidth = info.hasHeight = true;
    }
    if (!flex.is_none()) info.flex = clamp_non_negative(parse_float(flex, "flex"));
    if (!margin.is_none()) {
        parse_sides(margin, "margin").storeInto(info.marginLeft, info.marginTop, info.marginRight, info.marginBottom);
    }
    if (!gap.is_none()) values.gap = clamp_non_negative(parse_float(gap, "gap"));
    if (!padding.is_none()) values.padding = parse_sides(padding, "padding");
    if (!justifyContent.is_none()) {
        values.justifyContent = parse_enum<MainAxisAlignment>(justifyContent, "justify_content", "a MainAxisAlignment");
    }
    if (!alignItems.is_none()) {
        values.alignItems = parse_enum<CrossAxisAlignment>(alignItems, "align_items", "a CrossAxisAlignment");
    }
    return values;
}

// The context of a handle that may declare now; RuntimeError otherwise.
UIContext& DeclaringContext(const ContextHandle& handle) {
    UIContext& context = handle.get();
    if (const char* refusal = context.declarationRefusal()) throw std::runtime_error(refusal);
    return context;
}

// row/column: convert, then create, configure, open, run the content, close.
// A failing argument raises before the layout exists; an exception inside
// `content` is reported and swallowed so the layout is always closed.
void py_layout(const ContextHandle& handle, FlexDirection direction, const py::function& content,
               const py::object& position, const py::object& size, const py::object& flex, const py::object& margin,
               const py::object& gap, const py::object& padding, const py::object& justifyContent,
               const py::object& alignItems) {
    UIContext& context = DeclaringContext(handle);
    LayoutValues values;
    {
        const UIContext::DeclarationScope converting(context);
        values = ParseLayoutValues(position, size, flex, margin, gap, padding, justifyContent, alignItems);
    }
    UIContext::LayoutState* layout = context.createLayout(direction);
    layout->info = values.info;
    layout->gap = values.gap;
    values.padding.storeInto(layout->paddingLeft, layout->paddingTop, layout->paddingRight, layout->paddingBottom);
    layout->justifyContent = values.justifyContent;
    layout->alignItems = values.alignItems;

    context.beginLayout(layout);
    try {
        content();
    } catch (py::error_already_set& error) {
        ReportPythonError(error, "PyKAV 布局 content 回调异常:");
    }
    context.endLayout(layout);
}

template <FlexDirection Direction>
void BindLayoutMethod(py::class_<ContextHandle>& cls, const char* name, const char* doc) {
    cls.def(
        name,
        [](const ContextHandle& handle, const py::function& content, const py::object& position, const py::object& size,
           const py::object& flex, const py::object& margin, const py::object& gap, const py::object& padding,
           const py::object& justifyContent, const py::object& alignItems) {
            py_layout(handle, Direction, content, position, size, flex, margin, gap, padding, justifyContent,
                      alignItems);
        },
        doc, py::arg("content"), py::arg("position") = py::none(), py::arg("size") = py::none(),
        py::arg("flex") = py::none(), py::arg("margin") = py::none(), py::arg("gap") = py::none(),
        py::arg("padding") = py::none(), py::arg("justify_content") = py::none(),
        py::arg("align_items") = py::none());
}

}  // namespace

py::class_<ContextHandle> bind_context(py::module_& m) {
    // No constructor: the only instances are made by run_app, one per run,
    // and handed to compose.
    py::class_<ContextHandle> cls(m, "UIContext", "UI 上下文, 管理所有组件和布局");
    BindLayoutMethod<FlexDirection::Row>(cls, "row", "创建水平行布局");
    BindLayoutMethod<FlexDirection::Column>(cls, "column", "创建垂直列布局");
    return cls;
}

}  // namespace KAVRYN
