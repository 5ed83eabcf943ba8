// Entry point of the `_reziz` extension module.
#include <pybind11/pybind11.h>

#include "bindings/bindings.h"

namespace py = pybind11;

PYBIND11_MODULE(_reziz, m) {
    m.doc() = "PyKAV - KAV-RYN GUI 框架的 Python 绑定";

    // Dependency order: pybind11 resolves argument and return types through
    // the types registered before, so the value and enum classes come first
    // (every later group takes Color, RectFrame or an enum), then the
    // application API, then UIContext with its layout methods, and last the
    // component methods, which are added to the UIContext class.
    KAVRYN::bind_core(m);
    KAVRYN::bind_app(m);
    KAVRYN::bind_loop(m);
    KAVRYN::bind_fonts(m);
    py::class_<KAVRYN::ContextHandle> context = KAVRYN::bind_context(m);
    KAVRYN::bind_components(m, context);
    KAVRYN::bind_scroll_image(context);
    KAVRYN::bind_pictures(m);
    KAVRYN::bind_testing(m);  // takes AppConfig and hands out UIContext objects
}
