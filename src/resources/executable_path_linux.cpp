#include "resources/executable_path.h"

#include <unistd.h>

#include <climits>
#include <filesystem>

namespace KAVRYN {

std::string ExecutableDirectory() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // A result that fills the whole buffer may have been cut short.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof(buffer)) return "";
    return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(length))).parent_path().string();
}

}  // namespace KAVRYN
