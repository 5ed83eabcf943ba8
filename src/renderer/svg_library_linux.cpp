#include <dlfcn.h>

#include <cstdio>

#include "renderer/svg_library.h"

namespace KAVRYN {

namespace {

constexpr const char* LibraryName = "librsvg-2.so.2";

// Lookups through the library's handle also find cairo and GLib, which it
// depends on.
bool LoadEntryPoints(void* library, SvgApi& api) {
    bool complete = true;
#define KAVRYN_SVG_LOOKUP(name)                                                   \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
    complete = complete && api.name != nullptr;
    KAVRYN_SVG_FUNCTIONS(KAVRYN_SVG_LOOKUP)
#undef KAVRYN_SVG_LOOKUP
    return complete;
}

const SvgApi* Open() {
    static SvgApi api;
    // Kept open for the life of the process: GLib cannot be unloaded.
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library || !LoadEntryPoints(library, api)) {
        std::fprintf(stderr, "kavryn: SVG support unavailable: %s\n", library ? "missing entry points" : dlerror());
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
