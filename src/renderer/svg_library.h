// librsvg, with cairo and GLib beneath it, is opened on the first SVG drawn:
// an application that draws none never maps them (about 10 MB resident).
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

namespace KAVRYN {

#define KAVRYN_SVG_FUNCTIONS(X)                                                                         \
    X(rsvg_handle_new_from_data)                                                                        \
    X(rsvg_handle_set_dpi)                                                                              \
    X(rsvg_handle_get_intrinsic_size_in_pixels)                                                         \
    X(rsvg_handle_get_intrinsic_dimensions)                                                             \
    X(rsvg_handle_get_geometry_for_layer)                                                               \
    X(rsvg_handle_render_document)                                                                      \
    X(g_object_unref)                                                                                   \
    X(g_error_free)                                                                                     \
    X(cairo_image_surface_create)                                                                       \
    X(cairo_image_surface_get_data)                                                                     \
    X(cairo_image_surface_get_stride)                                                                   \
    X(cairo_surface_status)                                                                             \
    X(cairo_surface_flush)                                                                              \
    X(cairo_surface_destroy)                                                                            \
    X(cairo_create)                                                                                     \
    X(cairo_destroy)                                                                                    \
    X(cairo_translate)                                                                                  \
    X(cairo_scale)

// The entry points svg.cpp calls, each named after its function.
struct SvgApi {
#define KAVRYN_SVG_POINTER(name) decltype(&::name) name = nullptr;
    KAVRYN_SVG_FUNCTIONS(KAVRYN_SVG_POINTER)
#undef KAVRYN_SVG_POINTER
};

// Opens the library on the first call; null (reported once on stderr) when
// it or one of the entry points is missing.
const SvgApi* SvgLibrary();

}  // namespace KAVRYN
