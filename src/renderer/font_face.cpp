// Font faces on FreeType. Outlines are loaded unscaled and scaled here, so
// glyph positions follow the font's own ascent/descent (hhea) exactly.
#include "renderer/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "renderer/distance_field.h"

namespace KAVRYN {

namespace {

// Synthetic bold widens every stroke by this fraction of the em: about the
// difference between the regular and bold cuts of common text families.
constexpr FT_Pos kEmboldenEmFraction = 24;

// FreeType allows one library across threads when faces are created and
// destroyed one at a time; faces may be opened on a Python thread (font
// registration) while the GL thread opens or drops others.
std::mutex& FaceLifetimeMutex() {
    static std::mutex mutex;
    return mutex;
}

FT_Library SharedLibrary() {
    static FT_Library library = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    });
    return library;
}

// Font units from ascent to descent, as the hhea table gives them; the
// face's own values stand in where the table is missing.
double AscentToDescentUnits(FT_Face face) {
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea && hhea->Ascender - hhea->Descender > 0) return double(hhea->Ascender) - hhea->Descender;
    return double(face->ascender) - face->descender;
}

std::string CheckFileSize(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return "cannot be read";
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    if (info.st_size <= 0) return "empty file";
    if (info.st_size > MaxFontFileBytes) return "file larger than " + std::to_string(MaxFontFileBytes >> 20) + " MB";
    return "";
}

// Whole-pixel box of the outline at `scale`, y down, as glyph images use it.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

bool OutlineBox(const FT_Outline& outline, double scale, int maxSide, PixelBox& box) {
    FT_BBox control{};
    FT_Outline_Get_CBox(&outline, &control);
    const double x0 = std::floor(control.xMin * scale), y0 = std::floor(-control.yMax * scale);
    const double x1 = std::ceil(control.xMax * scale), y1 = std::ceil(-control.yMin * scale);
    if (!(x1 > x0 && y1 > y0) || x1 - x0 > maxSide || y1 - y0 > maxSide) return false;
    if (std::fabs(x0) > 1e6 || std::fabs(y0) > 1e6) return false;
    box = {int(x0), int(y0), int(x1), int(y1)};
    return true;
}

}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    double unitsPerPixelHeight = 1.0;
    ~Impl() {
        if (!face) return;
        const std::lock_guard<std::mutex> lock(FaceLifetimeMutex());
        FT_Done_Face(face);
    }

    // Loads the glyph's unscaled outline into the face's slot; `embolden`
    // grows it outwards by a share of the em on each axis. Returns the extra
    // advance in font units through `extraAdvance`.
    const FT_Outline* LoadOutline(unsigned glyph, bool embolden, double& extraAdvance) const {
        extraAdvance = 0.0;
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return nullptr;
        const FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points <= 0) return nullptr;
        if (embolden) {
            const FT_Pos strength = std::max<FT_Pos>(1, face->units_per_EM / kEmboldenEmFraction);
            if (FT_Outline_EmboldenXY(&slot->outline, strength, strength / 2) != 0) return nullptr;
            extraAdvance = static_cast<double>(strength);
        }
        return &slot->outline;
    }

    // Coverage of the outline into a width x height image whose top-left is
    // at (left, top) pixels from the pen. The outline is scaled in place.
    bool Rasterize(double scale, int left, int top, int width, int height, std::vector<unsigned char>& pixels) const {
        FT_Outline& outline = face->glyph->outline;
        const FT_Fixed toSubpixels = static_cast<FT_Fixed>(std::lround(scale * 64.0 * 65536.0));
        FT_Matrix matrix{toSubpixels, 0, 0, toSubpixels};
        FT_Outline_Transform(&outline, &matrix);
        // Bitmap rows run top-down from y = height with y up.
        FT_Outline_Translate(&outline, -FT_Pos(left) * 64, (FT_Pos(top) + height) * 64);
        pixels.assign(static_cast<std::size_t>(width) * height, 0);
        FT_Bitmap bitmap{};
        bitmap.rows = static_cast<unsigned>(height);
        bitmap.width = static_cast<unsigned>(width);
        bitmap.pitch = width;
        bitmap.buffer = pixels.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        return FT_Outline_Get_Bitmap(SharedLibrary(), &outline, &bitmap) == 0;
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FontFace::~FontFace() = default;

namespace {

std::unique_ptr<FontFace::Impl> CheckedFace(FT_Error opened, FT_Face face, std::string& error) {
    auto impl = std::make_unique<FontFace::Impl>();
    impl->face = face;
    if (opened != 0 || !face) {
        error = "not a font FreeType can read";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face)) {
        error = "no scalable outlines";
        return nullptr;
    }
    const double units = AscentToDescentUnits(face);
    if (!(units > 0)) {
        error = "no usable ascent and descent";
        return nullptr;
    }
    impl->unitsPerPixelHeight = units;
    return impl;
}

}  // namespace

