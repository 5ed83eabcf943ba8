// PNG files of RGBA pictures and their comparison, for the testing kit's
// screenshots and snapshots.
#pragma once

#include <string>

#include "testing/stepped_app.h"

namespace KAVRYN {

bool SavePng(const std::string& path, const Pixels& pixels);
// Any PNG, converted to RGBA. False when the file is missing or unreadable.
bool LoadPng(const std::string& path, Pixels& pixels);

struct PixelComparison {
    bool sameSize = false;
    long differingPixels = 0;  // pixels with a channel further apart than the tolerance
    int largestDifference = 0;  // over every channel of every pixel, 0..255
    Pixels diff;  // differing pixels red over a dimmed `expected`; empty when the sizes differ
};

// Compares two pictures channel by channel; a difference up to `tolerance`
// (0..255) counts as equal.
PixelComparison ComparePixels(const Pixels& expected, const Pixels& actual, int tolerance);

}  // namespace KAVRYN
