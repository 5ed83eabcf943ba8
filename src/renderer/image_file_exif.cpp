// The EXIF orientation of a photo and turning its pixels upright.
#include <cstdint>
#include <cstring>
#include <utility>

#include "renderer/image_file_internal.h"

namespace KAVRYN {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

// Reads the TIFF structure's numbers in its own byte order, within bounds.
class TiffReader {
public:
    TiffReader(const unsigned char* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool u16(std::size_t offset, std::uint16_t& out) const {
        if (offset > size_ || size_ - offset < 2) return false;
        const unsigned char* p = data_ + offset;
        out = bigEndian_ ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
        return true;
    }
    bool u32(std::size_t offset, std::uint32_t& out) const {
        std::uint16_t first = 0, second = 0;
        if (!u16(offset, first) || !u16(offset + 2, second)) return false;
        out = bigEndian_ ? (std::uint32_t{first} << 16 | second) : (std::uint32_t{second} << 16 | first);
        return true;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    bool bigEndian_;
};

// Where the pixel shown at (x, y) of the upright picture is stored, for a
// stored picture of width x height.
std::pair<int, int> StoredPosition(int orientation, int x, int y, int width, int height) {
    switch (orientation) {
        case 2: return {width - 1 - x, y};               // mirrored left to right
        case 3: return {width - 1 - x, height - 1 - y};  // turned half round
        case 4: return {x, height - 1 - y};              // mirrored top to bottom
        case 5: return {y, x};                           // mirrored along the main diagonal
        case 6: return {y, height - 1 - x};              // to be turned a quarter clockwise
        case 7: return {width - 1 - y, height - 1 - x};  // mirrored along the other diagonal
        case 8: return {width - 1 - y, x};               // to be turned a quarter anticlockwise
        default: return {x, y};
    }
}

}  // namespace

int ExifOrientation(const unsigned char* segment, std::size_t size) {
    static const unsigned char kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (segment == nullptr || size < sizeof kHeader + 8 || std::memcmp(segment, kHeader, sizeof kHeader) != 0) return 1;
    const unsigned char* tiff = segment + sizeof kHeader;
    const std::size_t tiffSize = size - sizeof kHeader;
    bool bigEndian = false;
    if (std::memcmp(tiff, "II*\0", 4) == 0) {
        bigEndian = false;
    } else if (std::memcmp(tiff, "MM\0*", 4) == 0) {
        bigEndian = true;
    } else {
        return 1;
    }
    const TiffReader reader(tiff, tiffSize, bigEndian);
    std::uint32_t directory = 0;
    std::uint16_t entries = 0;
    if (!reader.u32(4, directory) || !reader.u16(directory, entries)) return 1;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = std::size_t{directory} + 2 + std::size_t{i} * 12;
        std::uint16_t tag = 0, type = 0, value = 0;
        std::uint32_t count = 0;
        if (!reader.u16(entry, tag) || !reader.u16(entry + 2, type) || !reader.u32(entry + 4, count) ||
            !reader.u16(entry + 8, value)) {
            return 1;
        }
        if (tag != kOrientationTag) continue;
        return type == kShortType && count == 1 && value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

void ApplyOrientation(int orientation, std::vector<unsigned char>& rgba, int& width, int& height) {
    if (orientation < 2 || orientation > 8) return;
    const bool swapsSides = orientation >= 5;
    const int uprightWidth = swapsSides ? height : width;
    const int uprightHeight = swapsSides ? width : height;
    std::vector<unsigned char> upright(rgba.size());
    for (int y = 0; y < uprightHeight; ++y) {
        for (int x = 0; x < uprightWidth; ++x) {
            const auto [sx, sy] = StoredPosition(orientation, x, y, width, height);
            std::memcpy(&upright[(static_cast<std::size_t>(y) * uprightWidth + x) * 4],
                        &rgba[(static_cast<std::size_t>(sy) * width + sx) * 4], 4);
        }
    }
    rgba.swap(upright);
    width = uprightWidth;
    height = uprightHeight;
}

}  // namespace KAVRYN
