// The distance fields of glyphs against exact distances: the outline read by
// stb_truetype (a parser independent of the one under test), curves split
// finely into segments, and for every texel the distance to the nearest
// segment, signed by the nonzero winding rule.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "renderer/font_face.h"
#include "text_test_fixture.h"

namespace KAVRYN {
namespace {

using Testing::DejaVuSans;
using Testing::ReferenceFont;
using Testing::WqyMicroHei;

const char* const FontAwesome = "/usr/share/fonts/opentype/font-awesome/FontAwesome.otf";
constexpr float FieldPixelHeight = 72.0f;  // the height the default fonts use
constexpr int CurveSteps = 32;

struct Segment {
    float x0, y0, x1, y1;
};

// The outline in pixels (y down), curves split into CurveSteps lines each.
std::vector<Segment> OutlineSegments(const ReferenceFont& font, int codepoint) {
    stbtt_vertex* vertices = nullptr;
    const int count = stbtt_GetCodepointShape(&font.info, codepoint, &vertices);
    std::vector<Segment> segments;
    const float s = font.scale;
    float px = 0, py = 0;
    for (int i = 0; i < count; ++i) {
        const stbtt_vertex& v = vertices[i];
        const float x = v.x * s, y = -v.y * s;
        if (v.type == STBTT_vline) {
            segments.push_back({px, py, x, y});
        } else if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) {
            const float cx = v.cx * s, cy = -v.cy * s, cx1 = v.cx1 * s, cy1 = -v.cy1 * s;
            float lx = px, ly = py;
            for (int k = 1; k <= CurveSteps; ++k) {
                const float t = float(k) / CurveSteps, u = 1 - t;
                float qx, qy;
                if (v.type == STBTT_vcurve) {
                    qx = u * u * px + 2 * u * t * cx + t * t * x;
                    qy = u * u * py + 2 * u * t * cy + t * t * y;
                } else {
                    qx = u * u * u * px + 3 * u * u * t * cx + 3 * u * t * t * cx1 + t * t * t * x;
                    qy = u * u * u * py + 3 * u * u * t * cy + 3 * u * t * t * cy1 + t * t * t * y;
                }
                segments.push_back({lx, ly, qx, qy});
                lx = qx;
                ly = qy;
            }
        }
        px = x;
        py = y;
    }
    stbtt_FreeShape(&font.info, vertices);
    return segments;
}

// Signed distance (> 0 inside) from a point to the outline.
float ExactDistance(const std::vector<Segment>& segments, float x, float y) {
    float best = 1e30f;
    int winding = 0;
    for (const Segment& g : segments) {
        const float dx = g.x1 - g.x0, dy = g.y1 - g.y0;
        const float lengthSquared = dx * dx + dy * dy;
        float t = lengthSquared > 0 ? ((x - g.x0) * dx + (y - g.y0) * dy) / lengthSquared : 0;
        t = std::clamp(t, 0.0f, 1.0f);
        best = std::min(best, std::hypot(x - (g.x0 + t * dx), y - (g.y0 + t * dy)));
        // Crossings of a ray towards +x, counted with direction.
        if ((g.y0 <= y) != (g.y1 <= y)) {
            const float crossX = g.x0 + (y - g.y0) / (g.y1 - g.y0) * dx;
            if (crossX > x) winding += g.y1 > g.y0 ? 1 : -1;
        }
    }
    return winding != 0 ? best : -best;
}

struct Agreement {
    int worst = 0;
    double mean = 0;
};

Agreement CompareField(const char* path, int codepoint) {
    const ReferenceFont reference(path, FieldPixelHeight);
    std::string error;
    const auto face = FontFace::Open(path, error);
    GlyphImage field;
    EXPECT_TRUE(reference.ok() && face) << path << ": " << error;
    if (!reference.ok() || !face) return {256, 256};
    const GlyphFieldShape shape;
    EXPECT_TRUE(face->RenderDistanceField(face->GlyphIndex(codepoint), FieldPixelHeight, 400, shape, field));
    if (field.pixels.empty()) return {256, 256};

    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    reference.box(codepoint, x0, y0, x1, y1);
    EXPECT_EQ(field.left, x0 - shape.margin);
    EXPECT_EQ(field.top, y0 - shape.margin);
    EXPECT_EQ(field.width, x1 - x0 + 2 * shape.margin);
    EXPECT_EQ(field.height, y1 - y0 + 2 * shape.margin);

    const std::vector<Segment> segments = OutlineSegments(reference, codepoint);
    Agreement result;
    for (int y = 0; y < field.height; ++y) {
        for (int x = 0; x < field.width; ++x) {
            const float d = ExactDistance(segments, field.left + x + 0.5f, field.top + y + 0.5f);
            const long expected = std::clamp(std::lround(shape.onEdge + shape.levelsPerPixel * d), 0L, 255L);
            const int difference = std::abs(int(field.pixels[static_cast<std::size_t>(y) * field.width + x]) - int(expected));
            result.worst = std::max(result.worst, difference);
            result.mean += difference;
        }
    }
    result.mean /= double(field.width) * field.height;
    return result;
}

// Tolerances in levels (7.5 per pixel): a texel is at most a pixel off
// (corners, where one edge point stands for two edges), and on average
// under a level, about a seventh of a pixel.
constexpr int WorstLevels = 8;
constexpr double MeanLevels = 1.0;

TEST(GlyphField, AgreesWithExactOutlineDistances) {
    struct Case {
        const char* font;
        int codepoint;
    };
    const Case cases[] = {
        {DejaVuSans, 'a'},      {DejaVuSans, 'g'},      {DejaVuSans, 'W'},      {DejaVuSans, '@'},
        {DejaVuSans, 'i'},      {WqyMicroHei, 0x4E2D},  {WqyMicroHei, 0x9F8D},  {WqyMicroHei, 0x5B57},
        {FontAwesome, 0xF015},  {FontAwesome, 0xF013},  {FontAwesome, 0xF007},
    };
    for (const Case& c : cases) {
        const Agreement agreement = CompareField(c.font, c.codepoint);
        EXPECT_LE(agreement.worst, WorstLevels) << c.font << " U+" << std::hex << c.codepoint;
        EXPECT_LE(agreement.mean, MeanLevels) << c.font << " U+" << std::hex << c.codepoint;
    }
}

}  // namespace
}  // namespace KAVRYN
