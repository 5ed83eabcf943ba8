// Reading a whole resource file in one call, refusing what is too large
// before reading anything.
#pragma once

#include <cstddef>
#include <string>

namespace KAVRYN {

// The bytes of the regular file `path`. False (and `contents` empty) when the
// file is missing, not a regular file, empty, larger than `maxBytes`, or
// cannot be read.
bool ReadFileBytes(const std::string& path, std::size_t maxBytes, std::string& contents);

}  // namespace KAVRYN
