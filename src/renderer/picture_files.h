// Whether a picture file changed on disk, asked at most once per interval per
// path so that declaring the same picture every frame costs no system call.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace KAVRYN {

// Seconds between two looks at the same file: a file written or replaced
// after it was first shown (a download, a generated thumbnail) appears this
// long after, at the next frame that shows it.
constexpr double kPictureFileCheckSeconds = 0.5;

class PictureFileVersions {
public:
    // A stamp of what `path` holds: it changes when the file appears,
    // disappears, or its size or modification time changes; 0 while there is
    // no such file. `now` is in seconds on any steady clock.
    std::uint64_t version(const std::string& path, double now);
    void clear() { records_.clear(); }

private:
    struct Record {
        std::uint64_t version = 0;
        double checkedAt = 0;
    };
    std::unordered_map<std::string, Record> records_;
};

// The stamp of the file as it is now, without the interval.
std::uint64_t ReadPictureFileVersion(const std::string& path);

}  // namespace KAVRYN
