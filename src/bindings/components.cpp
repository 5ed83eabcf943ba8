// The component methods of UIContext, one registration line per widget.
//
// Each method is a fast keyword entry (fast_call.h). A call runs in this order:
//   1. the context is checked: live (see context_handle.h) and accepting
//      declarations (during a composition pass, on its thread, not inside
//      another declaration);
//   2. every argument is converted: id, the fifteen common properties in
//      their order, then the widget's own in signature order; the first
//      invalid value raises and nothing in the context has been touched;
//   3. the node is acquired, the values stored and the node finalized, with
//      no Python code run in between except the release of the node's
//      previous callbacks, during which declarations are refused.
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/common_params.h"
#include "bindings/context_handle.h"
#include "bindings/fast_call.h"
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

// The node's id: a str (or bytes), as for every string property, but a
// wrong type is a TypeError as for any missing or misplaced argument.
std::string ParseId(PyObject* value) {
    if (!PyUnicode_Check(value) && !PyBytes_Check(value)) {
        PyErr_Format(PyExc_TypeError, "id: expected a str, got %s", Py_TYPE(value)->tp_name);
        throw py::error_already_set();
    }
    return parse_string(value, "id");
}

// ---- one component ----

template <class Node>
struct BuilderOf {
    using Type = typename Node::Builder;
};
template <>
struct BuilderOf<PanelNode> {
    using Type = PanelBuilder;
};

// A panel declares no properties of its own.
struct NoProperties {
    static constexpr auto Fields() { return std::tuple<>(); }
};

template <class Tuple, class F, std::size_t... I>
void ForEachIndexed(const Tuple& tuple, F&& f, std::index_sequence<I...>) {
    (f(std::integral_constant<std::size_t, I>(), std::get<I>(tuple)), ...);
}
template <class Tuple, class F>
void ForEachIndexed(const Tuple& tuple, F&& f) {
    ForEachIndexed(tuple, std::forward<F>(f), std::make_index_sequence<std::tuple_size<Tuple>::value>());
}

template <class Node, class Properties>
class Component {
public:
    // Adds the method `name` to the UIContext class.
    static void Register(py::class_<ContextHandle>& cls, const char* name, const char* doc) {
        name_ = name;
        SignatureLine signature(name, "id", "Id");
        keywords_.add("id");
        ForEachIndexed(kFields, [&](auto, const auto& field) {
            using Value = typename std::decay_t<decltype(field)>::Value;
            keywords_.add(field.keyword);
            signature.optional(field.keyword, Convert<Value>::TypeText);
        });
        for (int i = 0; i < kCommonCount; ++i) {
            keywords_.add(kCommonKeywords[i]);
            signature.optional(kCommonKeywords[i], kCommonTypeTexts[i]);
        }
        doc_ = signature.withDoc(doc);
        method_ = PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Call)),
                              METH_FASTCALL | METH_KEYWORDS, doc_.c_str()};
        AddFastMethod(cls, method_);
    }

private:
    static constexpr auto kFields = Properties::Fields();
    static constexpr int kOwnCount = static_cast<int>(std::tuple_size<decltype(kFields)>::value);
    static constexpr int kSlotCount = 1 + kOwnCount + kCommonCount;

    static PyObject* Call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* slots[kSlotCount] = {};
        if (!CollectArguments(keywords_, name_, args, PyVectorcall_NARGS(nargs), kwnames, slots)) return nullptr;
        UIContext* context = DeclaringContext(self);
        if (context == nullptr) return nullptr;
        const UIContext::DeclarationScope scope(*context);
        if (!RunConverting([&] { Declare(*context, slots); })) return nullptr;
        Py_RETURN_NONE;
    }

    static void Declare(UIContext& context, PyObject* const* slots) {
        const std::string id = ParseId(slots[0]);
        CommonValues common;
        for (int i = 0; i < kCommonCount; ++i) {
            if (Given(slots[1 + kOwnCount + i])) common.convert(i, slots[1 + kOwnCount + i]);
        }
        Properties values;
        std::uint64_t given = 0;
        ForEachIndexed(kFields, [&](auto index, const auto& field) {
            PyObject* slot = slots[1 + index];
            if (!Given(slot)) return;
            using Value = typename std::decay_t<decltype(field)>::Value;
            values.*field.field = Convert<Value>::From(slot, field.keyword);
            given |= std::uint64_t{1} << index;
        });

        Node& node = context.acquire<Node>(id);
        typename BuilderOf<Node>::Type builder(&context, node);
        common.applyTo(builder);
        ForEachIndexed(kFields, [&](auto index, const auto& field) {
            if ((given >> index) & 1u) StoreProperty(node, node.*field.field, field.member, std::move(values.*field.field));
        });
        builder.build();
    }

    static inline const char* name_ = nullptr;
    static inline KeywordTable keywords_;
    static inline std::string doc_;
    static inline PyMethodDef method_{};
};

}  // namespace

// One line per widget: the Python method name and its docstring.
void bind_components(py::module_&, py::class_<ContextHandle>& cls) {
    Component<PanelNode, NoProperties>::Register(cls, "panel", "创建面板组件");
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