std::unique_ptr<FontFace> FontFace::Open(const std::string& path, std::string& error) {
    error = CheckFileSize(path);
    if (!error.empty()) return nullptr;
    FT_Library library = SharedLibrary();
    if (!library) {
        error = "FreeType failed to start";
        return nullptr;
    }
    // FreeType maps the file rather than reading it piecewise.
    FT_Face face = nullptr;
    FT_Error opened = 0;
    {
        const std::lock_guard<std::mutex> lock(FaceLifetimeMutex());
        opened = FT_New_Face(library, path.c_str(), 0, &face);
    }
    auto impl = CheckedFace(opened, face, error);
    return impl ? std::unique_ptr<FontFace>(new FontFace(std::move(impl))) : nullptr;
}

std::unique_ptr<FontFace> FontFace::OpenMemory(const unsigned char* data, std::size_t size, std::string& error) {
    FT_Library library = SharedLibrary();
    if (!library || !data || size == 0 || size > std::size_t(MaxFontFileBytes)) {
        error = "no usable font data";
        return nullptr;
    }
    FT_Face face = nullptr;
    FT_Error opened = 0;
    {
        const std::lock_guard<std::mutex> lock(FaceLifetimeMutex());
        opened = FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face);
    }
    auto impl = CheckedFace(opened, face, error);
    return impl ? std::unique_ptr<FontFace>(new FontFace(std::move(impl))) : nullptr;
}

unsigned FontFace::GlyphIndex(unsigned codepoint) const { return FT_Get_Char_Index(impl_->face, codepoint); }

float FontFace::ScaleForPixelHeight(float pixelHeight) const {
    return static_cast<float>(pixelHeight / impl_->unitsPerPixelHeight);
}

// Loads the glyph and lays out its image: the outline box plus `margin`
// pixels on every side. Returns the scale, or 0 when there is nothing to draw.
double FontFace::LayOut(unsigned glyph, float pixelHeight, int maxSide, int margin, bool embolden,
                        GlyphImage& image) const {
    double extraAdvance = 0.0;
    const FT_Outline* outline = impl_->LoadOutline(glyph, embolden, extraAdvance);
    const double scale = ScaleForPixelHeight(pixelHeight);
    PixelBox box;
    if (!outline || !OutlineBox(*outline, scale, maxSide, box)) return 0.0;
    image.width = box.x1 - box.x0 + 2 * margin;
    image.height = box.y1 - box.y0 + 2 * margin;
    image.left = box.x0 - margin;
    image.top = box.y0 - margin;
    image.boxX0 = box.x0, image.boxY0 = box.y0, image.boxX1 = box.x1, image.boxY1 = box.y1;
    image.advance = static_cast<float>((impl_->face->glyph->metrics.horiAdvance + extraAdvance) * scale);
    return scale;
}

bool FontFace::RenderCoverage(unsigned glyph, float pixelHeight, int maxSide, GlyphImage& image,
                              bool embolden) const {
    const double scale = LayOut(glyph, pixelHeight, maxSide, 0, embolden, image);
    return scale > 0 && impl_->Rasterize(scale, image.left, image.top, image.width, image.height, image.pixels);
}

bool FontFace::RenderDistanceField(unsigned glyph, float pixelHeight, int maxSide, GlyphFieldShape shape,
                                   GlyphImage& image, bool embolden) const {
    const double scale = LayOut(glyph, pixelHeight, maxSide, shape.margin, embolden, image);
    std::vector<unsigned char> coverage;
    if (!(scale > 0) || !impl_->Rasterize(scale, image.left, image.top, image.width, image.height, coverage)) {
        return false;
    }
    image.pixels.resize(coverage.size());
    CoverageToDistanceField(coverage.data(), image.width, image.height, {shape.onEdge, shape.levelsPerPixel},
                            image.pixels.data());
    return true;
}

}  // namespace KAVRYN
