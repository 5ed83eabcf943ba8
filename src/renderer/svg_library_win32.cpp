/*
 * Loads librsvg on the first call to SvgLibrary and fills the SvgApi table by name. It tries
 * librsvg's own exports first, then the cairo, GObject and GLib modules loaded with it. The
 * result, null on failure, is kept in a static, so loading and the stderr report happen only once.
 */
#include <windows.h>

#include <cstdio>

#include "renderer/svg_library.h"

namespace KAVRYN {

namespace {

constexpr const char* LibraryName = "librsvg-2-2.dll";

const SvgApi* Open() {
    static SvgApi api;
    HMODULE library = LoadLibraryA(LibraryName);
    bool complete = library != nullptr;
    // cairo and GLib live in DLLs of their own on Windows, loaded with librsvg.
    const char* const companions[] = {"libcairo-2.dll", "libgobject-2.0-0.dll", "libglib-2.0-0.dll"};
// Each lookup runs only while every earlier one succeeded, so the first missing entry point stops
// the rest and a partly filled table is never returned.
#define KAVRYN_SVG_LOOKUP(name)                                                                       \
    if (complete) {                                                                                   \
        FARPROC entry = GetProcAddress(library, #name);                                               \
        for (const char* other : companions) {                                                        \
            if (!entry) entry = GetProcAddress(GetModuleHandleA(other), #name);                       \
        }                                                                                             \
        api.name = reinterpret_cast<decltype(api.name)>(entry);                                       \
        complete = api.name != nullptr;                                                               \
    }
    KAVRYN_SVG_FUNCTIONS(KAVRYN_SVG_LOOKUP)
#undef KAVRYN_SVG_LOOKUP
    if (!complete) {
        std::fprintf(stderr, "kavryn: SVG support unavailable: %s not usable\n", LibraryName);
        return nullptr;
    }
    return &api;
}

}  // namespace

const SvgApi* SvgLibrary() {
    static const SvgApi* api = Open();
    return api;
}

}  // namespace KAVRYN
