// Polygon triangulation on arbitrary points (NaN, infinities, duplicates,
// self-intersections included): never crashes, and a polygon of n >= 3
// points always gives n - 2 triangles made of its own points.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "renderer/geometry.h"

using namespace KAVRYN;

namespace {

// Ear clipping is quadratic in the points; polygons drawn by applications
// are small, and bigger inputs would only slow the campaign down.
constexpr std::size_t kMaxPoints = 256;

// Two coordinates per point: 16-bit grid values (many collinear and repeated
// points) when the first byte is even, raw floats otherwise.
std::vector<Point2> PointsFrom(const std::uint8_t* data, std::size_t size) {
    std::vector<Point2> points;
    if (size == 0) return points;
    const bool rawFloats = data[0] & 1;
    ++data;
    --size;
    const std::size_t stride = rawFloats ? 8 : 4;
    for (std::size_t i = 0; i + stride <= size && points.size() < kMaxPoints; i += stride) {
        Point2 p;
        if (rawFloats) {
            std::memcpy(&p.x, data + i, 4);
            std::memcpy(&p.y, data + i + 4, 4);
        } else {
            p.x = static_cast<float>(static_cast<std::int16_t>(data[i] | data[i + 1] << 8)) / 16.0f;
            p.y = static_cast<float>(static_cast<std::int16_t>(data[i + 2] | data[i + 3] << 8)) / 16.0f;
        }
        points.push_back(p);
    }
    return points;
}

bool SamePoint(const Point2& a, const Point2& b) { return std::memcmp(&a, &b, sizeof(Point2)) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<Point2> points = PointsFrom(data, size);
    std::vector<Point2> triangles{Point2{1, 2}};  // stale content must be overwritten
    TriangulatePolygon(points, triangles);
    if (points.size() < 3) {
        FUZZ_CHECK(triangles.empty());
        return 0;
    }
    FUZZ_CHECK(triangles.size() == 3 * (points.size() - 2));
    for (const Point2& corner : triangles) {
        FUZZ_CHECK(std::any_of(points.begin(), points.end(), [&](const Point2& p) { return SamePoint(p, corner); }));
    }
    std::vector<float> vertices;
    PolygonVertexData(triangles, PolygonBounds(points), vertices);
    FUZZ_CHECK(vertices.size() == triangles.size() * 4);
    return 0;
}
