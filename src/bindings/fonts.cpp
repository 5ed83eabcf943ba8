// register_font: font families by name for the `font=` keyword.
#include <string>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/props.h"
#include "renderer/text_families.h"

namespace py = pybind11;

namespace KAVRYN {

namespace {

// A str, bytes or os.PathLike path as UTF-8 (file system encoding for bytes).
std::string ParsePath(py::handle value) {
    // PyOS_FSPath returns a str or bytes (calling __fspath__ where needed) as a new reference, or
    // raises TypeError. parse_string then takes str as UTF-8 and copies bytes unchanged.
    PyObject* path = PyOS_FSPath(value.ptr());
    if (path == nullptr) throw py::error_already_set();
    const py::object owned = py::reinterpret_steal<py::object>(path);
    return parse_string(owned, "path");
}

// All three arguments are parsed before Renderer::RegisterFontFamily is called. A bad name, path
// or weight therefore raises without registering anything. Only "bold" sets the bold flag;
// "regular" leaves it off.
void RegisterFont(py::handle name, py::handle path, py::handle weight) {
    const std::string family = parse_string(name, "name");
    const std::string file = ParsePath(path);
    const bool bold = parse_font_weight(weight, "weight") == FontWeight::Bold;
    const FontRegistrationResult result = Renderer::RegisterFontFamily(family, file, bold);
    // Registering a file already in place reports Unchanged and, like Added, returns quietly.
    switch (result.outcome) {
        case FontRegistration::Added:
        case FontRegistration::Unchanged:
            return;
        case FontRegistration::Missing:
            // The message is set as a FileNotFoundError first, so error_already_set carries that
            // type to Python.
            PyErr_SetString(PyExc_FileNotFoundError, result.message.c_str());
            throw py::error_already_set();
        case FontRegistration::Unreadable:
        case FontRegistration::Conflict:
        case FontRegistration::BadName:
            // Unreadable files, a second different file for one family weight, and rejected names
            // all surface as ValueError with the renderer's message.
            throw py::value_error(result.message);
    }
}

}  // namespace

void bind_fonts(py::module_& m) {
    // weight defaults to "regular", so a plain register_font(name, path) adds the regular file.
    m.def("register_font", &RegisterFont, py::arg("name"), py::arg("path"), py::arg("weight") = "regular",
          R"doc(Registers a font file under a family name, for the `font=` keyword of
label, button and input.

name: the family name text refers to (any non-empty string). "monospace"
    exists from the start: the system's monospace font where fontconfig finds
    one, else the default fonts; registering it replaces the system's file.
path: a TrueType/OpenType file (str, bytes or os.PathLike). It is opened at
    once: a missing file raises FileNotFoundError, a file that is not a
    usable font raises ValueError.
weight: "regular" (the default) or "bold": which weight of the family the
    file is. Text declared with weight="bold" uses the family's bold file,
    or thickens the regular outlines when the family has none.

Registering the same file again does nothing; giving a family's weight a
second, different file raises ValueError. Characters the file lacks are
taken from the default fonts (so CJK text still shows). May be called
before run_app or while it runs, from any thread.)doc");
}

}  // namespace KAVRYN
