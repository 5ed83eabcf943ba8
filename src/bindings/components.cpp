// The component methods of UIContext, one registration line per widget
// (component.h makes each method from the widget's property table).
#include <string>
#include <unordered_map>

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

// The type is checked here so that a wrong one is a TypeError naming it, such as "id: expected a
// str, got int" for ctx.label(5). Both str and bytes then go through parse_string, like any string
// property.
std::string ParseId(PyObject* value) {
    if (!PyUnicode_Check(value) && !PyBytes_Check(value)) {
        PyErr_Format(PyExc_TypeError, "id: expected a str, got %s", Py_TYPE(value)->tp_name);
        throw py::error_already_set();
    }
    return parse_string(value, "id");
}

namespace {

// Maps a node's TypeName to the method that declares it. NoteDeclaringMethod fills it as each
// component is registered, and a type noted twice keeps the later method.
std::unordered_map<std::string, std::string>& DeclaringMethods() {
    static std::unordered_map<std::string, std::string> methods;
    return methods;
}

}  // namespace

void NoteDeclaringMethod(const char* typeName, const char* method) { DeclaringMethods()[typeName] = method; }

// An earlier type that was never noted shows as "?". For ctx.label("a") followed by
// ctx.button("a"), the message reads "declared by ctx.label (…) and again by ctx.button (…)", with
// each method followed by its node's TypeName.
void RefuseDuplicateId(const std::string& id, const char* earlierType, const char* typeName, const char* method) {
    const auto earlierMethod = DeclaringMethods().find(earlierType);
    const std::string earlier = earlierMethod == DeclaringMethods().end() ? "?" : earlierMethod->second;
    throw py::value_error("duplicate id '" + id + "' in one composition: declared by ctx." + earlier + " (" +
                          earlierType + ") and again by ctx." + method + " (" + typeName +
                          "); every node needs an id of its own");
}

void CheckDeclaredValues(const InputBoxProperties& values) {
    // Python's own strict decoder: it refuses exactly what str() could not hold.
    PyObject* decoded = PyUnicode_DecodeUTF8(values.text.data(), static_cast<Py_ssize_t>(values.text.size()), "strict");
    if (decoded != nullptr) {
        Py_DECREF(decoded);
        return;
    }
    // Captures and clears the UnicodeDecodeError left by the failed decode, so the caller sees a
    // ValueError whose text ends with that error's message.
    const py::error_already_set error;
    throw py::value_error("text: expected valid UTF-8, " + std::string(py::str(error.value())));
}

// One line per widget: the Python method name and its docstring.
void bind_components(py::module_&, py::class_<ContextHandle>& cls) {
    // Each Register also notes its node type's method for the duplicate-id message. Every
    // Component instantiation keeps its own static keyword table, name and method definition, so
    // the nine methods share none of them.
    Component<PanelNode, PanelProperties>::Register(cls, "panel", "创建面板组件");
    Component<LabelNode, LabelProperties>::Register(cls, "label", "创建文本标签组件");
    Component<ButtonNode, ButtonProperties>::Register(cls, "button", "创建按钮组件");
    Component<InputBoxNode, InputBoxProperties>::Register(cls, "input", "创建输入框组件");
    Component<ProgressBarNode, ProgressBarProperties>::Register(cls, "progress", "创建进度条组件");
    Component<SliderNode, SliderProperties>::Register(cls, "slider", "创建滑块组件");
    Component<CheckboxNode, CheckboxProperties>::Register(cls, "checkbox", "创建复选框组件");
    Component<SwitchNode, SwitchProperties>::Register(cls, "switcher", "创建开关组件");
    Component<SegmentedControlNode, SegmentedControlProperties>::Register(cls, "segmented", "创建分段控制器组件");
}

}  // namespace KAVRYN
