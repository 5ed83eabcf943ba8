// The component methods of UIContext, one registration line per widget
// (component.h makes each method from the widget's property table).
#include <string>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/component.h"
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

std::string ParseId(PyObject* value) {
    if (!PyUnicode_Check(value) && !PyBytes_Check(value)) {
        PyErr_Format(PyExc_TypeError, "id: expected a str, got %s", Py_TYPE(value)->tp_name);
        throw py::error_already_set();
    }
    return parse_string(value, "id");
}

namespace {

#define KAVRYN_FONT_KEYWORDS_DOC                                                                   \
    "font: a family name given to register_font, or \"monospace\"; the default fonts when not " \
    "given.\n"                                                                                     \
    "weight: \"regular\" or \"bold\"; bold takes the family's bold file, or thickens the "         \
    "regular outlines where the family has none.\n"

constexpr const char* kLabelDoc =
    "创建文本标签组件\n\n" KAVRYN_FONT_KEYWORDS_DOC
    "align: \"left\", \"center\" or \"right\": where each line sits across the label's width.\n"
    "valign: \"top\", \"center\" or \"bottom\": where the lines sit in the label's height.\n"
    "wrap: True breaks lines at spaces and between CJK characters so that none is wider than the "
    "label (the width comes from size=).\n"
    "max_lines: at most this many lines; the last one kept ends in an ellipsis when text was cut "
    "off or does not fit the width.\n"
    "selectable: True lets the user select the text by dragging or double-clicking a word; Ctrl+A "
    "then selects all and Ctrl+C copies the selection.\n"
    "With align, valign, wrap or max_lines the label is a text block: position is its top-left "
    "corner, size its box (a side left 0 fits the text) and \"\\n\" starts a new line.";
constexpr const char* kButtonDoc = "创建按钮组件\n\n" KAVRYN_FONT_KEYWORDS_DOC;
constexpr const char* kInputDoc = "创建输入框组件\n\n" KAVRYN_FONT_KEYWORDS_DOC;

#undef KAVRYN_FONT_KEYWORDS_DOC

}  // namespace

// One line per widget: the Python method name and its docstring.
void bind_components(py::module_&, py::class_<ContextHandle>& cls) {
    Component<PanelNode, NoProperties>::Register(cls, "panel", "创建面板组件");
    Component<LabelNode, LabelProperties>::Register(cls, "label", kLabelDoc);
    Component<ButtonNode, ButtonProperties>::Register(cls, "button", kButtonDoc);
    Component<InputBoxNode, InputBoxProperties>::Register(cls, "input", kInputDoc);
    Component<ProgressBarNode, ProgressBarProperties>::Register(cls, "progress", "创建进度条组件");
    Component<SliderNode, SliderProperties>::Register(cls, "slider", "创建滑块组件");
    Component<CheckboxNode, CheckboxProperties>::Register(cls, "checkbox", "创建复选框组件");
    Component<SwitchNode, SwitchProperties>::Register(cls, "switcher", "创建开关组件");
    Component<SegmentedControlNode, SegmentedControlProperties>::Register(cls, "segmented", "创建分段控制器组件");
}

}  // namespace KAVRYN
