/*
 * Small drawing helpers over Renderer. FillRect and DrawCaption call the full renderer calls with
 * their extra arguments zeroed and a transparent colour; SelectionColor takes the theme's primary
 * colour at alpha 0.22; UnionRect merges paint rectangles.
 */
#include "widgets/widget_paint.h"

#include <algorithm>

#include "renderer/renderer.h"

namespace KAVRYN {

void FillRect(float x, float y, float width, float height, const Color& color, float rounding) {
    Renderer::DrawRect(x, y, width, height, color, rounding, 0.0f, 0.0f, 0.0f, 0.0f, Color{0, 0, 0, 0});
}

void DrawCaption(const std::string& text, float x, float baseline, const Color& color, float scale,
                 const TextFont& font) {
    if (text.empty()) return;
    Renderer::DrawTextStr(text, x, baseline, color, scale, 0.0f, 0.0f, 0.0f, false, font);
}

Color SelectionColor() {
    const Color& primary = CurrentTheme->primary;
    return {primary.r, primary.g, primary.b, 0.22f};
}

RectFrame UnionRect(const RectFrame& a, const RectFrame& b) {
    // Example: a {0, 0, 10, 10} with b {5, 5, 0, 8} returns a unchanged; with b {5, 5, 10, 10} it
    // returns {0, 0, 15, 15}.
    if (b.width <= 0.0f || b.height <= 0.0f) return a;
    if (a.width <= 0.0f || a.height <= 0.0f) return b;
    const float left = std::min(a.x, b.x);
    const float top = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width);
    const float bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace KAVRYN
