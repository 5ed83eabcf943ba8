/*
 * Turns a file's size and modification time into a nonzero 64-bit stamp, with 0 meaning there is
 * no readable file. PictureFileVersions remembers, per path, the last stamp and the time it was
 * read. Asking again within kPictureFileCheckSeconds returns the remembered stamp without touching
 * the disk. The record map grows by one entry per new path, and it is pruned only when a new path
 * arrives once the map holds kManyRecords entries.
 */
#include "renderer/picture_files.h"

#include <filesystem>
#include <system_error>

namespace KAVRYN {

namespace {

// Paths not looked at for this long are forgotten once there are many.
constexpr std::size_t kManyRecords = 4096;
constexpr double kForgetSeconds = 10.0;

// Folds `value` into `hash` with a shift-and-xor step, so the order of the calls matters.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
    return hash;
}

}  // namespace

std::uint64_t ReadPictureFileVersion(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return 0;
    std::error_code error;
    const std::filesystem::path file(path);
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return 0;
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) return 0;
    std::uint64_t hash = 0x51ed27f3a1c0ffeeull;
    hash = Mix(hash, static_cast<std::uint64_t>(size));
    hash = Mix(hash, static_cast<std::uint64_t>(written.time_since_epoch().count()));
    // 0 is kept for the missing-file case, so a computed hash of 0 is reported as 1.
    return hash == 0 ? 1 : hash;
}

std::uint64_t PictureFileVersions::version(const std::string& path, double now) {
    auto found = records_.find(path);
    // If `now` is earlier than checkedAt, for example because a different clock was used, the file
    // is read again rather than trusting the record.
    if (found != records_.end() && now >= found->second.checkedAt &&
        now - found->second.checkedAt < kPictureFileCheckSeconds) {
        return found->second.version;
    }
    // Pruning runs only when a new path is about to be added. Records read within kForgetSeconds
    // survive it, so paths shown every frame keep their stamps.
    if (found == records_.end() && records_.size() >= kManyRecords) {
        for (auto it = records_.begin(); it != records_.end();) {
            it = now - it->second.checkedAt > kForgetSeconds ? records_.erase(it) : std::next(it);
        }
    }
    Record& record = records_[path];
    record.version = ReadPictureFileVersion(path);
    record.checkedAt = now;
    return record.version;
}

}  // namespace KAVRYN
