// Where the running process's executable lives (the interpreter, not the
// extension module). Implemented per platform.
#pragma once

#include <string>

namespace KAVRYN {

// Folder of the executable with forward slashes, or "" when unknown.
std::string ExecutableDirectory();

}  // namespace KAVRYN
