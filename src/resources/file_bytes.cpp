/*
 * Reads a whole regular file into a string, checking its size with stat first so that nothing is
 * read from empty or oversized files.
 */
#include "resources/file_bytes.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace KAVRYN {

bool ReadFileBytes(const std::string& path, std::size_t maxBytes, std::string& contents) {
    contents.clear();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_size <= 0 || static_cast<unsigned long long>(info.st_size) > maxBytes) return false;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;
    contents.resize(static_cast<std::size_t>(info.st_size));
    // Shrinks the string to the bytes fread actually delivered, so a short read keeps only what
    // arrived and an empty result reports failure.
    contents.resize(std::fread(&contents[0], 1, contents.size(), file.get()));
    return !contents.empty();
}

}  // namespace KAVRYN
