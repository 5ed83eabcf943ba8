/*
 * Turns an SVG file into a straight-alpha RGBA pixel buffer of a chosen size, using librsvg and
 * cairo through the function table that SvgLibrary() loads. RasterizeSvgFile reads the bytes,
 * makes an rsvg handle, lets MeasurePicture choose which box of the document is fitted, and lets
 * RenderCentred scale that box into a cairo ARGB32 surface, keeping its aspect ratio and centring
 * it. The premultiplied result is unpremultiplied into the caller's buffer, and its rows are
 * flipped when asked. SvgRasterSize picks a raster size for a given box, and HasSvgExtension tests
 * a path. Svg() may only be called after SvgLibrary() has returned non-null.
 */
#include "renderer/svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "renderer/svg_library.h"
#include "resources/file_bytes.h"

namespace KAVRYN {

namespace {

// Set on each handle so that absolute units such as pt or mm become pixels at this density.
constexpr double SvgDpi = 96.0;
// Lower bound for the fit scale, so a degenerate box still yields a finite, positive transform.
constexpr double MinimumScale = 1e-4;

// Pictures larger than this are refused before reading.
constexpr std::size_t MaxSvgFileBytes = 32u << 20;

// Only called once SvgLibrary() has succeeded.
const SvgApi& Svg() { return *SvgLibrary(); }

// The rectangle of the picture that is fitted into the target, in the
// document's own pixels.
struct PictureBox {
    double x = 0, y = 0, width = 0, height = 0;
    // The document has neither a size nor a viewBox, so librsvg would draw it
    // 1:1; the fit is then applied with a cairo transform instead, around the
    // extent of what it draws.
    bool userUnits = false;
};

// Its width/height attributes, else its viewBox, else the extent of what it
// draws (measured in `viewport`, the one it is later rendered into).
bool MeasurePicture(RsvgHandle* handle, const RsvgRectangle& viewport, PictureBox& box) {
    double width = 0, height = 0;
    // First choice: a size librsvg can give in pixels, accepted only when both sides are positive.
    if (Svg().rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 && height > 0) {
        box.width = width;
        box.height = height;
        return true;
    }

    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength lengthWidth, lengthHeight;
    RsvgRectangle viewBox;
    Svg().rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &lengthWidth, &hasHeight, &lengthHeight, &hasViewBox,
                                         &viewBox);
    // The viewBox keeps x and y at zero, because librsvg maps the viewBox into the viewport
    // itself.
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
        box.width = viewBox.width;
        box.height = viewBox.height;
        return true;
    }

    RsvgRectangle ink, logical;
    // Last resort: the logical extent of the drawing, measured in the same viewport that
    // RenderCentred will pass for such documents.
    if (Svg().rsvg_handle_get_geometry_for_layer(handle, nullptr, &viewport, &ink, &logical, nullptr) &&
        logical.width > 0 && logical.height > 0) {
        box = {logical.x, logical.y, logical.width, logical.height, true};
        return true;
    }
    return false;
}

// Cairo stores native-endian 0xAARRGGBB words with premultiplied colour;
// callers want straight-alpha RGBA bytes.
void UnpremultiplyInto(cairo_surface_t* surface, int width, int height, std::vector<unsigned char>& pixels) {
    const unsigned char* data = Svg().cairo_image_surface_get_data(surface);
    const int stride = Svg().cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        unsigned char* out = pixels.data() + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, out += 4) {
            const std::uint32_t word = row[x];
            // Alpha is the top byte; a fully clear pixel becomes all zeros, which also avoids
            // dividing by zero below.
            const unsigned int alpha = word >> 24;
            if (alpha == 0) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            const unsigned int channels[3] = {(word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF};
            for (int c = 0; c < 3; ++c) {
                // Rounded division by alpha, clamped in case a channel exceeds alpha; e.g. a
                // channel of 64 at alpha 128 gives (16320 + 64) / 128 = 128.
                out[c] = static_cast<unsigned char>(std::min(255u, (channels[c] * 255 + alpha / 2) / alpha));
            }
            out[3] = static_cast<unsigned char>(alpha);
        }
    }
}

void FlipRows(std::vector<unsigned char>& pixels, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    // Swaps whole rows from both ends inward; with an odd height the middle row stays put.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + top * rowBytes, pixels.begin() + (top + 1) * rowBytes,
                         pixels.begin() + bottom * rowBytes);
    }
}

