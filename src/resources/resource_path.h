// Finding resource files (fonts, icons) from short relative names.
#pragma once

#include <string>

namespace KAVRYN {

// Normalised path (forward slashes) of an existing regular file, or "".
std::string ResolveLocalResourcePath(const std::string& path);
// "" for an empty path, otherwise ResolveLocalResourcePath(path).
std::string ResolveImagePath(const std::string& path);

}  // namespace KAVRYN
