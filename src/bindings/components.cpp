// The nine component methods of UIContext.
//
// Every method first checks that its context is still live (see
// context_handle.h), then runs the same frame: acquire the node by id (resetting it on
// its first declaration in this pass), apply the fifteen common properties,
// then the widget's own properties in signature order, then finalizeBuild.
// The first invalid value raises out of the method; what was applied before
// it stays, but the node is neither placed in the open layout nor committed.
#include <string>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/common_params.h"
#include "bindings/context_handle.h"
#include "bindings/props.h"
#include "context/ui_context.h"
#include "widgets/button.h"
#include "widgets/checkbox.h"
#include "widgets/input_box.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/progress_bar.h"
#include "widgets/segmented_control.h"
#include "widgets/slider.h"
#include "widgets/switch.h"

namespace py = pybind11;

namespace KAVRYN {
namespace {

py::arg_v Optional(const char* name) { return py::arg(name) = py::none(); }

void py_panel(UIContext& ctx, const std::string& id, KAVRYN_COMMON_PARAMS) {
    PanelNode& node = ctx.acquire<PanelNode>(id);
    PanelBuilderBase<PanelNode> builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    builder.build();
}

void py_label(UIContext& ctx, const std::string& id, const py::object& text, const py::object& font_size,
              const py::object& color, KAVRYN_COMMON_PARAMS) {
    LabelNode& node = ctx.acquire<LabelNode>(id);
    LabelNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!text.is_none()) builder.text(parse_string(text));
    if (!font_size.is_none()) builder.fontSize(parse_float(font_size));
    if (!color.is_none()) builder.color(parse_color(color));
    builder.build();
}

void py_button(UIContext& ctx, const std::string& id, const py::object& text, const py::object& font_size,
               const py::object& style, const py::object& icon, const py::object& text_color,
               const py::object& on_click, KAVRYN_COMMON_PARAMS) {
    ButtonNode& node = ctx.acquire<ButtonNode>(id);
    ButtonNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!text.is_none()) builder.text(parse_string(text));
    if (!font_size.is_none()) builder.fontSize(parse_float(font_size));
    if (!style.is_none()) builder.style(style.cast<ButtonStyle>());
    if (!icon.is_none()) builder.icon(parse_string(icon));
    if (!text_color.is_none()) builder.textColor(parse_color(text_color));
    if (!on_click.is_none()) builder.onClick(PyVoidCallback(AsCallable(on_click)));
    builder.build();
}

void py_input(UIContext& ctx, const std::string& id, const py::object& text, const py::object& placeholder,
              const py::object& font_size, const py::object& multiline, const py::object& on_change,
              const py::object& on_enter, KAVRYN_COMMON_PARAMS) {
    InputBoxNode& node = ctx.acquire<InputBoxNode>(id);
    InputBoxNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!text.is_none()) builder.text(parse_string(text));
    if (!placeholder.is_none()) builder.placeholder(parse_string(placeholder));
    if (!font_size.is_none()) builder.fontSize(parse_float(font_size));
    if (!multiline.is_none()) builder.multiline(parse_bool(multiline));
    if (!on_change.is_none()) builder.onChange(PyStringCallback(AsCallable(on_change)));
    if (!on_enter.is_none()) builder.onEnter(PyVoidCallback(AsCallable(on_enter)));
    builder.build();
}

void py_progress(UIContext& ctx, const std::string& id, const py::object& value, KAVRYN_COMMON_PARAMS) {
    ProgressBarNode& node = ctx.acquire<ProgressBarNode>(id);
    ProgressBarNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!value.is_none()) builder.value(parse_float(value));
    builder.build();
}

void py_slider(UIContext& ctx, const std::string& id, const py::object& value, const py::object& on_change,
               KAVRYN_COMMON_PARAMS) {
    SliderNode& node = ctx.acquire<SliderNode>(id);
    SliderNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!value.is_none()) builder.value(parse_float(value));
    if (!on_change.is_none()) builder.onChange(PyFloatCallback(AsCallable(on_change)));
    builder.build();
}

