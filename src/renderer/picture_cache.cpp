#include "renderer/picture_cache.h"

namespace KAVRYN {

const CachedPicture* PictureCache::find(const std::string& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    touch(found->second);
    return &found->second->picture;
}

const CachedPicture& PictureCache::store(const std::string& key, const CachedPicture& picture) {
    erase(key);
    order_.push_front(Entry{key, picture, frame_});
    index_.emplace(key, order_.begin());
    bytes_ += picture.bytes;
    trim();
    return order_.front().picture;  // in use this frame: trim() kept it
}

void PictureCache::erase(const std::string& key) {
    auto found = index_.find(key);
    if (found != index_.end()) drop(found->second);
}

void PictureCache::clear() {
    while (!order_.empty()) drop(order_.begin());
}

void PictureCache::setBudget(std::size_t bytes) {
    budget_ = bytes;
    trim();
}

void PictureCache::touch(Order::iterator entry) {
    entry->frame = frame_;
    order_.splice(order_.begin(), order_, entry);
}

void PictureCache::drop(Order::iterator entry) {
    if (entry->picture.texture != 0) release_(entry->picture);
    bytes_ -= entry->picture.bytes;
    index_.erase(entry->key);
    order_.erase(entry);
}

// The list is ordered by use, so everything in front of the first entry in
// use is in use too.
void PictureCache::trim() {
    while (bytes_ > budget_ && !order_.empty() && !inUse(order_.back())) drop(std::prev(order_.end()));
}

}  // namespace KAVRYN
