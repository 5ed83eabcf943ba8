// The fifteen common component properties as C++ parameters, as call
// arguments and as pybind11 keyword declarations (all default to None),
// shared by the files that bind component methods. Expects the alias
// `py` for pybind11.
#pragma once

#include <pybind11/pybind11.h>

#define KAVRYN_COMMON_PARAMS                                                                                       \
    const py::object &position, const py::object &size, const py::object &background, const py::object &rounding, \
        const py::object &border, const py::object &shadow, const py::object &opacity, const py::object &visible,  \
        const py::object &enabled, const py::object &flex, const py::object &margin, const py::object &anchor,     \
        const py::object &z_index, const py::object &layer, const py::object &blur
#define KAVRYN_COMMON_ARGS \
    position, size, background, rounding, border, shadow, opacity, visible, enabled, flex, margin, anchor, z_index, layer, blur
#define KAVRYN_COMMON_PY_ARGS                                                                                       \
    py::arg("position") = py::none(), py::arg("size") = py::none(), py::arg("background") = py::none(),            \
        py::arg("rounding") = py::none(), py::arg("border") = py::none(), py::arg("shadow") = py::none(),          \
        py::arg("opacity") = py::none(), py::arg("visible") = py::none(), py::arg("enabled") = py::none(),         \
        py::arg("flex") = py::none(), py::arg("margin") = py::none(), py::arg("anchor") = py::none(),              \
        py::arg("z_index") = py::none(), py::arg("layer") = py::none(), py::arg("blur") = py::none()
