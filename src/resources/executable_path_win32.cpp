/*
 * Finds the folder of the running executable through Windows, as forward-slash text, or an empty
 * string when the module name is unavailable or truncated.
 */
#include "resources/executable_path.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>

namespace KAVRYN {

std::string ExecutableDirectory() {
    char buffer[260];
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    // 260 or more means the name was truncated.
    if (length == 0 || length >= sizeof(buffer)) return "";
    std::string folder = std::filesystem::path(std::string(buffer, length)).parent_path().string();
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

}  // namespace KAVRYN
