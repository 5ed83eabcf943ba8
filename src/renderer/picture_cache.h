// The one store of decoded pictures (file pictures, caller pixels, SVG
// rasters), bounded by a byte budget. No GL calls of its own: the owner hands
// in how a texture is freed.
//
// Entries are ordered by their last use. When the bytes held exceed the
// budget, the least recently used entries are dropped, but never one used in
// the current or the previous frame: a frame that needs more than the budget
// gets it, and the excess is freed once those pictures fall out of use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

namespace KAVRYN {

// 256 MiB: a few dozen photos, thousands of thumbnails.
constexpr std::size_t kDefaultPictureBudget = std::size_t{256} << 20;

struct CachedPicture {
    unsigned int texture = 0;  // 0 for a picture that could not be made
    int width = 0, height = 0;
    std::size_t bytes = 0;      // what it costs against the budget
    std::uint64_t version = 0;  // the owner's stamp of what the pixels came from
};

class PictureCache {
public:
    // Frees the texture of an entry dropped, replaced or erased.
    using ReleaseTexture = std::function<void(const CachedPicture& picture)>;

    explicit PictureCache(ReleaseTexture release) : release_(std::move(release)) {}
    // Textures are not released here: the GL context may be gone. Call clear().
    ~PictureCache() = default;
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The entry under `key`, marked as used now; null when there is none.
    const CachedPicture* find(const std::string& key);
    // Stores `picture` under `key` (releasing what the key held), marks it as
    // used now and trims the cache to the budget.
    const CachedPicture& store(const std::string& key, const CachedPicture& picture);
    void erase(const std::string& key);
    // Releases every entry.
    void clear();

    // Starts a new frame: entries last used two frames ago may be dropped,
    // and are when the cache is over its budget.
    void advanceFrame() {
        ++frame_;
        trim();
    }

    void setBudget(std::size_t bytes);
    std::size_t budget() const { return budget_; }
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return order_.size(); }
    bool contains(const std::string& key) const { return index_.count(key) != 0; }

private:
    struct Entry {
        std::string key;
        CachedPicture picture;
        std::uint64_t frame = 0;  // the last frame that used it
    };
    using Order = std::list<Entry>;  // most recently used first

    void touch(Order::iterator entry);
    void drop(Order::iterator entry);
    void trim();
    bool inUse(const Entry& entry) const { return entry.frame + 1 >= frame_; }

    ReleaseTexture release_;
    Order order_;
    std::unordered_map<std::string, Order::iterator> index_;
    std::size_t budget_ = kDefaultPictureBudget;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 1;
};

}  // namespace KAVRYN
