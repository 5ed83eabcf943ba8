/*
 * Turns a short resource name into a normalised forward-slash path of an existing regular file. A
 * name that already reaches a file from the working directory is returned absolute. Otherwise each
 * base folder from ResourceSearchBases is joined with each relative prefix in SearchPrefixes, in
 * order, and the first regular file wins. Tests swap the base list through a pointer that
 * ResourceSearchBases returns in place of the real folders.
 */
#include "resources/resource_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "resources/executable_path.h"
#include "resources/resource_search.h"

namespace KAVRYN {

namespace fs = std::filesystem;

namespace {

// Relative steps tried under every base folder, nearest first, so a program
// started from a sub-folder of the project still finds "font/...".
constexpr const char* SearchPrefixes[] = {"", ".", "..", "../..", "../../..", "../../../..", "../../../../.."};
// How many parents above the executable's folder become bases; the walk stops earlier at the
// filesystem root.
constexpr int ExecutableAncestorCount = 5;

#ifdef KAVRYN_SOURCE_ROOT
// Set by the build when KAVRYN_SOURCE_ROOT is defined; otherwise empty, and ResourceSearchBases
// then adds no source-tree base.
constexpr const char* SourceRoot = KAVRYN_SOURCE_ROOT;
#else
constexpr const char* SourceRoot = "";
#endif

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool IsRegularFile(const fs::path& candidate) {
    if (candidate.empty()) return false;
    std::error_code error;
    const fs::file_status status = fs::status(candidate, error);
    return !error && fs::is_regular_file(status);
}

std::string NormalisedWithForwardSlashes(const fs::path& path) {
    std::string text = path.lexically_normal().string();
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Not owned: the caller keeps the vector alive until it resets the override with nullptr.
const std::vector<std::string>* BasesOverride = nullptr;

}  // namespace

void OverrideResourceSearchBasesForTesting(const std::vector<std::string>* bases) { BasesOverride = bases; }

std::vector<std::string> ResourceSearchBases() {
    if (BasesOverride) return *BasesOverride;
    std::vector<std::string> bases;
    std::error_code error;
    const fs::path workingDirectory = fs::current_path(error);
    if (!error) bases.push_back(workingDirectory.string());

    const std::string executableDirectory = ExecutableDirectory();
    if (!executableDirectory.empty()) {
        bases.push_back(executableDirectory);
        fs::path ancestor(executableDirectory);
        for (int step = 0; step < ExecutableAncestorCount; ++step) {
            // A root is its own parent, so the walk stops there instead of adding the same folder
            // again on each remaining step.
            if (!ancestor.has_parent_path() || ancestor.parent_path() == ancestor) break;
            ancestor = ancestor.parent_path();
            bases.push_back(ancestor.string());
        }
    }

    if (SourceRoot[0] != '\0') bases.push_back(SourceRoot);
    return bases;
}

std::string ResolveLocalResourcePath(const std::string& path) {
    if (path.empty()) return "";

    const fs::path requested(path);
    if (IsRegularFile(requested)) {
        // Absolute, so the file is still found after the working directory
        // changes (fonts are opened lazily, long after they were resolved).
        std::error_code error;
        const fs::path absolute = fs::absolute(requested, error);
        std::string direct = NormalisedWithForwardSlashes(error ? requested : absolute);
        if (!direct.empty()) return direct;
    }

    for (const std::string& base : ResourceSearchBases()) {
        for (const char* prefix : SearchPrefixes) {
            fs::path candidate(base);
            if (prefix[0] != '\0') candidate /= prefix;
            candidate /= requested;
            if (!IsRegularFile(candidate)) continue;
            std::string found = NormalisedWithForwardSlashes(candidate);
            if (!found.empty()) return found;
        }
    }
    return "";
}

std::string ResolveImagePath(const std::string& path) {
    if (path.empty()) return "";
    return ResolveLocalResourcePath(path);
}

}  // namespace KAVRYN
