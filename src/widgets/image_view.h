// ImageViewNode: a picture from an image file (found by the resource search)
// or from caller pixels, fitted into the node's frame and cut to its rounded
// rectangle; background, border, shadow and opacity apply as to a panel.
//
// A file that cannot be read draws nothing (the renderer reports it once on
// stderr) until it can: files are looked at again as the picture cache says.
// Caller pixels are uploaded when the buffer's identity, its size or the
// declared version changes, and kept in the picture cache under the node's id
// until the node is deleted or the cache drops them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "context/node.h"
#include "widgets/click_behavior.h"
#include "widgets/properties.h"

namespace KAVRYN {

enum class ImageFit : std::int32_t { Contain = 0, Cover = 1, Fill = 2, None = 3 };

// ImageViewNode's own properties after its source: (member, Python keyword,
// type, default). The version counts changes the application made to its
// pixels in place; the click handlers are those of click_behavior.h.
#define KAVRYN_IMAGE_VIEW_PROPERTIES(P)               \
    P(fit, "fit", ImageFit, ImageFit::Contain)         \
    P(version, "version", int, 0)                      \
    KAVRYN_CLICK_PROPERTIES(P)
KAVRYN_DECLARE_PROPERTIES(ImageViewProperties, KAVRYN_IMAGE_VIEW_PROPERTIES);

// Where a picture of imageWidth x imageHeight goes for `box`: inside it
// keeping its shape (contain), covering it keeping its shape (cover),
// stretched over it (fill) or at its own size (none), centred.
RectFrame FitPicture(ImageFit fit, float imageWidth, float imageHeight, const RectFrame& box);

// Caller pixels: `height` rows of `width` pixels of `channels` (3 or 4)
// bytes, the byte at (row, column, channel) found at data + row * rowStride +
// column * pixelStride + channel * channelStride.
struct PixelView {
    const unsigned char* data = nullptr;
    int width = 0, height = 0, channels = 4;
    std::ptrdiff_t rowStride = 0, pixelStride = 0, channelStride = 1;
};

class ImageViewNode : public UINode, public ImageViewProperties {
public:
    static constexpr const char* TypeName = "ImageViewNode";

    class Builder : public NodeBuilderBase<ImageViewNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_IMAGE_VIEW_PROPERTIES)

        // The source, after the properties: a file path, or caller pixels
        // that `identity` names (the object holding them) at the declared version.
        Builder& path(const std::string& value);
        Builder& pixels(const PixelView& view, std::uint64_t identity);
    };

    explicit ImageViewNode(std::string id);
    ~ImageViewNode() override;

    const char* typeName() const override { return TypeName; }
    bool usesCachedSurface() const override;
    void update() override { UpdateClickHandlers(*this, click, *this); }
    void draw() override;
    void resetDefaults() override;
    bool takesPointer() const override { return HasClickHandlers(*this); }
    bool focusable() const override { return static_cast<bool>(onClick); }

    // Cache key of this node's caller pixels.
    std::string pixelsKey() const { return "pixels:" + id; }
    // The file the picture is read from.
    const std::string& picturePath() const { return resolvedPath.empty() ? source : resolvedPath; }

    std::string source;        // as declared
    std::string resolvedPath;  // found by the resource search ("" when not)
    std::string resolvedFrom;  // the source resolvedPath belongs to
    double resolvedAt = -1e9;  // State.time of the search
    bool fromPixels = false;
    std::uint64_t pixelsVersion = 0;
    std::uint64_t sourceVersion = 0;  // of the file, as the picture cache stamps it
    int imageWidth = 0, imageHeight = 0;  // natural size, 0 until known
    ClickState click;

private:
    void adoptNaturalSize(int width, int height);
    // Where the picture goes: the frame inside the border.
    RectFrame pictureBox() const;
};

}  // namespace KAVRYN
