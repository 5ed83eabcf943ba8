// Finding resource files (fonts, icons) from short relative names.
#pragma once

#include <string>

namespace KAVRYN {

// Normalised absolute path (forward slashes) of an existing regular file, or
// "". A name found relative to the working directory is returned absolute too.
std::string ResolveLocalResourcePath(const std::string& path);
// "" for an empty path, otherwise ResolveLocalResourcePath(path).
std::string ResolveImagePath(const std::string& path);

}  // namespace KAVRYN
