// The picture program, the picture cache's textures and picture drawing.
#include "renderer/images.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "renderer/embedded_shaders.h"
#include "renderer/freed_memory.h"
#include "renderer/image_file.h"
#include "renderer/picture_cache.h"
#include "renderer/picture_files.h"
#include "renderer/picture_internal.h"
#include "renderer/renderer.h"
#include "renderer/renderer_internal.h"
#include "renderer/svg.h"

namespace KAVRYN {

namespace {

// Uniform locations of the picture program, -1 until EnsurePictureProgram looks them up; GL
// ignores uniform calls at -1.
struct PictureLocations {
    int projection = -1, pos = -1, size = -1, boxPos = -1, boxSize = -1, rounding = -1, imagePos = -1,
        imageSize = -1, texture = -1, opacity = -1, maskOnly = -1;
};

// Zero until EnsurePictureProgram creates the program, and zero again after ShutdownPictures.
GLuint PictureProgram = 0;
PictureLocations Loc;

GLuint NearestSampler = 0;

// Texture storage dropped since the freed memory was last handed back.
std::size_t DroppedBytes = 0;
// 32 MiB of deleted textures must pile up before freed memory is handed back.
constexpr std::size_t kReturnFreedMemoryAfter = std::size_t{32} << 20;

// Called by the cache for each picture it drops. Failure entries hold texture 0, which
// glDeleteTextures ignores.
void DeleteTexture(const CachedPicture& picture) {
    GLuint name = picture.texture;
    glDeleteTextures(1, &name);
    DroppedBytes += picture.bytes;
}

// Once per frame at most, after a good deal was dropped.
void ReturnDroppedMemory() {
    // Below the threshold the count keeps growing across frames.
    if (DroppedBytes < kReturnFreedMemoryAfter) return;
    DroppedBytes = 0;
    ReturnFreedMemory();
}

PictureCache& Cache() {
    // Built on first use with DeleteTexture as its drop callback.
    static PictureCache cache(DeleteTexture);
    return cache;
}
PictureFileVersions FileVersions;
// Files already reported as unreadable: each is reported once.
std::unordered_set<std::string> ReportedFailures;

// Uses the monotonic clock, so wall-clock changes do not affect the value passed to FileVersions.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void EnsurePictureProgram() {
    if (PictureProgram != 0) return;
    // The uniform locations are looked up once, right after the program is made.
    PictureProgram = CreateProgram(Shaders::picture_vert, Shaders::picture_frag);
    const GLuint p = PictureProgram;
    Loc.projection = glGetUniformLocation(p, "projection");
    Loc.pos = glGetUniformLocation(p, "uPos");
    Loc.size = glGetUniformLocation(p, "uSize");
    Loc.boxPos = glGetUniformLocation(p, "uBoxPos");
    Loc.boxSize = glGetUniformLocation(p, "uBoxSize");
    Loc.rounding = glGetUniformLocation(p, "uRounding");
    Loc.imagePos = glGetUniformLocation(p, "uImagePos");
    Loc.imageSize = glGetUniformLocation(p, "uImageSize");
    Loc.texture = glGetUniformLocation(p, "uTexture");
    Loc.opacity = glGetUniformLocation(p, "uOpacity");
    Loc.maskOnly = glGetUniformLocation(p, "uMaskOnly");
}

RectFrame Intersect(const RectFrame& a, const RectFrame& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    // An empty overlap gives zero width or height, which DrawPictureQuad skips.
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

// How a picture is sampled when shown smaller than it is.
enum class Minified {
    Mipmapped,  // a large picture shown small does not shimmer
    Linear,     // shown at most a little smaller (SVG rasters): no mipmaps to make, store or sample
};

CachedPicture Upload(const unsigned char* rgba, int width, int height, std::uint64_t version, Minified minified) {
    CachedPicture picture{0, width, height, 0, version};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    picture.texture = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    const bool mipmapped = minified == Minified::Mipmapped;
    // With mipmaps the minifying filter blends between levels; without them it is plain linear.
    SetLinearClampSampling(mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // Alignment 1 lets rows of any width upload unpadded; the GL default of 4 is restored after.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    picture.bytes = static_cast<std::size_t>(width) * height * 4;
    // The mip chain is counted as a third on top of the base level. E.g. 256 x 256 is 262144
    // bytes, or 349525 with mipmaps.
    if (mipmapped) picture.bytes = picture.bytes * 4 / 3;
    return picture;
}

Renderer::ImageTexture TextureOf(const CachedPicture& picture) {
    return {picture.texture, picture.width, picture.height, picture.version};
}

void ReportFailure(const std::string& path) {
    // insert reports true only the first time a path is seen, so each path prints at most once.
    if (ReportedFailures.insert(path).second) std::fprintf(stderr, "KAV-RYN image: cannot read \"%s\"\n", path.c_str());
}

// The picture under `key` made from `path` as it is now: the cached one while
// the file is unchanged, otherwise what `decode` makes of it (a failure is
// kept too, until the file changes).
template <class Decode>
Renderer::ImageTexture FilePicture(const std::string& key, const std::string& path, Minified minified,
                                   Decode decode) {
    // A version of 0 is treated as unreadable (see below), so the decoder is never called for it.
    const std::uint64_t version = FileVersions.version(path, SteadySeconds());
    const CachedPicture* cached = Cache().find(key);
    // A hit needs the same version, so a changed file is decoded again under the same key.
    if (cached != nullptr && cached->version == version) return TextureOf(*cached);
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    if (version != 0 && decode(pixels, width, height)) {
        return TextureOf(Cache().store(key, Upload(pixels.data(), width, height, version, minified)));
    }
    ReportFailure(path);
    // A failure is stored as texture 0 with the current version, so the file is not read again
    // until its version changes.
    return TextureOf(Cache().store(key, CachedPicture{0, 0, 0, 0, version}));
}

// Texels that land one on one on target pixels are copied (nearest
// sampling); anything else, enlarged pictures included, is filtered.
bool LandsOnePerPixel(const RectFrame& picture, int textureWidth, int textureHeight) {
    float left, right, top, bottom;
    CurrentProjectionBounds(left, right, top, bottom);
    // The viewport is the target's pixels: the window's, or a cached surface's.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (!(right > left && bottom > top) || textureWidth <= 0 || textureHeight <= 0) return false;
    // Target pixels per logical unit on each axis. E.g. a 1600-pixel viewport over a projection
    // from 0 to 800 gives 2.
    const double scaleX = viewport[2] / (static_cast<double>(right) - left);
    const double scaleY = viewport[3] / (static_cast<double>(bottom) - top);
    auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
    // One means each texel covers one target pixel. E.g. a picture 100 wide at scale 2 with a
    // 200-texel texture gives 1.
    const double perTexelX = static_cast<double>(picture.width) * scaleX / textureWidth;
    const double perTexelY = static_cast<double>(picture.height) * scaleY / textureHeight;
    // The picture's left and top edges must also fall on whole target pixels; x 10.5 at scale 2
    // lands on 21.
    return std::fabs(perTexelX - 1.0) < 1e-3 && std::fabs(perTexelY - 1.0) < 1e-3 &&
           whole((static_cast<double>(picture.x) - left) * scaleX) &&
           whole((static_cast<double>(picture.y) - top) * scaleY);
}

// Built once on first use. While bound to unit 0 it overrides the texture's own filtering.
GLuint NearestSampling() {
    if (NearestSampler == 0) {
        glGenSamplers(1, &NearestSampler);
        glSamplerParameteri(NearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(NearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(NearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(NearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return NearestSampler;
}

}  // namespace

// `quad` is the area filled, `box` the rounded clip shape and `image` the rectangle the texture is
// stretched over. The texture is bound to unit 0 and unbound after the draw.
void DrawPictureQuad(const RectFrame& quad, const RectFrame& box, float rounding, GLuint texture,
                     const RectFrame& image, float opacity) {
    if (quad.width <= 0.0f || quad.height <= 0.0f) return;
    EnsurePictureProgram();
    float projection[16];
    CurrentProjectionMatrix(projection);
    UseProgramIfNeeded(PictureProgram);
    glUniformMatrix4fv(Loc.projection, 1, GL_FALSE, projection);
    glUniform2f(Loc.pos, quad.x, quad.y);
    glUniform2f(Loc.size, quad.width, quad.height);
    glUniform2f(Loc.boxPos, box.x, box.y);
    glUniform2f(Loc.boxSize, box.width, box.height);
    glUniform1f(Loc.rounding, rounding);
    glUniform2f(Loc.imagePos, image.x, image.y);
    glUniform2f(Loc.imageSize, image.width, image.height);
    glUniform1f(Loc.opacity, opacity);
    // Texture 0 sets mask-only mode, so the box shape is drawn without sampling a picture.
    glUniform1i(Loc.maskOnly, texture == 0 ? 1 : 0);
    glUniform1i(Loc.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(Gl.VAO);
    // Drawn as a four-vertex triangle strip from the shared vertex array.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Resets every piece of picture state, so the next draw recreates the program, its uniform
// locations and the sampler.
void ShutdownPictures() {
    Cache().clear();
    FileVersions.clear();
    ReportedFailures.clear();
    if (NearestSampler != 0) glDeleteSamplers(1, &NearestSampler);
    NearestSampler = 0;
    if (PictureProgram != 0) glDeleteProgram(PictureProgram);
    PictureProgram = 0;
    Loc = PictureLocations{};
    ShutdownClip();
}

namespace Renderer {

ImageTexture ImageFromFile(const std::string& path) {
    // The "file:" prefix keeps raster file keys apart from the "svg:" keys.
    return FilePicture("file:" + path, path, Minified::Mipmapped, [&](std::vector<unsigned char>& pixels, int& width, int& height) {
        return DecodeImageFile(path, pixels, width, height);
    });
}

ImageTexture ImageFromSvgFile(const std::string& path, double boxWidth, double boxHeight) {
    int width = 0, height = 0;
    // A box that gives no raster size yields an empty texture before any file is read.
    if (!SvgRasterSize(boxWidth, boxHeight, width, height)) return {};
    // The key includes the raster size, so each size of one SVG is cached on its own. E.g.
    // "svg:a.svg@64x32".
    const std::string key = "svg:" + path + "@" + std::to_string(width) + "x" + std::to_string(height);
    return FilePicture(key, path, Minified::Linear, [&](std::vector<unsigned char>& pixels, int& w, int& h) {
        return RasterizeSvgFile(path, width, height, false, pixels, w, h);
    });
}

std::uint64_t PictureFileVersion(const std::string& path) { return FileVersions.version(path, SteadySeconds()); }

bool FindImage(const std::string& key, std::uint64_t version, ImageTexture& out) {
    const CachedPicture* cached = Cache().find(key);
    // Failure entries, with texture 0, count as misses here.
    if (cached == nullptr || cached->version != version || cached->texture == 0) return false;
    out = TextureOf(*cached);
    return true;
}

ImageTexture StoreImage(const std::string& key, std::uint64_t version, const unsigned char* rgba, int width,
                        int height) {
    // The old entry is erased first, so even a rejected call drops what was stored under the key.
    Cache().erase(key);
    if (rgba == nullptr || width <= 0 || height <= 0) return {};
    return TextureOf(Cache().store(key, Upload(rgba, width, height, version, Minified::Mipmapped)));
}

void ReleaseImage(const std::string& key) { Cache().erase(key); }

void SetPictureBudget(std::size_t bytes) { Cache().setBudget(bytes); }

std::size_t PictureBudget() { return Cache().budget(); }

std::size_t ImageCacheBytes() { return Cache().bytes(); }

// Meant to run once per frame: the cache advances its frame, then dropped memory may be returned.
void AdvancePictureFrame() {
    Cache().advanceFrame();
    ReturnDroppedMemory();
}

void DrawImage(const ImageTexture& image, const RectFrame& picture, const RectFrame& box, float rounding,
               float opacity) {
    if (image.texture == 0 || opacity <= 0.0f) return;
    // Nearest sampling is chosen only when texels land one-on-one on pixels; the sampler is
    // unbound after the draw so other textures keep their own filtering.
    const bool exact = LandsOnePerPixel(picture, image.width, image.height);
    if (exact) glBindSampler(0, NearestSampling());
    // Only the part inside the box is filled, while `picture` still maps the whole texture, so a
    // clipped picture is cut off rather than squeezed.
    DrawPictureQuad(Intersect(picture, box), box, rounding, image.texture, picture, opacity);
    if (exact) glBindSampler(0, 0);
}

}  // namespace Renderer
}  // namespace KAVRYN
