/*
 * Implements the picture node, which shows a file (raster or SVG) or pixels supplied by the
 * caller. The builder's path and pixels setters choose the source and record its natural size.
 * They also fold a content version into contentSignature, so a change on disk or in the pixels
 * repaints. Pixels are packed to RGBA and kept in the renderer's image cache under the node's key,
 * which the destructor releases. draw paints the frame and an optional border ring, then fits the
 * picture into the inner box with FitPicture. usesCachedSurface decides whether the node may paint
 * through a cached surface.
 */
#include "widgets/image_view.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "input/state.h"
#include "renderer/images.h"
#include "renderer/picture_files.h"
#include "renderer/renderer.h"
#include "renderer/svg.h"
#include "resources/resource_path.h"

namespace KAVRYN {

namespace {

// Folds one value into a running hash; several such calls combine the caller's identity, the node
// version and the pixel dimensions into one cache version.
std::uint64_t Mix(std::uint64_t h, std::uint64_t value) {
    return h ^ (value + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// The caller's pixels as tightly packed RGBA rows.
std::vector<unsigned char> PackRgba(const PixelView& view) {
    // The output is width × height × 4 bytes with no row padding, whatever row, pixel and channel
    // strides the input uses.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(view.width) * view.height * 4);
    unsigned char* out = rgba.data();
    for (int row = 0; row < view.height; ++row) {
        const unsigned char* line = view.data + row * view.rowStride;
        for (int column = 0; column < view.width; ++column) {
            const unsigned char* pixel = line + column * view.pixelStride;
            out[0] = pixel[0];
            out[1] = pixel[view.channelStride];
            out[2] = pixel[2 * view.channelStride];
            // Any channel count other than four gets an alpha of 255.
            out[3] = view.channels == 4 ? pixel[3 * view.channelStride] : 255;
            out += 4;
        }
    }
    return rgba;
}

}  // namespace

RectFrame FitPicture(ImageFit fit, float imageWidth, float imageHeight, const RectFrame& box) {
    // Fill, or an unknown image size, returns the whole box.
    if (fit == ImageFit::Fill || imageWidth <= 0.0f || imageHeight <= 0.0f) return box;
    float scale = 1.0f;
    // Contain scales by the smaller ratio so the whole image shows, and Cover by the larger so the
    // box is filled. Any other fit keeps scale 1. Example: a 200×100 image in a 100×100 box gives
    // 100×50 at y offset 25 under Contain, and 200×100 at x offset -50 under Cover.
    if (fit == ImageFit::Contain) scale = std::min(box.width / imageWidth, box.height / imageHeight);
    if (fit == ImageFit::Cover) scale = std::max(box.width / imageWidth, box.height / imageHeight);
    const float width = imageWidth * scale, height = imageHeight * scale;
    return {box.x + 0.5f * (box.width - width), box.y + 0.5f * (box.height - height), width, height};
}

// ---- builder ----

ImageViewNode::Builder& ImageViewNode::Builder::path(const std::string& value) {
    ImageViewNode& n = *node_;
    n.source = value;
    n.fromPixels = false;
    // The search touches the file system, so it runs once per declared path,
    // and again while it finds nothing, when the file may have appeared.
    const bool retry = n.resolvedPath.empty() && State.time - n.resolvedAt >= kPictureFileCheckSeconds;
    if (n.resolvedFrom != value || retry) {
        n.resolvedPath = ResolveImagePath(value);
        n.resolvedFrom = value;
        n.resolvedAt = State.time;
    }
    n.feedSignature("path", value);
    if (HasSvgExtension(value)) {
        // For SVG only the file version is read here; the picture is rasterised at draw time at
        // the box's size, so no natural size is adopted.
        n.sourceVersion = Renderer::PictureFileVersion(n.picturePath());
    } else {
        // A raster file is loaded now to learn its size and version.
        const Renderer::ImageTexture image = Renderer::ImageFromFile(n.picturePath());
        n.sourceVersion = image.version;
        n.adoptNaturalSize(image.width, image.height);
    }
    // A file changed on disk is painted again.
    n.contentSignature = Signature::FeedBytes(Signature::FeedName(n.contentSignature, "file"), &n.sourceVersion,
                                              sizeof n.sourceVersion);
    return *this;
}

ImageViewNode::Builder& ImageViewNode::Builder::pixels(const PixelView& view, std::uint64_t identity) {
    ImageViewNode& n = *node_;
    const auto version = static_cast<std::uint64_t>(n.version);
    // The identity, node version and pixel dimensions all enter the cache version, so a change in
    // any of them stores a new copy.
    std::uint64_t combined = Mix(Mix(Mix(Mix(identity, version), static_cast<std::uint64_t>(view.width)),
                                     static_cast<std::uint64_t>(view.height)),
                                 static_cast<std::uint64_t>(view.channels));
    n.fromPixels = true;
    n.source.clear();
    n.pixelsVersion = combined;
    Renderer::ImageTexture cached;
    // Packing and storing happen only when the cache lacks this key at this version.
    if (!Renderer::FindImage(n.pixelsKey(), combined, cached)) {
        const std::vector<unsigned char> rgba = PackRgba(view);
        Renderer::StoreImage(n.pixelsKey(), combined, rgba.data(), view.width, view.height);
    }
    n.adoptNaturalSize(view.width, view.height);
    n.contentSignature = Signature::FeedBytes(Signature::FeedName(n.contentSignature, "pixels"), &combined,
                                              sizeof combined);
    return *this;
}

// ---- node ----

ImageViewNode::ImageViewNode(std::string id) : UINode(std::move(id)) {}

// The cached pixel copy belongs to the node and goes with it.
ImageViewNode::~ImageViewNode() { Renderer::ReleaseImage(pixelsKey()); }

void ImageViewNode::resetDefaults() {
    primitive = UIPrimitive{};
    ResetProperties<ImageViewProperties>(*this);
    fromPixels = false;
    source.clear();
    imageWidth = imageHeight = 0;
}

RectFrame ImageViewNode::pictureBox() const {
    const RectFrame frame = PrimitiveFrame(primitive);
    const float w = primitive.borderWidth;
    // The border is carved out only when it is visible and leaves a positive inner box; otherwise
    // the picture fills the whole frame.
    if (w > 0.0f && primitive.borderColor.a > 0.0f && primitive.opacity > 0.0f && frame.width > 2 * w &&
        frame.height > 2 * w) {
        return {frame.x + w, frame.y + w, frame.width - 2 * w, frame.height - 2 * w};
    }
    return frame;
}

// A raster picture that lands texel for device pixel is drawn straight into
// the window, where it is copied exactly; a cached surface would resample it.
bool ImageViewNode::usesCachedSurface() const {
    // No source, an SVG, or an unknown size all use the cached surface.
    if (source.empty() && !fromPixels) return true;
    if (!fromPixels && HasSvgExtension(source)) return true;
    if (imageWidth <= 0 || imageHeight <= 0) return true;
    const RectFrame picture =
        FitPicture(fit, static_cast<float>(imageWidth), static_cast<float>(imageHeight), pictureBox());
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
    // Example: at DPI scale 2, a 50×50 picture for a 100×100 image at x 10.5 lands on device x 21,
    // a whole pixel, so it is drawn straight.
    const bool oneToOne = std::fabs(picture.width * State.dpiScaleX - imageWidth) < 1e-3 &&
                          std::fabs(picture.height * State.dpiScaleY - imageHeight) < 1e-3;
    return !(oneToOne && whole(picture.x * State.dpiScaleX) && whole(picture.y * State.dpiScaleY));
}

// A picture without a declared size takes its own.
void ImageViewNode::adoptNaturalSize(int width, int height) {
    imageWidth = width;
    imageHeight = height;
    if (primitive.width <= 0.0f && primitive.height <= 0.0f) {
        primitive.width = static_cast<float>(width);
        primitive.height = static_cast<float>(height);
    }
}

void ImageViewNode::draw() {
    const RectFrame frame = PrimitiveFrame(primitive);
    RectStyle style = MakeStyle(primitive);
    const RectFrame box = pictureBox();
    float rounding = primitive.rounding;
    // A narrower box means pictureBox took a border. The ring is drawn as a full rect in the
    // border colour, and the inner fill goes on top with its radius reduced by the border width
    // and no second shadow.
    if (box.width != frame.width) {
        RectStyle outer = style;
        outer.color = ApplyOpacity(primitive.borderColor, primitive.opacity);
        outer.gradient.enabled = false;
        Renderer::DrawRect(frame.x, frame.y, frame.width, frame.height, outer);
        rounding = std::max(rounding - primitive.borderWidth, 0.0f);
        style.rounding = rounding;
        style.shadowBlur = 0.0f;
        style.shadowColor = Color{0, 0, 0, 0};
    }
    Renderer::DrawRect(box.x, box.y, box.width, box.height, style);

    Renderer::ImageTexture image;
    float naturalWidth = static_cast<float>(imageWidth), naturalHeight = static_cast<float>(imageHeight);
    if (fromPixels) {
        // Dropped by the cache while the node was not drawn: the next
        // composition declares the pixels again.
        if (!Renderer::FindImage(pixelsKey(), pixelsVersion, image)) {
            // Another frame is requested so the pixels are declared again without waiting for
            // input; nothing more is drawn this frame.
            State.requests.frameNow();
            return;
        }
    } else if (!source.empty()) {
        if (HasSvgExtension(source)) {
            // Drawn at about the box's own resolution; the rasteriser keeps its shape.
            image = Renderer::ImageFromSvgFile(picturePath(), static_cast<double>(box.width) * State.dpiScaleX,
                                               static_cast<double>(box.height) * State.dpiScaleY);
            // With the box itself as the natural size, FitPicture returns the box for every fit.
            naturalWidth = box.width;
            naturalHeight = box.height;
        } else {
            image = Renderer::ImageFromFile(picturePath());
        }
    }
    // The image's opacity is clamped to 0..1, and it is clipped to the same box and rounding as
    // the fill.
    Renderer::DrawImage(image, FitPicture(fit, naturalWidth, naturalHeight, box), box, rounding,
                        std::clamp(primitive.opacity, 0.0f, 1.0f));
}

}  // namespace KAVRYN
