// The component methods of UIContext, one registration line per widget.
//
// Each method is a METH_FASTCALL | METH_KEYWORDS function: keyword names are
// matched against the component's interned names by pointer (by value only
// for names that are not interned), so no name string is built per call.
// A call runs in this order:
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

// ---- keyword matching ----

// The keywords of one component in signature order: id, its own, the common ones.
class KeywordTable {
public:
    void add(const char* name) {
        names_.push_back(name);
        interned_.push_back(PyUnicode_InternFromString(name));  // kept for the interpreter's lifetime
    }
    int size() const { return static_cast<int>(names_.size()); }
    const char* name(int index) const { return names_[static_cast<std::size_t>(index)]; }

    // The index of keyword `key`, or -1.
    int find(PyObject* key) const {
        for (int i = 0; i < size(); ++i) {
            if (interned_[static_cast<std::size_t>(i)] == key) return i;
        }
        for (int i = 0; i < size(); ++i) {
            if (PyUnicode_Compare(interned_[static_cast<std::size_t>(i)], key) == 0) return i;
        }
        PyErr_Clear();
        return -1;
    }

private:
    std::vector<const char*> names_;
    std::vector<PyObject*> interned_;
};

// Spreads positional and keyword arguments into one slot per keyword
// (nullptr = not passed); false with TypeError set on a misuse.
bool CollectArguments(const KeywordTable& table, const char* method, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames, PyObject** slots) {
    if (nargs > table.size()) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %d arguments (%zd given)", method, table.size(), nargs);
        return false;
    }
    for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];
    const Py_ssize_t keywordCount = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
    for (Py_ssize_t k = 0; k < keywordCount; ++k) {
        PyObject* key = PyTuple_GET_ITEM(kwnames, k);
        const int index = table.find(key);
        if (index < 0) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", method, key);
            return false;
        }
        if (slots[index] != nullptr) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", method, table.name(index));
            return false;
        }
        slots[index] = args[nargs + k];
    }
    if (slots[0] == nullptr) {
        PyErr_Format(PyExc_TypeError, "%s() missing required argument 'id'", method);
        return false;
    }
    return true;
}

bool Given(PyObject* slot) { return slot != nullptr && slot != Py_None; }

// The node's id: a str (or bytes), as for every string property, but a
// wrong type is a TypeError as for any missing or misplaced argument.
std::string ParseId(PyObject* value) {
    if (!PyUnicode_Check(value) && !PyBytes_Check(value)) {
        PyErr_Format(PyExc_TypeError, "id: expected a str, got %s", Py_TYPE(value)->tp_name);
        throw py::error_already_set();
    }
    return parse_string(value, "id");
}

// The context a component method may declare into, or nullptr with
// RuntimeError set.
UIContext* DeclaringContext(PyObject* self) {
    try {
        UIContext& context = py::handle(self).cast<const ContextHandle&>().get();
        if (const char* refusal = context.declarationRefusal()) {
            PyErr_SetString(PyExc_RuntimeError, refusal);
            return nullptr;
        }
        return &context;
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_RuntimeError, error.what());
        return nullptr;
    }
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
        keywords_.add("id");
        ForEachIndexed(kFields, [](auto, const auto& field) { keywords_.add(field.keyword); });
        for (const char* keyword : kCommonKeywords) keywords_.add(keyword);
        doc_ = Signature() + "\n\n" + doc;
        method_ = PyMethodDef{name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Call)),
                              METH_FASTCALL | METH_KEYWORDS, doc_.c_str()};
        PyObject* descriptor = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &method_);
        if (descriptor == nullptr) throw py::error_already_set();
        py::setattr(cls, name, py::reinterpret_steal<py::object>(descriptor));
    }

private:
    static constexpr auto kFields = Properties::Fields();
    static constexpr int kOwnCount = static_cast<int>(std::tuple_size<decltype(kFields)>::value);
    static constexpr int kSlotCount = 1 + kOwnCount + kCommonCount;

    // "label(self: _reziz.UIContext, id: str, text: str | None = None, ...) -> None"
    static std::string Signature() {
        std::string text = std::string(name_) + "(self: _reziz.UIContext, id: str";
        auto optional = [&text](const char* keyword, const char* type) {
            text.append(", ").append(keyword).append(": ").append(type).append(" | None = None");
        };
        ForEachIndexed(kFields, [&](auto, const auto& field) {
            using Value = typename std::decay_t<decltype(field)>::Value;
            optional(field.keyword, Convert<Value>::TypeText);
        });
        for (int i = 0; i < kCommonCount; ++i) optional(kCommonKeywords[i], kCommonTypeTexts[i]);
        return text + ") -> None";
    }

    static PyObject* Call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* slots[kSlotCount] = {};
        if (!CollectArguments(keywords_, name_, args, PyVectorcall_NARGS(nargs), kwnames, slots)) return nullptr;
        UIContext* context = DeclaringContext(self);
        if (context == nullptr) return nullptr;
        const UIContext::DeclarationScope scope(*context);
        try {
            Declare(*context, slots);
        } catch (py::error_already_set& error) {
            error.restore();
            return nullptr;
        } catch (py::builtin_exception& error) {
            error.set_error();
            return nullptr;
        } catch (const std::exception& error) {
            PyErr_SetString(PyExc_RuntimeError, error.what());
            return nullptr;
        }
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
