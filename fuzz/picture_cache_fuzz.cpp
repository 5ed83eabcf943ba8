// The picture cache under random sequences of stores (new pictures and
// pictures replaced), uses, erasures, frames and budget changes, checked
// against a model of every entry's last use: the bytes it reports are the
// bytes it holds, every texture is released exactly once, nothing used in the
// current or the previous frame is dropped, it only exceeds its budget while
// everything it holds is in use, and it drops the least recently used first.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "renderer/picture_cache.h"

namespace {

struct ModelEntry {
    unsigned int texture;
    std::size_t bytes;
    std::uint64_t frame;  // of the last use
    std::uint64_t tick;   // order of the last use
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using KAVRYN::CachedPicture;
    std::map<unsigned int, int> releases;  // texture -> times released
    KAVRYN::PictureCache cache([&](const CachedPicture& picture) { ++releases[picture.texture]; });
    std::map<std::string, ModelEntry> model;
    std::uint64_t frame = 1, tick = 0;
    unsigned int nextTexture = 1;
    auto inUse = [&](const ModelEntry& entry) { return entry.frame + 1 >= frame; };
    auto wasReleased = [&](unsigned int texture) {
        auto found = releases.find(texture);
        return found != releases.end() && found->second == 1;
    };

    Input input(data, size);
    cache.setBudget(std::size_t{input.next()} * 64);
    while (!input.empty()) {
        const std::uint8_t op = input.next() % 5;
        const std::string key = "p" + std::to_string(input.next() % 16);
        if (op == 0 || op == 2) {  // a picture replaced or erased releases its texture at once
            auto old = model.find(key);
            const unsigned int texture = old == model.end() ? 0 : old->second.texture;
            if (old != model.end()) model.erase(old);
            if (op == 0) {
                // A new picture; texture 0 is one that could not be made.
                const std::size_t bytes = std::size_t{input.next()} * 16;
                const unsigned int made = input.next() % 8 == 0 ? 0 : nextTexture++;
                const CachedPicture& stored = cache.store(key, CachedPicture{made, 1, 1, bytes, 0});
                FUZZ_CHECK(stored.texture == made && stored.bytes == bytes);
                model[key] = ModelEntry{made, bytes, frame, ++tick};
            } else {
                cache.erase(key);
                FUZZ_CHECK(!cache.contains(key));
            }
            if (texture != 0) FUZZ_CHECK(wasReleased(texture));
        } else if (op == 1) {  // used in this frame
            const CachedPicture* found = cache.find(key);
            FUZZ_CHECK((found != nullptr) == (model.count(key) != 0));
            if (found != nullptr) {
                ModelEntry& entry = model[key];
                FUZZ_CHECK(found->texture == entry.texture && found->bytes == entry.bytes);
                entry.frame = frame;
                entry.tick = ++tick;
            }
        } else if (op == 3) {
            ++frame;
            cache.advanceFrame();
        } else {
            cache.setBudget(std::size_t{input.next()} * 64);
        }

        // Entries the cache dropped by itself: out of use, older than any
        // other entry out of use, their textures released.
        std::vector<ModelEntry> dropped;
        for (auto it = model.begin(); it != model.end();) {
            if (cache.contains(it->first)) {
                ++it;
                continue;
            }
            FUZZ_CHECK(!inUse(it->second));
            FUZZ_CHECK(it->second.texture == 0 || wasReleased(it->second.texture));
            dropped.push_back(it->second);
            it = model.erase(it);
        }
        for (const ModelEntry& gone : dropped) {
            for (const auto& kept : model) FUZZ_CHECK(inUse(kept.second) || kept.second.tick > gone.tick);
        }

        std::size_t bytes = 0;
        bool allInUse = true;
        for (const auto& entry : model) {
            bytes += entry.second.bytes;
            allInUse = allInUse && inUse(entry.second);
            FUZZ_CHECK(entry.second.texture == 0 || !wasReleased(entry.second.texture));
        }
        FUZZ_CHECK(cache.bytes() == bytes && cache.size() == model.size());
        FUZZ_CHECK(cache.bytes() <= cache.budget() || allInUse);
    }
    cache.clear();
    FUZZ_CHECK(cache.bytes() == 0 && cache.size() == 0);
    FUZZ_CHECK(releases.size() == nextTexture - 1u && releases.count(0) == 0);
    for (unsigned int texture = 1; texture < nextTexture; ++texture) FUZZ_CHECK(wasReleased(texture));
    return 0;
}
