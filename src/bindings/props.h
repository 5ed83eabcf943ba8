// Conversion of Python keyword values into framework values, and the fifteen
// common component properties.
//
// `None` always means "not given" (the callers skip it). Every parser names
// the keyword it reads: a value of the wrong type raises RuntimeError
// "<keyword>: expected <what>, got <type>"; wrong lengths raise ValueError
// with the program's messages; non-iterables where a pair is wanted raise the
// interpreter's TypeError. An exception raised by the value's own conversion
// method (__float__, __index__, __bool__, __iter__) propagates unchanged.
// Errors leave the parsers as pybind11::error_already_set or
// pybind11::value_error.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "bindings/callbacks.h"
#include "context/layout_types.h"
#include "style/types.h"
#include "widgets/button_style.h"
#include "widgets/properties.h"
#include "widgets/text_style.h"

namespace KAVRYN {

// Raises RuntimeError "<key>: expected <what>, got <type of value>".
[[noreturn]] void RaiseExpected(const char* key, const char* what, pybind11::handle value);

// A Color, or a tuple (or tuple subclass) of 3 or 4 numbers; nothing clamped.
Color parse_color(pybind11::handle value, const char* key);

// Any iterable of exactly 2 numbers.
std::pair<float, float> parse_float_pair(pybind11::handle value, const char* key);
// The same in double precision (a scroll offset can be far beyond float's whole numbers).
std::pair<double, double> parse_double_pair(pybind11::handle value, const char* key);

// max(value, 0) as the framework clamps margins, paddings, gaps and flex
// (NaN becomes 0 as well).
inline float clamp_non_negative(float value) { return value > 0.0f ? value : 0.0f; }

// Four sides from a number (all sides), a tuple (a, b) (left = right = a,
// top = bottom = b) or a tuple (left, top, right, bottom); every side is
// clamped to >= 0. `key` ("margin", "padding") also goes into the length message.
struct Sides {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;

