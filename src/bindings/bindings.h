// The binding groups of the `_reziz` module, registered by module.cpp in
// this order; each group may refer to the Python types of the groups before it.
#pragma once

#include <pybind11/pybind11.h>

#include "bindings/context_handle.h"

namespace KAVRYN {

// Color, RectFrame, Theme and the enumerations.
void bind_core(pybind11::module_& m);
// AppConfig, run_app, the theme functions and open_url.
void bind_app(pybind11::module_& m);
// call_soon_threadsafe, call_later (and TimerHandle), stop_app.
void bind_loop(pybind11::module_& m);
// register_font.
void bind_fonts(pybind11::module_& m);
// The UIContext class (holding a ContextHandle) with row and column; returns
// the class so the component methods can be added to it.
pybind11::class_<ContextHandle> bind_context(pybind11::module_& m);
// The nine component methods of UIContext.
void bind_components(pybind11::module_& m, pybind11::class_<ContextHandle>& context);
// UIContext.scroll, visible_range and image.
void bind_scroll_image(pybind11::class_<ContextHandle>& context);
// set_picture_budget and picture_budget.
void bind_pictures(pybind11::module_& m);
// The testing submodule: App driven step by step, Image, assert_snapshot.
void bind_testing(pybind11::module_& m);

}  // namespace KAVRYN