void py_checkbox(UIContext& ctx, const std::string& id, const py::object& checked, const py::object& text,
                 const py::object& font_size, const py::object& on_change, KAVRYN_COMMON_PARAMS) {
    CheckboxNode& node = ctx.acquire<CheckboxNode>(id);
    CheckboxNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!checked.is_none()) builder.checked(parse_bool(checked));
    if (!text.is_none()) builder.text(parse_string(text));
    if (!font_size.is_none()) builder.fontSize(parse_float(font_size));
    if (!on_change.is_none()) builder.onChange(PyBoolCallback(AsCallable(on_change)));
    builder.build();
}

void py_switcher(UIContext& ctx, const std::string& id, const py::object& checked, const py::object& label,
                 const py::object& font_size, const py::object& on_change, KAVRYN_COMMON_PARAMS) {
    SwitchNode& node = ctx.acquire<SwitchNode>(id);
    SwitchNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!checked.is_none()) builder.checked(parse_bool(checked));
    if (!label.is_none()) builder.label(parse_string(label));
    if (!font_size.is_none()) builder.fontSize(parse_float(font_size));
    if (!on_change.is_none()) builder.onChange(PyBoolCallback(AsCallable(on_change)));
    builder.build();
}

void py_segmented(UIContext& ctx, const std::string& id, const py::object& items, const py::object& selected,
                  const py::object& font_size, const py::object& on_change, KAVRYN_COMMON_PARAMS) {
    SegmentedControlNode& node = ctx.acquire<SegmentedControlNode>(id);
    SegmentedControlNode::Builder builder(&ctx, node);
    apply_common_props(builder, KAVRYN_COMMON_ARGS);
    if (!items.is_none()) builder.items(parse_string_list(items));
    if (!selected.is_none()) builder.selected(parse_int(selected));
    if (!font_size.is_none()) builder.fontSize(parse_float(font_size));
    if (!on_change.is_none()) builder.onChange(PyIntCallback(AsCallable(on_change)));
    builder.build();
}

}  // namespace

void bind_components(py::module_&, py::class_<ContextHandle>& cls) {
    cls.def("panel", OnLiveContext(&py_panel), "创建面板组件", py::arg("id"), KAVRYN_COMMON_PY_ARGS);
    cls.def("label", OnLiveContext(&py_label), "创建文本标签组件", py::arg("id"), Optional("text"), Optional("font_size"),
            Optional("color"), KAVRYN_COMMON_PY_ARGS);
    cls.def("button", OnLiveContext(&py_button), "创建按钮组件", py::arg("id"), Optional("text"), Optional("font_size"),
            Optional("style"), Optional("icon"), Optional("text_color"), Optional("on_click"), KAVRYN_COMMON_PY_ARGS);
    cls.def("input", OnLiveContext(&py_input), "创建输入框组件", py::arg("id"), Optional("text"), Optional("placeholder"),
            Optional("font_size"), Optional("multiline"), Optional("on_change"), Optional("on_enter"),
            KAVRYN_COMMON_PY_ARGS);
    cls.def("progress", OnLiveContext(&py_progress), "创建进度条组件", py::arg("id"), Optional("value"), KAVRYN_COMMON_PY_ARGS);
    cls.def("slider", OnLiveContext(&py_slider), "创建滑块组件", py::arg("id"), Optional("value"), Optional("on_change"),
            KAVRYN_COMMON_PY_ARGS);
    cls.def("checkbox", OnLiveContext(&py_checkbox), "创建复选框组件", py::arg("id"), Optional("checked"), Optional("text"),
            Optional("font_size"), Optional("on_change"), KAVRYN_COMMON_PY_ARGS);
    cls.def("switcher", OnLiveContext(&py_switcher), "创建开关组件", py::arg("id"), Optional("checked"), Optional("label"),
            Optional("font_size"), Optional("on_change"), KAVRYN_COMMON_PY_ARGS);
    cls.def("segmented", OnLiveContext(&py_segmented), "创建分段控制器组件", py::arg("id"), Optional("items"), Optional("selected"),
            Optional("font_size"), Optional("on_change"), KAVRYN_COMMON_PY_ARGS);
}

}  // namespace KAVRYN