    void storeInto(float& outLeft, float& outTop, float& outRight, float& outBottom) const {
        outLeft = left;
        outTop = top;
        outRight = right;
        outBottom = bottom;
    }
};
Sides parse_sides(pybind11::handle value, const char* key);

// One per kind of value: a number (anything with a float or index conversion,
// not a string; beyond the float range it becomes +-inf), a truth value (bool
// or a type with a numeric truth conversion), an integer (int, bool or an
// index conversion, not a float, 32-bit range), a string (str, bytes or
// bytearray, kept as UTF-8 bytes) and a string list (any non-string iterable
// of strings, read to the end).
float parse_float(pybind11::handle value, const char* key);
double parse_double(pybind11::handle value, const char* key);
bool parse_bool(pybind11::handle value, const char* key);
int parse_int(pybind11::handle value, const char* key);
std::string parse_string(pybind11::handle value, const char* key);
std::vector<std::string> parse_string_list(pybind11::handle value, const char* key);
// A member of the enumeration class `E` (registered as `enumName`).
template <class E>
E parse_enum(pybind11::handle value, const char* key, const char* enumName) {
    try {
        return value.cast<E>();
    } catch (const pybind11::cast_error&) {
        RaiseExpected(key, enumName, value);
    }
}
// Anything callable; TypeError otherwise.
pybind11::function parse_callable(pybind11::handle value, const char* key);

// (width, colour) of `border`, and the shadow tuple in either form.
struct BorderValue {
    float width = 0.0f;
    Color color;
};
BorderValue parse_border(pybind11::handle value, const char* key);

struct ShadowValue {
    bool hasOffsetX = false;  // false: the 3-element form (blur, offset_y, colour)
    float blur = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
    Color color;
};
ShadowValue parse_shadow(pybind11::handle value, const char* key);

// ---- widget property types ----
// Convert<T>::From reads a keyword value as a property of type T; TypeText
// is how the docstrings and the type stub name the accepted values (aliases
// of the stub, so that no name contains a comma).
template <class T>
struct Convert;

template <>
struct Convert<float> {
    static constexpr const char* TypeText = "float";
    static float From(pybind11::handle value, const char* key) { return parse_float(value, key); }
};
template <>
struct Convert<bool> {
    static constexpr const char* TypeText = "bool";
    static bool From(pybind11::handle value, const char* key) { return parse_bool(value, key); }
};
template <>
struct Convert<int> {
    static constexpr const char* TypeText = "int";
    static int From(pybind11::handle value, const char* key) { return parse_int(value, key); }
};
template <>
struct Convert<std::string> {
    static constexpr const char* TypeText = "Text";
    static std::string From(pybind11::handle value, const char* key) { return parse_string(value, key); }
};
template <>
struct Convert<std::vector<std::string>> {
    static constexpr const char* TypeText = "Iterable[Text]";
    static std::vector<std::string> From(pybind11::handle value, const char* key) {
        return parse_string_list(value, key);
    }
};
template <>
struct Convert<ColorOverride> {
    static constexpr const char* TypeText = "ColorLike";
    static ColorOverride From(pybind11::handle value, const char* key) { return parse_color(value, key); }
};
// Enumerations: a member of the registered class, named in errors as `Expected`.
template <class E>
struct ConvertEnum {
    static E From(pybind11::handle value, const char* key) { return parse_enum<E>(value, key, Convert<E>::Expected); }
};
template <>
struct Convert<FlexDirection> : ConvertEnum<FlexDirection> {
    static constexpr const char* TypeText = "FlexDirection";
    static constexpr const char* Expected = "a FlexDirection";
};
template <>
struct Convert<PointOverride> {
    static constexpr const char* TypeText = "Pair";
    static PointOverride From(pybind11::handle value, const char* key) {
        const auto xy = parse_double_pair(value, key);
        return ScrollPoint{xy.first, xy.second};
    }
};
template <>
struct Convert<Insets> {
    static constexpr const char* TypeText = "Sides";
    static Insets From(pybind11::handle value, const char* key) {
        Insets insets;
        parse_sides(value, key).storeInto(insets.left, insets.top, insets.right, insets.bottom);
        return insets;
    }
};
template <>
struct Convert<ButtonStyle> : ConvertEnum<ButtonStyle> {
    static constexpr const char* TypeText = "ButtonStyle";
    static constexpr const char* Expected = "a ButtonStyle";
};

// Text options given by name: a registered font family ("font: no font
// registered as 'x'" otherwise), a weight ("regular", "bold"), a horizontal
// ("left", "center", "right") or vertical ("top", "center", "bottom")
// alignment. A name outside the list raises ValueError naming the choices.
FontFamilyRef parse_font_family(pybind11::handle value, const char* key);
FontWeight parse_font_weight(pybind11::handle value, const char* key);
template <>
struct Convert<FontFamilyRef> {
    static constexpr const char* TypeText = "str";
    static FontFamilyRef From(pybind11::handle value, const char* key) { return parse_font_family(value, key); }
};
template <>
struct Convert<FontWeight> {
    static constexpr const char* TypeText = "FontWeight";
    static FontWeight From(pybind11::handle value, const char* key) { return parse_font_weight(value, key); }
};
template <>
struct Convert<TextAlign> {
    static constexpr const char* TypeText = "TextAlign";
    static TextAlign From(pybind11::handle value, const char* key);
};
template <>
struct Convert<TextVAlign> {
    static constexpr const char* TypeText = "TextVAlign";
    static TextVAlign From(pybind11::handle value, const char* key);
};

// Callbacks: the adapter of callbacks.h that matches the widget's signature.
template <class Adapter>
struct ConvertCallback {
    static Adapter From(pybind11::handle value, const char* key) { return Adapter(parse_callable(value, key)); }
};
template <>
struct Convert<std::function<void()>> : ConvertCallback<PyVoidCallback> {
    static constexpr const char* TypeText = "Callback";
};
template <>
struct Convert<std::function<void(bool)>> : ConvertCallback<PyBoolCallback> {
    static constexpr const char* TypeText = "BoolCallback";
};
template <>
struct Convert<std::function<void(float)>> : ConvertCallback<PyFloatCallback> {
    static constexpr const char* TypeText = "FloatCallback";
};
template <>
struct Convert<std::function<void(int)>> : ConvertCallback<PyIntCallback> {
    static constexpr const char* TypeText = "IntCallback";
};
template <>
struct Convert<std::function<void(double, double)>> : ConvertCallback<PyOffsetCallback> {
    static constexpr const char* TypeText = "OffsetCallback";
};
template <>
struct Convert<std::function<void(const std::string&)>> : ConvertCallback<PyStringCallback> {
    static constexpr const char* TypeText = "StrCallback";
};

// An English note on a keyword of this docstring type for the component
// docstrings, or nullptr when the keyword needs none beyond its name.
const char* KeywordNote(const char* keyword, const char* typeText);

// ---- the common properties ----
// The keywords every component takes after its own, in this order, with
// their docstring types: the fifteen of the primitive, then the keyboard
// focus (tab_index, focus).
constexpr int kCommonCount = 17;
extern const char* const kCommonKeywords[kCommonCount];
extern const char* const kCommonTypeTexts[kCommonCount];

// The common values of one call, converted before any node is touched.
class CommonValues {
public:
    // Converts the value of common keyword number `index`; the first failure raises.
    void convert(int index, pybind11::handle value);

