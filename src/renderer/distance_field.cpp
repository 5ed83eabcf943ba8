#include "renderer/distance_field.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace KAVRYN {

namespace {

constexpr float Far = 1e20f;
constexpr int NoSite = -1;

struct Image {
    const unsigned char* pixels;
    int width, height;
    int at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

// Distance from a pixel centre to a straight edge crossing the pixel, given
// the pixel's coverage `a` (0..1) and the edge's unit normal (nx, ny): the
// area a line cuts from a unit square, inverted. Positive when the centre
// lies outside. Symmetric in the normal's signs and axes, so the first
// octant (nx >= ny >= 0) covers all cases.
float EdgeOffset(float a, float nx, float ny) {
    nx = std::fabs(nx);
    ny = std::fabs(ny);
    if (nx < ny) std::swap(nx, ny);
    if (ny <= 1e-6f) return 0.5f - a;
    // Below a1 the line cuts off a corner triangle; between, a trapezoid.
    const float a1 = 0.5f * ny / nx;
    if (a < a1) return 0.5f * (nx + ny) - std::sqrt(2.0f * nx * ny * a);
    if (a < 1.0f - a1) return (0.5f - a) * nx;
    return -0.5f * (nx + ny) + std::sqrt(2.0f * nx * ny * (1.0f - a));
}

// Pixels the outline passes through or along: partly covered ones, and full
// or empty ones next to the opposite extreme (an edge on a pixel boundary).
bool IsEdgeSite(const Image& image, int x, int y) {
    const int a = image.at(x, y);
    if (a != 0 && a != 255) return true;
    const int opposite = 255 - a;
    return (x > 0 && image.at(x - 1, y) == opposite) || (x + 1 < image.width && image.at(x + 1, y) == opposite) ||
           (y > 0 && image.at(x, y - 1) == opposite) || (y + 1 < image.height && image.at(x, y + 1) == opposite);
}

// Where the outline crosses an edge site, from its coverage and the
// coverage gradient (Sobel), which points inwards.
void EdgePoint(const Image& image, int x, int y, float& ex, float& ey) {
    const float gx = float(image.at(x + 1, y - 1) + 2 * image.at(x + 1, y) + image.at(x + 1, y + 1) -
                           image.at(x - 1, y - 1) - 2 * image.at(x - 1, y) - image.at(x - 1, y + 1));
    const float gy = float(image.at(x - 1, y + 1) + 2 * image.at(x, y + 1) + image.at(x + 1, y + 1) -
                           image.at(x - 1, y - 1) - 2 * image.at(x, y - 1) - image.at(x + 1, y - 1));
    const float length = std::sqrt(gx * gx + gy * gy);
    ex = x + 0.5f;
    ey = y + 0.5f;
    if (length <= 0.0f) return;
    const float nx = gx / length, ny = gy / length;
    const float offset = EdgeOffset(image.at(x, y) / 255.0f, nx, ny);
    ex += offset * nx;
    ey += offset * ny;
}

// Nearest site in each column: for every pixel, the row of the closest site
// above or below it (NoSite when the column has none). Two sweeps.
void NearestInColumns(const std::vector<unsigned char>& isSite, int width, int height, std::vector<int>& siteRow) {
    for (int x = 0; x < width; ++x) {
        int last = NoSite;
        for (int y = 0; y < height; ++y) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (isSite[i]) last = y;
            siteRow[i] = last;
        }
        last = NoSite;
        for (int y = height - 1; y >= 0; --y) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            if (isSite[i]) last = y;
            const int above = siteRow[i];
            if (last != NoSite && (above == NoSite || last - y < y - above)) siteRow[i] = last;
        }
    }
}

// Scratch for the row pass: the lower envelope of parabolas (Felzenszwalb
// and Huttenlocher), kept as vertices and the boundaries between them.
struct RowScratch {
    std::vector<float> cost, boundaries;
    std::vector<int> vertices;
    explicit RowScratch(int width) : cost(width), boundaries(static_cast<std::size_t>(width) + 1), vertices(width) {}
};

// For each pixel of row y, the column of the nearest site overall, given
// each column's nearest site row. Exact Euclidean, linear in the width.
void NearestInRow(const std::vector<int>& siteRow, int width, int y, RowScratch& s, int* nearestColumn) {
    const int* rows = siteRow.data() + static_cast<std::size_t>(y) * width;
    float* f = s.cost.data();
    float* z = s.boundaries.data();
    int* v = s.vertices.data();
    for (int x = 0; x < width; ++x) {
        const float dy = rows[x] == NoSite ? 0.0f : float(rows[x] - y);
        f[x] = rows[x] == NoSite ? Far : dy * dy;
    }
    v[0] = 0;
    z[0] = -Far;
    z[1] = Far;
    for (int q = 1, k = 0; q < width; ++q) {
        float boundary = 0.0f;
        do {
            const int r = v[k];
            boundary = (f[q] - f[r] + float(q) * q - float(r) * r) / float(q - r) / 2.0f;
        } while (boundary <= z[k] && --k > -1);
        ++k;
        v[k] = q;
        z[k] = boundary;
        z[k + 1] = Far;
    }
    for (int q = 0, k = 0; q < width; ++q) {
        while (z[k + 1] < q) ++k;
        nearestColumn[q] = f[v[k]] >= Far ? NoSite : v[k];
    }
}

}  // namespace

void CoverageToDistanceField(const unsigned char* coverage, int width, int height, DistanceFieldEncoding encoding,
                             unsigned char* field) {
    if (width <= 0 || height <= 0) return;
    const Image image{coverage, width, height};
    const std::size_t count = static_cast<std::size_t>(width) * height;

    std::vector<unsigned char> isSite(count);
    std::vector<float> edgeX(count), edgeY(count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            isSite[i] = IsEdgeSite(image, x, y) ? 1 : 0;
            if (isSite[i]) EdgePoint(image, x, y, edgeX[i], edgeY[i]);
        }
    }
    std::vector<int> siteRow(count);
    NearestInColumns(isSite, width, height, siteRow);

    RowScratch scratch(width);
    std::vector<int> nearestColumn(width);
    for (int y = 0; y < height; ++y) {
        NearestInRow(siteRow, width, y, scratch, nearestColumn.data());
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const bool inside = coverage[i] >= 128;
            float distance = std::numeric_limits<float>::max();
            const int column = nearestColumn[x];
            if (column != NoSite) {
                const std::size_t site = static_cast<std::size_t>(siteRow[static_cast<std::size_t>(y) * width + column]) * width + column;
                distance = std::hypot(x + 0.5f - edgeX[site], y + 0.5f - edgeY[site]);
            }
            const float value = encoding.onEdge + encoding.levelsPerPixel * (inside ? distance : -distance);
            field[i] = static_cast<unsigned char>(std::clamp(value + 0.5f, 0.0f, 255.0f));
        }
    }
}

}  // namespace KAVRYN
