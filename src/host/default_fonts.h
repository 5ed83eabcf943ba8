// The fonts every application starts with, registered in fallback order:
// title font, icon font, then system fonts for everything else.
#pragma once

#include <functional>
#include <string>

namespace KAVRYN {

// Registers one font source; returns whether the file was found.
using FontRegistrar = std::function<bool(const std::string& path, float pixelHeight, bool useSdf)>;

// Registers the default fonts through `registerFont`.
void RegisterDefaultFonts(const FontRegistrar& registerFont);
// Registers the default fonts with the renderer (needs an initialised
// renderer), and the system's monospace files as the "monospace" family.
void RegisterDefaultFonts();

}  // namespace KAVRYN