    // Applies what was given, in the fixed order.
    template <class Builder>
    void applyTo(Builder& builder) const;

private:
    enum Index { Position, Size, Background, Rounding, Border, Shadow, Opacity, Visible, Enabled, Flex, Margin,
                 AnchorAt, ZIndex, Layer, Blur, TabIndex, Focus };
    bool has(Index index) const { return (given_ >> index) & 1u; }

    std::uint32_t given_ = 0;
    std::pair<float, float> position_, size_;
    Color background_;
    float rounding_ = 0, opacity_ = 0, flex_ = 0, blur_ = 0;
    BorderValue border_;
    ShadowValue shadow_;
    bool visible_ = true, enabled_ = true;
    Sides margin_;
    Anchor anchor_ = Anchor::TopLeft;
    int zIndex_ = 0, tabIndex_ = 0;
    bool focus_ = false;
    RenderLayer layer_ = RenderLayer::Content;
};

template <class Builder>
void CommonValues::applyTo(Builder& builder) const {
    if (given_ == 0) return;
    if (has(Position)) builder.position(position_.first, position_.second);
    if (has(Size)) builder.size(size_.first, size_.second);
    if (has(Background)) builder.background(background_);
    if (has(Rounding)) builder.rounding(rounding_);
    if (has(Border)) builder.border(border_.width, border_.color);
    if (has(Shadow)) {
        if (shadow_.hasOffsetX)
            builder.shadow(shadow_.blur, shadow_.offsetX, shadow_.offsetY, shadow_.color);
        else
            builder.shadow(shadow_.blur, shadow_.offsetY, shadow_.color);
    }
    if (has(Opacity)) builder.opacity(opacity_);
    if (has(Visible)) builder.visible(visible_);
    if (has(Enabled)) builder.enabled(enabled_);
    if (has(Flex)) builder.flex(flex_);
    if (has(Margin)) builder.margin(margin_.left, margin_.top, margin_.right, margin_.bottom);
    if (has(AnchorAt)) builder.anchor(anchor_);
    if (has(ZIndex)) builder.zIndex(zIndex_);
    if (has(Layer)) builder.layer(layer_);
    if (has(Blur)) builder.blur(blur_);
    if (has(TabIndex)) builder.tabIndex(tabIndex_);
    if (has(Focus)) builder.focus(focus_);
}

}  // namespace KAVRYN
