// The value parsers shared by the layout and component bindings.
#include "bindings/props.h"

#include <cfloat>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "renderer/text_families.h"

namespace py = pybind11;

namespace KAVRYN {
namespace {

// The pending Python error, as the C++ exception the callers expect.
[[noreturn]] void ThrowPending() { throw py::error_already_set(); }

// A tuple is used as it is; any other iterable goes through the interpreter's
// sequence-to-tuple conversion. A non-iterable is the interpreter's
// TypeError, with the keyword and what it takes in front.
py::tuple AsTuple(py::handle value, const char* key, const char* what) {
    // A tuple is borrowed as it is, with no copy.
    if (PyTuple_Check(value.ptr())) return py::reinterpret_borrow<py::tuple>(value);
    // Iterability is checked first so that the error names the keyword. PySequence_Tuple would
    // raise its own TypeError without it.
    if (Py_TYPE(value.ptr())->tp_iter == nullptr && !PySequence_Check(value.ptr())) {
        PyErr_Format(PyExc_TypeError, "%s: expected %s, got %s ('%s' object is not iterable)", key, what,
                     Py_TYPE(value.ptr())->tp_name, Py_TYPE(value.ptr())->tp_name);
        ThrowPending();
    }
    // This consumes an iterator or generator. An error raised while iterating propagates
    // unchanged.
    PyObject* tuple = PySequence_Tuple(value.ptr());
    if (tuple == nullptr) ThrowPending();
    return py::reinterpret_steal<py::tuple>(tuple);
}

// Doubles beyond the float range become +-inf, as the hardware rounds them
// (a plain cast of such a value is undefined).
float ToFloat(double value) {
    // For example, 1e39 gives +inf. NaN fails both comparisons and is cast, so it stays NaN.
    if (value > static_cast<double>(FLT_MAX)) return std::numeric_limits<float>::infinity();
    if (value < -static_cast<double>(FLT_MAX)) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

PyNumberMethods* NumberMethods(py::handle value) { return Py_TYPE(value.ptr())->tp_as_number; }

bool IsStringLike(py::handle value) {
    PyObject* object = value.ptr();
    return PyUnicode_Check(object) || PyBytes_Check(object) || PyByteArray_Check(object);
}

PyTypeObject* ColorType() {
    // Cached on the first call, so Color must be registered (bind_core) before any colour is
    // parsed.
    static PyTypeObject* type = reinterpret_cast<PyTypeObject*>(py::type::of<Color>().ptr());
    return type;
}

}  // namespace

// Raises RuntimeError with the text "key: expected what, got type". For example, opacity="x" gives
// "opacity: expected a float, got str".
void RaiseExpected(const char* key, const char* what, py::handle value) {
    PyErr_Format(PyExc_RuntimeError, "%s: expected %s, got %s", key, what, Py_TYPE(value.ptr())->tp_name);
    ThrowPending();
}

double parse_double(py::handle value, const char* key) {
    PyObject* object = value.ptr();
    // Only exact floats take this path; float subclasses go through their __float__ below.
    if (PyFloat_CheckExact(object)) return PyFloat_AS_DOUBLE(object);
    // bool is an int subclass, so True gives 1.0.
    if (PyLong_Check(object)) {
        const double number = PyLong_AsDouble(object);
        // PyLong_AsDouble fails with OverflowError for ints beyond the double range. That error is
        // replaced by the keyword's own message.
        if (number == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            RaiseExpected(key, "a float (this int is out of range)", value);
        }
        return number;
    }
    const PyNumberMethods* number = NumberMethods(value);
    // str and other objects without __float__ or __index__ are rejected, so "1.5" is not parsed.
    if (number == nullptr || (number->nb_float == nullptr && number->nb_index == nullptr)) {
        RaiseExpected(key, "a float", value);
    }
    const double converted = PyFloat_AsDouble(object);  // runs the value's own __float__ / __index__
    // -1.0 is a valid result, so only a pending error marks failure.
    if (converted == -1.0 && PyErr_Occurred()) ThrowPending();
    return converted;
}

// Parsing as a double first lets ToFloat map values beyond the float range to infinity.
float parse_float(py::handle value, const char* key) { return ToFloat(parse_double(value, key)); }

bool parse_bool(py::handle value, const char* key) {
    PyObject* object = value.ptr();
    // True and False are singletons, so identity settles them.
    if (object == Py_True) return true;
    if (object == Py_False) return false;
    const PyNumberMethods* number = NumberMethods(value);
    // Only a type's nb_bool counts: 0 gives False and 2.5 gives True. list and str have no nb_bool
    // slot and are rejected, even though Python would call them truthy.
    if (number == nullptr || number->nb_bool == nullptr) RaiseExpected(key, "a bool", value);
    const int truth = number->nb_bool(object);
    if (truth < 0) ThrowPending();
    return truth != 0;
}

// ints, bools included, are taken directly. floats, str, bytes and bytearray are rejected even
// though int() accepts them, so 2.5 is never silently truncated. Other objects convert through
// __index__ when present, otherwise through __int__.
int parse_int(py::handle value, const char* key) {
    PyObject* object = value.ptr();
    const PyNumberMethods* number = NumberMethods(value);
    py::object integer;
    if (PyLong_Check(object)) {
        integer = py::reinterpret_borrow<py::object>(value);
    } else if (!PyFloat_Check(object) && !IsStringLike(value) && number != nullptr &&
               (number->nb_index != nullptr || number->nb_int != nullptr)) {
        PyObject* converted = number->nb_index != nullptr ? PyNumber_Index(object) : PyNumber_Long(object);
        if (converted == nullptr) ThrowPending();
        integer = py::reinterpret_steal<py::object>(converted);
    } else {
        RaiseExpected(key, "an int", value);
    }
    int overflow = 0;
    // overflow flags values beyond long long. The range test then limits the result to 32 bits, so
    // 2**31 = 2147483648 is rejected.
    const long long result = PyLong_AsLongLongAndOverflow(integer.ptr(), &overflow);
    if (result == -1 && PyErr_Occurred()) ThrowPending();
    if (overflow != 0 || result < INT_MIN || result > INT_MAX) RaiseExpected(key, "an int in the 32-bit range", value);
    return static_cast<int>(result);
}

std::string parse_string(py::handle value, const char* key) {
    PyObject* object = value.ptr();
    if (PyUnicode_Check(object)) {
        Py_ssize_t size = 0;
        // The size keeps embedded NUL characters. Encoding fails for a lone surrogate, and that
        // error is cleared and replaced.
        const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
        if (utf8 == nullptr) {
            PyErr_Clear();
            RaiseExpected(key, "a str encodable as UTF-8 (no lone surrogates)", value);
        }
        return std::string(utf8, static_cast<std::size_t>(size));
    }
    if (PyBytes_Check(object)) {
        // bytes and bytearray are copied byte for byte, not decoded.
        return std::string(PyBytes_AS_STRING(object), static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
    }
    if (PyByteArray_Check(object)) {
        return std::string(PyByteArray_AS_STRING(object), static_cast<std::size_t>(PyByteArray_GET_SIZE(object)));
    }
    RaiseExpected(key, "a str", value);
}

std::vector<std::string> parse_string_list(py::handle value, const char* key) {
    PyObject* object = value.ptr();
    // String-like values are refused up front; otherwise "abc" would iterate into ["a", "b", "c"].
    if (IsStringLike(value) || (Py_TYPE(object)->tp_iter == nullptr && !PySequence_Check(object))) {
        RaiseExpected(key, "an iterable of str", value);
    }
    PyObject* iterator = PyObject_GetIter(object);
    if (iterator == nullptr) ThrowPending();
    // The owner releases the iterator even when an element's parse throws.
    const py::object owner = py::reinterpret_steal<py::object>(iterator);
    std::vector<std::string> strings;
    // PyIter_Next returns nullptr both at the end and on error; the check after the loop tells the
    // two apart.
    while (PyObject* item = PyIter_Next(iterator)) {
        const py::object element = py::reinterpret_steal<py::object>(item);
        strings.push_back(parse_string(element, key));
    }
    if (PyErr_Occurred()) ThrowPending();
    return strings;
}

py::function parse_callable(py::handle value, const char* key) {
    // Only callability is checked; the arguments the callable expects are not.
    if (!PyCallable_Check(value.ptr())) {
        PyErr_Format(PyExc_TypeError, "%s: object of type '%s' is not an instance of 'function' (not callable)", key,
                     Py_TYPE(value.ptr())->tp_name);
        ThrowPending();
    }
    // Borrowing takes a new reference, so the returned function keeps the callable alive.
    return py::reinterpret_borrow<py::function>(value);
}

Color parse_color(py::handle value, const char* key) {
    // Only a real tuple counts; a list of three floats falls through and is rejected. A 3-tuple
    // gets alpha 1.0.
    if (PyTuple_Check(value.ptr())) {
        const auto tuple = py::reinterpret_borrow<py::tuple>(value);
        if (tuple.size() == 3) {
            return Color(parse_float(tuple[0], key), parse_float(tuple[1], key), parse_float(tuple[2], key), 1.0f);
        }
        if (tuple.size() == 4) {
            return Color(parse_float(tuple[0], key), parse_float(tuple[1], key), parse_float(tuple[2], key),
                         parse_float(tuple[3], key));
        }
        throw py::value_error("Color tuple 必须包含 3 或 4 个 float 值");
    }
    // PyObject_TypeCheck also accepts Color subclasses. The cast returns a copy of the value.
    if (!PyObject_TypeCheck(value.ptr(), ColorType())) RaiseExpected(key, "a Color or a tuple of 3 or 4 floats", value);
    return value.cast<Color>();
}

std::pair<double, double> parse_double_pair(py::handle value, const char* key) {
    // Any iterable of exactly two numbers is accepted. For example, [1, 2.5] gives (1.0, 2.5).
    const py::tuple tuple = AsTuple(value, key, "a pair of floats");
    if (tuple.size() != 2) throw py::value_error("需要一个包含 2 个 float 的 tuple");
    const double first = parse_double(tuple[0], key);
    const double second = parse_double(tuple[1], key);
    return {first, second};
}

std::pair<float, float> parse_float_pair(py::handle value, const char* key) {
    const auto pair = parse_double_pair(value, key);
    return {ToFloat(pair.first), ToFloat(pair.second)};
}

// A single number sets all four sides. (4, 8) means left = right = 4 and top = bottom = 8. A
// 4-tuple is read as left, top, right, bottom.
Sides parse_sides(py::handle value, const char* key) {
    Sides sides;
    if (PyTuple_Check(value.ptr())) {
        const auto tuple = py::reinterpret_borrow<py::tuple>(value);
        if (tuple.size() == 4) {
            sides.left = parse_float(tuple[0], key);
            sides.top = parse_float(tuple[1], key);
            sides.right = parse_float(tuple[2], key);
            sides.bottom = parse_float(tuple[3], key);
        } else if (tuple.size() == 2) {
            sides.left = sides.right = parse_float(tuple[0], key);
            sides.top = sides.bottom = parse_float(tuple[1], key);
        } else {
            throw py::value_error(std::string(key) + " tuple 必须包含 2 或 4 个 float");
        }
    } else {
        sides.left = sides.top = sides.right = sides.bottom = parse_float(value, key);
    }
    sides.left = clamp_non_negative(sides.left);
    sides.top = clamp_non_negative(sides.top);
    sides.right = clamp_non_negative(sides.right);
    sides.bottom = clamp_non_negative(sides.bottom);
    return sides;
}

// The colour is parsed before the width, so when both are bad the colour's error is the one
// raised.
BorderValue parse_border(py::handle value, const char* key) {
    const py::tuple tuple = AsTuple(value, key, "a tuple (width, colour)");
    if (tuple.size() != 2) throw py::value_error("border 必须是 (width, Color) 的 tuple");
    BorderValue border;
    border.color = parse_color(tuple[1], key);
    border.width = parse_float(tuple[0], key);
    return border;
}

ShadowValue parse_shadow(py::handle value, const char* key) {
    const py::tuple tuple = AsTuple(value, key, "a shadow tuple");
    ShadowValue shadow;
    // With four items the order is (blur, offset_x, offset_y, colour), and hasOffsetX records that
    // offset_x was given. The three-item form leaves offsetX at its default. Items are parsed from
    // last to first, so the rightmost bad item is the one reported.
    if (tuple.size() == 4) {
        shadow.hasOffsetX = true;
        shadow.color = parse_color(tuple[3], key);
        shadow.offsetY = parse_float(tuple[2], key);
        shadow.offsetX = parse_float(tuple[1], key);
        shadow.blur = parse_float(tuple[0], key);
    } else if (tuple.size() == 3) {
        shadow.color = parse_color(tuple[2], key);
        shadow.offsetY = parse_float(tuple[1], key);
        shadow.blur = parse_float(tuple[0], key);
    } else {
        throw py::value_error("shadow 必须是 (blur, offset_y, color) 或 (blur, offset_x, offset_y, color)");
    }
    return shadow;
}

// ---- the common properties ----

const char* const kCommonKeywords[kCommonCount] = {"position", "size",    "background", "rounding",  "border",
                                                   "shadow",   "opacity", "visible",    "enabled",   "flex",
                                                   "margin",   "anchor",  "z_index",    "layer",     "blur",
                                                   "tab_index", "focus"};
// Both arrays run parallel to the Index enumeration. convert reads kCommonKeywords with the same
// number it switches on, so the order must match. The type texts feed the signature lines and
// KeywordNote.
const char* const kCommonTypeTexts[kCommonCount] = {"Pair",  "Pair",  "ColorLike", "float", "Border",
                                                    "Shadow", "float", "bool",     "bool",  "float",
                                                    "Sides", "Anchor", "int",      "RenderLayer", "float",
                                                    "int",   "bool"};

// index must lie within 0..kCommonCount-1. The bit is set only after the conversion succeeds, so a
// value that throws leaves its keyword unmarked. For example, Margin (index 10) sets bit 0x400.
void CommonValues::convert(int index, py::handle value) {
    const char* key = kCommonKeywords[index];
    switch (static_cast<Index>(index)) {
        case Position: position_ = parse_float_pair(value, key); break;
        case Size: size_ = parse_float_pair(value, key); break;
        case Background: background_ = parse_color(value, key); break;
        case Rounding: rounding_ = parse_float(value, key); break;
        case Border: border_ = parse_border(value, key); break;
        case Shadow: shadow_ = parse_shadow(value, key); break;
        case Opacity: opacity_ = parse_float(value, key); break;
        case Visible: visible_ = parse_bool(value, key); break;
        case Enabled: enabled_ = parse_bool(value, key); break;
        case Flex: flex_ = parse_float(value, key); break;
        case Margin: margin_ = parse_sides(value, key); break;
        case AnchorAt: anchor_ = parse_enum<Anchor>(value, key, "an Anchor"); break;
        case ZIndex: zIndex_ = parse_int(value, key); break;
        case Layer: layer_ = parse_enum<RenderLayer>(value, key, "a RenderLayer"); break;
        case Blur: blur_ = parse_float(value, key); break;
        case TabIndex: tabIndex_ = parse_int(value, key); break;
        case Focus: focus_ = parse_bool(value, key); break;
    }
    given_ |= 1u << index;
}

// ---- text options by name ----

namespace {

// The index of `value` among `names`; ValueError listing them otherwise.
template <std::size_t N>
int ParseChoice(py::handle value, const char* key, const char* const (&names)[N]) {
    // The match is exact and case-sensitive, so "Bold" is rejected. A miss lists every choice, as
    // in "weight: expected one of 'regular', 'bold', got 'heavy'".
    const std::string given = parse_string(value, key);
    std::string choices;
    for (std::size_t i = 0; i < N; ++i) {
        if (given == names[i]) return static_cast<int>(i);
        choices += (i ? ", '" : "'") + std::string(names[i]) + "'";
    }
    throw py::value_error(std::string(key) + ": expected one of " + choices + ", got '" + given + "'");
}

}  // namespace

FontFamilyRef parse_font_family(py::handle value, const char* key) {
    const std::string name = parse_string(value, key);
    const int family = Renderer::FindFontFamily(name);
    // FindFontFamily gives a negative result for a name no family is registered under.
    if (family < 0) throw py::value_error(std::string(key) + ": no font registered as '" + name + "'");
    return static_cast<FontFamilyRef>(family);
}

FontWeight parse_font_weight(py::handle value, const char* key) {
    static constexpr const char* kNames[] = {"regular", "bold"};
    // The names' order must follow FontWeight's enumerators, because the index is cast directly.
    return static_cast<FontWeight>(ParseChoice(value, key, kNames));
}

TextAlign Convert<TextAlign>::From(py::handle value, const char* key) {
    static constexpr const char* kNames[] = {"left", "center", "right"};
    // Index 0 is skipped, so "left" maps to enumerator 1, "center" to 2 and "right" to 3.
    return static_cast<TextAlign>(ParseChoice(value, key, kNames) + 1);  // after Unset
}

TextVAlign Convert<TextVAlign>::From(py::handle value, const char* key) {
    static constexpr const char* kNames[] = {"top", "center", "bottom"};
    return static_cast<TextVAlign>(ParseChoice(value, key, kNames) + 1);
}

// A note matches on both keyword and type text, so a keyword declared with another type gets none.
// Without a match the result is nullptr.
const char* KeywordNote(const char* keyword, const char* typeText) {
    struct Note {
        const char* keyword;
        const char* typeText;
        const char* text;
    };
    static constexpr Note kNotes[] = {
        {"on_click", "OffsetCallback",
         "on_click((x, y)): the left button went down over the node, or Space/Enter while it has the keyboard "
         "focus; (x, y) is the position from the node's top-left corner (its centre for a key)."},
        {"on_double_click", "OffsetCallback",
         "on_double_click((x, y)): a second left press within 0.4 s and 6 px of the first (after its on_click)."},
        {"on_right_click", "OffsetCallback", "on_right_click((x, y)): the right button went down over the node."},
        {"on_hover", "BoolCallback", "on_hover(bool): the pointer came over the node (True) or left it (False)."},
        {"on_press", "BoolCallback",
         "on_press(bool): the left button went down over the node (True) and came up again anywhere (False)."},
        {"animate", "bool",
         "animate: False shows a declared offset at once instead of gliding to it; on_scroll reports it."},
        {"tab_index", "int",
         "tab_index: the place in the Tab order; positive numbers come first, in ascending order, then the "
         "nodes without one in declaration order; a negative number is never reached by Tab."},
        {"focus", "bool",
         "focus: True takes the keyboard focus when the declaration turns it on (a focusable node only)."},
        {"font", "str", "font: a family name given to register_font, or \"monospace\"; the default fonts when not given."},
        {"weight", "FontWeight",
         "weight: \"regular\" or \"bold\"; bold takes the family's bold file, or thickens the regular outlines "
         "where the family has none."},
        {"align", "TextAlign",
         "align: \"left\", \"center\" or \"right\": where each line sits across the label's width. With align, "
         "valign, wrap or max_lines the label is a text block: position is its top-left corner, size its box (a "
         "side left 0 fits the text) and \"\\n\" starts a new line."},
        {"valign", "TextVAlign", "valign: \"top\", \"center\" or \"bottom\": where the lines sit in the label's height."},
        {"wrap", "bool",
         "wrap: True breaks lines at spaces and between CJK characters so that none is wider than the label (the "
         "width comes from size=)."},
        {"max_lines", "int",
         "max_lines: at most this many lines; the last one kept ends in an ellipsis when text was cut off or does "
         "not fit the width."},
        {"selectable", "bool",
         "selectable: True lets the user select the text by dragging or double-clicking a word; Ctrl+A then "
         "selects all and Ctrl+C copies the selection."},
    };
    for (const Note& note : kNotes) {
        // strcmp compares contents, so callers may pass any pointer to equal text.
        if (std::strcmp(note.keyword, keyword) == 0 && std::strcmp(note.typeText, typeText) == 0) return note.text;
    }
    return nullptr;
}

}  // namespace KAVRYN
