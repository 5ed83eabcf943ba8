// The UIContext class and its row/column layout methods.
#include <exception>
#include <stdexcept>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/component.h"
#include "bindings/context_handle.h"
#include "bindings/fast_call.h"
#include "bindings/props.h"
#include "context/ui_context.h"
#include "host/key_chord.h"

namespace py = pybind11;

namespace KAVRYN {
namespace {

// The keyword values of row/column, converted before the layout exists.
struct LayoutValues {
    // Holds position, size, flex and margin, which are copied to the layout as one block; the
    // fields below are set on it one by one.
    LayoutBuildInfo info;
    float gap = 0.0f;
    Sides padding;
    MainAxisAlignment justifyContent = MainAxisAlignment::Start;
    CrossAxisAlignment alignItems = CrossAxisAlignment::Auto;
};

// Slot indices into the collected argument array. Both tables below follow this order, so a
// keyword added here needs an entry in each table at the same index.
enum LayoutSlot { Content, Position, Size, Flex, Margin, Gap, Padding, JustifyContent, AlignItems, LayoutSlotCount };
const char* const kLayoutKeywords[LayoutSlotCount] = {"content", "position", "size", "flex", "margin",
                                                      "gap", "padding", "justify_content", "align_items"};
// The type names shown for each keyword in the generated signature docstring.
const char* const kLayoutTypeTexts[LayoutSlotCount] = {"Callback", "Pair", "Pair", "float", "Sides",
                                                       "float", "Sides", "MainAxisAlignment", "CrossAxisAlignment"};

// Reads the keyword values in the fixed order position, size, flex, margin,
// gap, padding, justify_content, align_items; the first invalid one raises.
LayoutValues ParseLayoutValues(PyObject* const* slots) {
    LayoutValues values;
    LayoutBuildInfo& info = values.info;
    // A pair always sets both axes: position=(10, 20) gives x 10 and y 20 and marks both as given.
    if (Given(slots[Position])) {
        const auto xy = parse_float_pair(slots[Position], "position");
        info.x = xy.first;
        info.y = xy.second;
        info.hasX = info.hasY = true;
    }
    if (Given(slots[Size])) {
        const auto wh = parse_float_pair(slots[Size], "size");
        info.width = wh.first;
        info.height = wh.second;
        info.hasWidth = info.hasHeight = true;
    }
    if (Given(slots[Flex])) info.flex = clamp_non_negative(parse_float(slots[Flex], "flex"));
    // The sides are stored in the order left, top, right, bottom.
    if (Given(slots[Margin])) {
        parse_sides(slots[Margin], "margin")
            .storeInto(info.marginLeft, info.marginTop, info.marginRight, info.marginBottom);
    }
    if (Given(slots[Gap])) values.gap = clamp_non_negative(parse_float(slots[Gap], "gap"));
    if (Given(slots[Padding])) values.padding = parse_sides(slots[Padding], "padding");
    // Alignments left out keep the defaults Start and Auto.
    if (Given(slots[JustifyContent])) {
        values.justifyContent =
            parse_enum<MainAxisAlignment>(slots[JustifyContent], "justify_content", "a MainAxisAlignment");
    }
    if (Given(slots[AlignItems])) {
        values.alignItems = parse_enum<CrossAxisAlignment>(slots[AlignItems], "align_items", "a CrossAxisAlignment");
    }
    return values;
}

// Opens the layout, runs the content, closes the layout.
void RunLayout(UIContext& context, FlexDirection direction, const LayoutValues& values, PyObject* content) {
    // Every value is set on the new layout before beginLayout. endLayout follows unconditionally,
    // because RunLayoutContent reports content exceptions instead of propagating them.
    UIContext::LayoutState* layout = context.createLayout(direction);
    layout->info = values.info;
    layout->gap = values.gap;
    values.padding.storeInto(layout->paddingLeft, layout->paddingTop, layout->paddingRight, layout->paddingBottom);
    layout->justifyContent = values.justifyContent;
    layout->alignItems = values.alignItems;

    context.beginLayout(layout);
    RunLayoutContent(content);
    context.endLayout(layout);
}

// row/column as fast keyword entries: content first (TypeError when it is
// not callable), then every value converted before the layout exists.
template <FlexDirection Direction>
class LayoutMethod {
public:
    // The keywords are added in LayoutSlot order, so a slot index found by CollectArguments
    // matches the enum. Content enters the signature as the leading parameter, like a component's
    // id; the rest are optional keywords.
    static void Register(py::class_<ContextHandle>& cls, const char* name, const char* doc) {
        name_ = name;
        SignatureLine signature(name, kLayoutKeywords[0], kLayoutTypeTexts[0]);
        keywords_.add(kLayoutKeywords[0]);
        for (int i = 1; i < LayoutSlotCount; ++i) {
            keywords_.add(kLayoutKeywords[i]);
            signature.optional(kLayoutKeywords[i], kLayoutTypeTexts[i]);
        }
        AddFastMethod(cls, name, &Call, signature.withDoc(doc), method_, doc_);
    }

private:
    // Slots not passed stay null. On an argument or context error, Python's error is already set
    // and returning nullptr raises it.
    static PyObject* Call(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
        PyObject* slots[LayoutSlotCount] = {};
        if (!CollectArguments(keywords_, name_, args, PyVectorcall_NARGS(nargs), kwnames, slots)) return nullptr;
        UIContext* context = DeclaringContext(self);
        if (context == nullptr) return nullptr;
        LayoutValues values;
        {
            // Declarations are refused only while converting; the scope ends before the content
            // runs, so the content can declare nodes. A conversion error returns before
            // createLayout, leaving the context untouched.
            const UIContext::DeclarationScope converting(*context);
            const bool converted = RunConverting([&] {
                parse_callable(slots[Content], "content");
                values = ParseLayoutValues(slots);
            });
            if (!converted) return nullptr;
        }
        const py::object content = py::reinterpret_borrow<py::object>(slots[Content]);  // alive while it runs
        // Direction is the template argument; row and column differ only here and in their static
        // tables.
        RunLayout(*context, Direction, values, content.ptr());
        Py_RETURN_NONE;
    }