bool RenderCentred(RsvgHandle* handle, const PictureBox& box, const RsvgRectangle& documentViewport,
                   int targetWidth, int targetHeight, std::vector<unsigned char>& pixels) {
    cairo_surface_t* surface = Svg().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, targetWidth, targetHeight);
    if (Svg().cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Svg().cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = Svg().cairo_create(surface);

    // Fit inside the target keeping the aspect ratio; the rest stays clear.
    double scale = std::min(targetWidth / box.width, targetHeight / box.height);
    // Written as a negated test so that NaN and zero also fall back to the minimum.
    if (!(scale > MinimumScale)) scale = MinimumScale;
    RsvgRectangle viewport;
    viewport.x = (targetWidth - box.width * scale) / 2.0;
    viewport.y = (targetHeight - box.height * scale) / 2.0;
    viewport.width = box.width * scale;
    viewport.height = box.height * scale;
    // Here the cairo transform maps the box's origin to the centred corner and scales it, and the
    // document is rendered into the viewport it was measured in, so the measured extent lands
    // exactly on the fit.
    if (box.userUnits) {
        Svg().cairo_translate(cr, viewport.x, viewport.y);
        Svg().cairo_scale(cr, scale, scale);
        Svg().cairo_translate(cr, -box.x, -box.y);
        viewport = documentViewport;
    }

    GError* error = nullptr;
    const bool rendered = Svg().rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error) Svg().g_error_free(error);
    Svg().cairo_destroy(cr);
    Svg().cairo_surface_flush(surface);

    // The buffer is only written when rendering succeeded; the caller clears it otherwise.
    if (rendered) UnpremultiplyInto(surface, targetWidth, targetHeight, pixels);
    Svg().cairo_surface_destroy(surface);
    return rendered;
}

}  // namespace

bool RasterizeSvgFile(const std::string& path, int targetWidth, int targetHeight, bool flipVertically,
                      std::vector<unsigned char>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    // Outputs are reset first, so every failure returns an empty buffer and zero size.
    if (targetWidth <= 0 || targetHeight <= 0) return false;

    std::string contents;
    // The size cap is checked before reading, and the library is loaded before any Svg() call.
    if (!ReadFileBytes(path, MaxSvgFileBytes, contents) || !SvgLibrary()) return false;

    GError* error = nullptr;
    RsvgHandle* handle = Svg().rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(contents.data()),
                                                   contents.size(), &error);
    if (error) Svg().g_error_free(error);
    if (!handle) return false;
    Svg().rsvg_handle_set_dpi(handle, SvgDpi);

    // Only used by documents without a size of their own.
    const RsvgRectangle documentViewport{0.0, 0.0, static_cast<double>(targetWidth),
                                         static_cast<double>(targetHeight)};
    PictureBox box;
    bool ok = MeasurePicture(handle, documentViewport, box);
    if (ok) {
        // Sized up front because the unpremultiply step writes into it row by row at width * 4
        // bytes per row.
        pixels.assign(static_cast<std::size_t>(targetWidth) * targetHeight * 4, 0);
        ok = RenderCentred(handle, box, documentViewport, targetWidth, targetHeight, pixels);
    }
    Svg().g_object_unref(handle);

    if (!ok) {
        pixels.clear();
        return false;
    }
    width = targetWidth;
    height = targetHeight;
    if (flipVertically) FlipRows(pixels, width, height);
    return !pixels.empty();
}

bool SvgRasterSize(double boxWidth, double boxHeight, int& width, int& height) {
    width = height = 0;
    // The negated test also rejects NaN; infinite sides are refused as well.
    if (!(boxWidth > 0.0 && boxHeight > 0.0) || !std::isfinite(boxWidth) || !std::isfinite(boxHeight)) return false;
    const double longest = std::max(boxWidth, boxHeight);
    // The small epsilon keeps a side like 32.0000001 from rounding up to 33.
    double side = std::ceil(longest - 1e-6);
    // Above 16, sides round up to an eighth of their power of two; e.g. 100 gives step 64 / 8 = 8
    // and side 104, so a 100x50 box becomes 104x52.
    if (side > 16.0) {
        const double step = std::exp2(std::floor(std::log2(side))) / 8.0;
        side = std::ceil(side / step - 1e-9) * step;
    }
    // After rounding, the side is capped at kMaxSvgRasterSide, and both sides are scaled by side /
    // longest.
    side = std::min(side, static_cast<double>(kMaxSvgRasterSide));
    const double scale = side / longest;
    width = std::max(1, static_cast<int>(std::lround(boxWidth * scale)));
    height = std::max(1, static_cast<int>(std::lround(boxHeight * scale)));
    return true;
}

bool HasSvgExtension(const std::string& path) {
    // Only the text after the last dot is compared, without regard to case, so "icon.SVG" matches.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = path.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".svg";
}

}  // namespace KAVRYN
