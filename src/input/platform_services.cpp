/*
 * Keeps one process-wide pointer to services it does not own; clipboard calls forward to it,
 * reading false and writing nothing while none is installed.
 */
#include "input/platform_services.h"

namespace KAVRYN {

namespace {
PlatformServices* gServices = nullptr;
}

bool MemoryClipboard::readClipboard(std::string& out) {
    out = text;
    return !text.empty();
}

void InstallPlatformServices(PlatformServices* services) { gServices = services; }

PlatformServices* InstalledPlatformServices() { return gServices; }

bool ReadClipboard(std::string& out) { return gServices && gServices->readClipboard(out); }

void WriteClipboard(const std::string& text) {
    if (gServices) gServices->writeClipboard(text);
}

}  // namespace KAVRYN
