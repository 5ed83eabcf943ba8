// Signed distance fields from anti-aliased coverage, in time linear in the
// number of pixels.
#pragma once

#include <vector>

namespace KAVRYN {

// How distances become bytes: `onEdge` on the outline, `levelsPerPixel` more
// per pixel inside and less outside, clamped to 0..255.
struct DistanceFieldEncoding {
    float onEdge = 120.0f;
    float levelsPerPixel = 7.5f;
};

// Turns a coverage image (0 = outside, 255 = inside) into a distance field
// of the same size. Each partly covered pixel seeds the transform with its
// edge offset (0.5 - coverage), which places the outline to within a small
// fraction of a pixel, so the field agrees with exact outline distances to
// about a level; the transform itself is an exact Euclidean one (lower
// envelope of parabolas, row then column).
void CoverageToDistanceField(const unsigned char* coverage, int width, int height, DistanceFieldEncoding encoding,
                             unsigned char* field);

}  // namespace KAVRYN