    static inline const char* name_ = nullptr;
    static inline KeywordTable keywords_;
    static inline std::string doc_;
    static inline PyMethodDef method_{};
};

// The context accepting declarations now, or the pending error raised.
UIContext& Declaring(const py::object& self) {
    UIContext* context = DeclaringContext(self.ptr());
    if (context == nullptr) throw py::error_already_set();
    return *context;
}

// The checks run in the order context, keys, callback, and each failure raises before addShortcut,
// so a rejected call registers nothing. The PyVoidCallback holds its own reference to the
// callable.
void DeclareShortcut(const py::object& self, const std::string& keys, const py::object& callback) {
    UIContext& context = Declaring(self);
    KeyChord chord;
    std::string error;
    if (!ParseKeyChord(keys, chord, error)) throw py::value_error("shortcut: " + error);
    parse_callable(callback.ptr(), "callback");
    context.addShortcut(chord.key, chord.modifierBits, PyVoidCallback(py::reinterpret_borrow<py::function>(callback)));
}

// Checks the context, then that callback is callable. The PyKeyCallback keeps a strong reference
// to the callable.
void DeclareKeyHandler(const py::object& self, const py::object& callback) {
    UIContext& context = Declaring(self);
    parse_callable(callback.ptr(), "callback");
    context.setKeyHandler(PyKeyCallback(py::reinterpret_borrow<py::function>(callback)));
}

void RequestFocus(const py::object& self, const py::object& id) {
    UIContext& context = Declaring(self);
    // The id follows ParseId's rules (a TypeError for a non-str) and is passed through fullId
    // before the request.
    context.requestFocus(context.fullId(ParseId(id.ptr())));
}

// These are ordinary pybind11 methods, unlike row, column and the components, so their argument
// conversion and errors are pybind11's own.
void bind_keyboard(py::class_<ContextHandle>& cls) {
    cls.def("shortcut", &DeclareShortcut,
            "Declares a keyboard shortcut for this pass: callback() runs once each time the key combination "
            "is pressed, while the shortcut is declared. keys: a combination such as 'ctrl+s', 'f5', "
            "'delete' or 'ctrl+shift+z' (modifiers ctrl, shift, alt, super; spelled as testing.App.press "
            "takes them); it fires only with exactly these modifiers held, and not while a focused input "
            "uses the same keys for editing. callback: called with no arguments. ValueError for an unknown "
            "key name.",
            py::arg("keys"), py::arg("callback"));
    cls.def("on_key", &DeclareKeyHandler,
            "Declares the handler of the keys nothing else used in this pass (no focused widget, input or "
            "shortcut took them). callback(key, modifiers, text): key is the key's name as shortcuts spell "
            "it ('a', 'f5', 'escape', 'pageup'), modifiers a tuple of the modifiers held ('ctrl', 'shift', "
            "'alt', 'super' in that order), text the text the key typed ('' for keys that type nothing). "
            "Returning True says the key was handled: an Escape handled here does not close the window.",
            py::arg("callback"));
    cls.def("focus", &RequestFocus,
            "Moves the keyboard focus to the node with this id in the next update (with the focus ring), "
            "if it is declared, visible, enabled and focusable then; an input so focused takes typing at once.",
            py::arg("id"));
}

}  // namespace

// Only row, column and the keyboard methods are added here; the component, scroll and image
// methods are added later to the returned object.
py::class_<ContextHandle> bind_context(py::module_& m) {
    // No constructor: the only instances are made by run_app, one per run,
    // and handed to compose.
    py::class_<ContextHandle> cls(m, "UIContext", "UI 上下文, 管理所有组件和布局");
    // Each Direction instantiates LayoutMethod anew, so row and column keep separate static
    // keyword tables and method definitions.
    LayoutMethod<FlexDirection::Row>::Register(cls, "row", "创建水平行布局");
    LayoutMethod<FlexDirection::Column>::Register(cls, "column", "创建垂直列布局");
    bind_keyboard(cls);
    return cls;
}

}  // namespace KAVRYN
