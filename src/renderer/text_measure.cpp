// Text measurement with per-(string, scale) caches: widgets measure the same
// labels every frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "renderer/renderer.h"
#include "renderer/text_internal.h"
#include "renderer/utf8.h"

namespace KAVRYN {

std::unordered_map<TextWidthCacheKey, float, TextWidthCacheKeyHash> TextWidthCache;
std::unordered_map<TextWidthCacheKey, RectFrame, TextWidthCacheKeyHash> TextBoundsCache;

// The three parts are mixed by XOR, with the scale doubled and the font key shifted high, so that
// the same text at other scales or faces lands on other hashes.
std::size_t TextWidthCacheKeyHash::operator()(const TextWidthCacheKey& key) const {
    const auto scaleBits = static_cast<std::size_t>(static_cast<std::int64_t>(key.scaleKey));
    return std::hash<std::string>()(key.text) ^ (scaleBits * 2) ^ (static_cast<std::size_t>(key.fontKey) << 40);
}

// For example, a scale of 1.25 gives 1280. Scales closer together than about 1/2048 share cache
// entries.
int TextScaleKey(float scale) { return static_cast<int>(std::lroundf(scale * 1024.0f)); }

void ClearTextMeasureCaches() {
    TextWidthCache.clear();
    TextBoundsCache.clear();
}

namespace {

// Lookups go through one reused key so that a cache hit copies the text into
// existing capacity instead of allocating.
const TextWidthCacheKey& ProbeKey(const std::string& text, float scale, const TextFont& font) {
    // The returned reference is overwritten by the next call. StoreMeasurement copies it into the
    // cache, so stored keys stay valid.
    static TextWidthCacheKey probe;
    probe.text.assign(text);
    probe.scaleKey = TextScaleKey(scale);
    probe.fontKey = FontKey(font);
    return probe;
}

// A full cache is emptied before the next measurement is stored, so it never
// holds more than TextCacheLimit entries.
template <typename Cache, typename Value>
void StoreMeasurement(Cache& cache, const TextWidthCacheKey& key, const Value& value) {
    // Clearing everything once 4096 entries exist keeps the size bounded without any per-entry
    // bookkeeping.
    if (cache.size() >= TextCacheLimit) cache.clear();
    cache.emplace(key, value);
}

}  // namespace

namespace Renderer {

float MeasureTextWidth(const std::string& text, float scale, const TextFont& font) {
    if (text.empty()) return 0.0f;
    // Syncing comes before the lookup because a registry change clears the measurement caches, so
    // a hit never reflects glyphs from a replaced file. The default family skips syncing.
    if (font.family != DefaultFontFamily) SyncTextFonts();
    const TextWidthCacheKey& key = ProbeKey(text, scale, font);
    const auto hit = TextWidthCache.find(key);
    if (hit != TextWidthCache.end()) return hit->second;

    const float pixelSize = TextBaseSize * scale;
    float width = 0.0f;
    std::size_t index = 0;
    unsigned int codepoint = 0;
    while (index < text.size()) {
        // An invalid byte has already moved `index` forward by one, so the loop still ends. The
        // byte adds no width.
        if (!NextUtf8Codepoint(text, index, codepoint)) continue;
        if (codepoint == ' ') {
            width += SpaceAdvanceFactor * pixelSize;
        } else if (const Character* character = EnsureGlyph(codepoint, font)) {
            // For example, at scale 0.5 (12 px), a glyph with advance 36 at source height 72 adds
            // 36 × 12 / 72 = 6, and a space adds 3.6.
            width += character->advance * GlyphPixelScale(*character, pixelSize);
        }
    }
    StoreMeasurement(TextWidthCache, key, width);
    return width;
}

RectFrame MeasureTextBounds(const std::string& text, float scale, const TextFont& font) {
    if (text.empty()) return RectFrame{};
    if (font.family != DefaultFontFamily) SyncTextFonts();
    const TextWidthCacheKey& key = ProbeKey(text, scale, font);
    const auto hit = TextBoundsCache.find(key);
    if (hit != TextBoundsCache.end()) return hit->second;

    const float pixelSize = TextBaseSize * scale;
    float pen = 0.0f;
    bool hasBox = false;
    float minLeft = 0, minTop = 0, maxRight = 0, maxBottom = 0;
    std::size_t index = 0;
    unsigned int codepoint = 0;
    while (index < text.size()) {
        if (!NextUtf8Codepoint(text, index, codepoint)) continue;
        if (codepoint == ' ') {
            pen += SpaceAdvanceFactor * pixelSize;
            continue;
        }
        const Character* glyph = EnsureGlyph(codepoint, font);
        if (!glyph) continue;
        const Character& character = *glyph;
        const float k = GlyphPixelScale(character, pixelSize);
        const float boxWidth = character.boxWidth * k;
        const float boxHeight = character.boxHeight * k;
        // A glyph with an empty outline box moves the pen but does not widen the bounds.
        if (boxWidth > 0 && boxHeight > 0) {
            const float left = pen + character.boxX * k;
            // `top` is relative to the baseline with y pointing down, so ink above the baseline
            // gives a negative top.
            const float top = character.boxY * k;
            const float right = left + boxWidth;
            const float bottom = top + boxHeight;
            if (!hasBox) {
                minLeft = left, minTop = top, maxRight = right, maxBottom = bottom;
                hasBox = true;
            } else {
                minLeft = std::min(minLeft, left);
                minTop = std::min(minTop, top);
                maxRight = std::max(maxRight, right);
                maxBottom = std::max(maxBottom, bottom);
            }
        }
        pen += character.advance * k;
    }

    // Text with no ink box, such as only spaces, gets the pen width and zero height. Two spaces at
    // scale 1 give 14.4 × 0.
    const RectFrame bounds = hasBox ? RectFrame{minLeft, minTop, maxRight - minLeft, maxBottom - minTop}
                                    : RectFrame{0.0f, 0.0f, pen, 0.0f};
    StoreMeasurement(TextBoundsCache, key, bounds);
    return bounds;
}

}  // namespace Renderer
}  // namespace KAVRYN
