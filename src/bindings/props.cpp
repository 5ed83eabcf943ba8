// The value parsers shared by the layout and component bindings.
#include "bindings/props.h"

#include <string>
#include <vector>

#include <pybind11/stl.h>

namespace py = pybind11;

namespace KAVRYN {
namespace {

// A tuple is used as it is; any other iterable goes through the interpreter's
// sequence-to-tuple conversion, whose TypeError propagates for non-iterables.
py::tuple AsTuple(const py::handle& value) { return py::tuple(py::reinterpret_borrow<py::object>(value)); }

}  // namespace

float parse_float(const py::handle& value) { return value.cast<float>(); }
bool parse_bool(const py::handle& value) { return value.cast<bool>(); }
int parse_int(const py::handle& value) { return value.cast<int>(); }
std::string parse_string(const py::handle& value) { return value.cast<std::string>(); }
std::vector<std::string> parse_string_list(const py::handle& value) { return value.cast<std::vector<std::string>>(); }

Color parse_color(const py::handle& value) {
    if (py::isinstance<py::tuple>(value)) {
        const auto tuple = py::reinterpret_borrow<py::tuple>(value);
        if (tuple.size() == 3) return Color(parse_float(tuple[0]), parse_float(tuple[1]), parse_float(tuple[2]), 1.0f);
        if (tuple.size() == 4)
            return Color(parse_float(tuple[0]), parse_float(tuple[1]), parse_float(tuple[2]), parse_float(tuple[3]));
        throw py::value_error("Color tuple 必须包含 3 或 4 个 float 值");
    }
    return value.cast<Color>();
}

std::pair<float, float> parse_float_pair(const py::handle& value) {
    const py::tuple tuple = AsTuple(value);
    if (tuple.size() != 2) throw py::value_error("需要一个包含 2 个 float 的 tuple");
    const float first = parse_float(tuple[0]);
    const float second = parse_float(tuple[1]);
    return {first, second};
}

Sides parse_sides(const py::handle& value, const char* name) {
    Sides sides;
    if (py::isinstance<py::tuple>(value)) {
        const auto tuple = py::reinterpret_borrow<py::tuple>(value);
        if (tuple.size() == 4) {
            sides.left = parse_float(tuple[0]);
            sides.top = parse_float(tuple[1]);
            sides.right = parse_float(tuple[2]);
            sides.bottom = parse_float(tuple[3]);
        } else if (tuple.size() == 2) {
            sides.left = sides.right = parse_float(tuple[0]);
            sides.top = sides.bottom = parse_float(tuple[1]);
        } else {
            throw py::value_error(std::string(name) + " tuple 必须包含 2 或 4 个 float");
        }
    } else {
        sides.left = sides.top = sides.right = sides.bottom = parse_float(value);
    }
    sides.left = clamp_non_negative(sides.left);
    sides.top = clamp_non_negative(sides.top);
    sides.right = clamp_non_negative(sides.right);
    sides.bottom = clamp_non_negative(sides.bottom);
    return sides;
}

BorderValue parse_border(const py::handle& value) {
    const py::tuple tuple = AsTuple(value);
    if (tuple.size() != 2) throw py::value_error("border 必须是 (width, Color) 的 tuple");
    BorderValue border;
    border.color = parse_color(tuple[1]);
    border.width = parse_float(tuple[0]);
    return border;
}

ShadowValue parse_shadow(const py::handle& value) {
    const py::tuple tuple = AsTuple(value);
    ShadowValue shadow;
    if (tuple.size() == 4) {
        shadow.hasOffsetX = true;
        shadow.color = parse_color(tuple[3]);
        shadow.offsetY = parse_float(tuple[2]);
        shadow.offsetX = parse_float(tuple[1]);
        shadow.blur = parse_float(tuple[0]);
    } else if (tuple.size() == 3) {
        shadow.color = parse_color(tuple[2]);
        shadow.offsetY = parse_float(tuple[1]);
        shadow.blur = parse_float(tuple[0]);
    } else {
        throw py::value_error("shadow 必须是 (blur, offset_y, color) 或 (blur, offset_x, offset_y, color)");
    }
    return shadow;
}

}  // namespace KAVRYN
