// Conversion of Python keyword values into framework values, and
// the fifteen common component properties applied to any widget builder.
//
// `None` always means "not given". Wrong lengths raise ValueError with the
// program's messages, non-iterables the interpreter's TypeError, and values of
// the wrong type pybind11's cast_error (a Python RuntimeError).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>

#include "style/types.h"

namespace KAVRYN {

// A Color, or a tuple (or tuple subclass) of 3 or 4 numbers; nothing clamped.
Color parse_color(const pybind11::handle& value);

// Any iterable of exactly 2 numbers.
std::pair<float, float> parse_float_pair(const pybind11::handle& value);

// max(value, 0) as the framework clamps margins, paddings, gaps and flex
// (NaN becomes 0 as well).
inline float clamp_non_negative(float value) { return value > 0.0f ? value : 0.0f; }

// Four sides from a number (all sides), a tuple (a, b) (left = right = a,
// top = bottom = b) or a tuple (left, top, right, bottom); every side is
// clamped to >= 0. `name` ("margin", "padding") goes into the length message.
struct Sides {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;

    void storeInto(float& outLeft, float& outTop, float& outRight, float& outBottom) const {
        outLeft = left;
        outTop = top;
        outRight = right;
        outBottom = bottom;
    }
};
Sides parse_sides(const pybind11::handle& value, const char* name);

// The widget builder setter conversions, one per kind of value: a number
// (anything with a float or index conversion, not a string), a truth value
// (bool or a type with a numeric truth conversion), an integer (int, bool or
// an index conversion, not a float, 32-bit range), a string (str, bytes or
// bytearray, kept as UTF-8 bytes) and a string list (any non-string iterable
// of strings, read to the end).
float parse_float(const pybind11::handle& value);
bool parse_bool(const pybind11::handle& value);
int parse_int(const pybind11::handle& value);
std::string parse_string(const pybind11::handle& value);
std::vector<std::string> parse_string_list(const pybind11::handle& value);

// (width, colour) of `border`, and the shadow tuple in either form.
struct BorderValue {
    float width = 0.0f;
    Color color;
};
BorderValue parse_border(const pybind11::handle& value);

struct ShadowValue {
    bool hasOffsetX = false;  // false: the 3-element form (blur, offset_y, colour)
    float blur = 0.0f, offsetX = 0.0f, offsetY = 0.0f;
    Color color;
};
ShadowValue parse_shadow(const pybind11::handle& value);

// Applies the fifteen common properties in their fixed order; the first one
// that fails raises and leaves every earlier one applied.
template <class Builder>
void apply_common_props(Builder& builder, const pybind11::object& position, const pybind11::object& size,
                        const pybind11::object& background, const pybind11::object& rounding,
                        const pybind11::object& border, const pybind11::object& shadow,
                        const pybind11::object& opacity, const pybind11::object& visible,
                        const pybind11::object& enabled, const pybind11::object& flex,
                        const pybind11::object& margin, const pybind11::object& anchor,
                        const pybind11::object& z_index, const pybind11::object& layer,
                        const pybind11::object& blur) {
    if (!position.is_none()) {
        const auto xy = parse_float_pair(position);
        builder.position(xy.first, xy.second);
    }
    if (!size.is_none()) {
        const auto wh = parse_float_pair(size);
        builder.size(wh.first, wh.second);
    }
    if (!background.is_none()) builder.background(parse_color(background));
    if (!rounding.is_none()) builder.rounding(parse_float(rounding));
    if (!border.is_none()) {
        const BorderValue b = parse_border(border);
        builder.border(b.width, b.color);
    }
    if (!shadow.is_none()) {
        const ShadowValue s = parse_shadow(shadow);
        if (s.hasOffsetX)
            builder.shadow(s.blur, s.offsetX, s.offsetY, s.color);
        else
            builder.shadow(s.blur, s.offsetY, s.color);
    }
    if (!opacity.is_none()) builder.opacity(parse_float(opacity));
    if (!visible.is_none()) builder.visible(parse_bool(visible));
    if (!enabled.is_none()) builder.enabled(parse_bool(enabled));
    if (!flex.is_none()) builder.flex(parse_float(flex));
    if (!margin.is_none()) {
        const Sides s = parse_sides(margin, "margin");
        builder.margin(s.left, s.top, s.right, s.bottom);
    }
    if (!anchor.is_none()) builder.anchor(anchor.cast<Anchor>());
    if (!z_index.is_none()) builder.zIndex(parse_int(z_index));
    if (!layer.is_none()) builder.layer(layer.cast<RenderLayer>());
    if (!blur.is_none()) builder.blur(parse_float(blur));
}

}  // namespace KAVRYN
