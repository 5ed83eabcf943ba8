// The picture program, the image texture cache and picture drawing.
#include "renderer/images.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "renderer/embedded_shaders.h"
#include "renderer/image_file.h"
#include "renderer/picture_internal.h"
#include "renderer/renderer_internal.h"
#include "renderer/svg.h"

namespace KAVRYN {

namespace {

struct PictureLocations {
    int projection = -1, pos = -1, size = -1, boxPos = -1, boxSize = -1, rounding = -1, imagePos = -1,
        imageSize = -1, texture = -1, opacity = -1, maskOnly = -1;
};

GLuint PictureProgram = 0;
PictureLocations Loc;

struct CachedImage {
    Renderer::ImageTexture image;
    std::uint64_t version = 0;
    std::size_t bytes = 0;
};
std::unordered_map<std::string, CachedImage> Images;
// Files already reported as unreadable: each is reported once.
std::unordered_set<std::string> ReportedFailures;

void EnsurePictureProgram() {
    if (PictureProgram != 0) return;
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
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

// Mipmapped, so a large picture shown small does not shimmer.
Renderer::ImageTexture Upload(const unsigned char* rgba, int width, int height, std::size_t& bytes) {
    Renderer::ImageTexture image{0, width, height};
    glGenTextures(1, &image.texture);
    glBindTexture(GL_TEXTURE_2D, image.texture);
    SetLinearClampSampling(GL_LINEAR_MIPMAP_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    bytes = static_cast<std::size_t>(width) * height * 4 * 4 / 3;
    return image;
}

void DeleteImage(CachedImage& entry) {
    GLuint texture = entry.image.texture;
    if (texture != 0) glDeleteTextures(1, &texture);
    entry.image = Renderer::ImageTexture{};
}

bool DecodeFile(const std::string& path, int svgWidth, int svgHeight, std::vector<unsigned char>& pixels,
                int& width, int& height) {
    if (HasSvgExtension(path)) {
        return RasterizeSvgFile(path, svgWidth, svgHeight, false, pixels, width, height);
    }
    return DecodeImageFile(path, pixels, width, height);
}

}  // namespace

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
    glUniform1i(Loc.maskOnly, texture == 0 ? 1 : 0);
    glUniform1i(Loc.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(Gl.VAO);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ShutdownPictures() {
    for (auto& entry : Images) DeleteImage(entry.second);
    Images.clear();
    ReportedFailures.clear();
    if (PictureProgram != 0) glDeleteProgram(PictureProgram);
    PictureProgram = 0;
    Loc = PictureLocations{};
    ShutdownClip();
}

namespace Renderer {

ImageTexture ImageFromFile(const std::string& path, int svgWidth, int svgHeight) {
    const bool svg = HasSvgExtension(path);
    if (svg && (svgWidth <= 0 || svgHeight <= 0)) return {};
    const std::string key =
        svg ? "file:" + path + "@" + std::to_string(svgWidth) + "x" + std::to_string(svgHeight) : "file:" + path;
    auto found = Images.find(key);
    if (found != Images.end()) return found->second.image;

    CachedImage& entry = Images[key];  // a failure is cached too: the file is not read again
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    if (DecodeFile(path, svgWidth, svgHeight, pixels, width, height)) {
        entry.image = Upload(pixels.data(), width, height, entry.bytes);
    } else if (ReportedFailures.insert(path).second) {
        std::fprintf(stderr, "KAV-RYN image: cannot read \"%s\"\n", path.c_str());
    }
    return entry.image;
}

bool FindImage(const std::string& key, std::uint64_t version, ImageTexture& out) {
    auto found = Images.find(key);
    if (found == Images.end() || found->second.version != version || found->second.image.texture == 0) return false;
    out = found->second.image;
    return true;
}

ImageTexture StoreImage(const std::string& key, std::uint64_t version, const unsigned char* rgba, int width,
                        int height) {
    CachedImage& entry = Images[key];
    DeleteImage(entry);
    entry.version = version;
    entry.bytes = 0;
    if (rgba && width > 0 && height > 0) entry.image = Upload(rgba, width, height, entry.bytes);
    return entry.image;
}

void ReleaseImage(const std::string& key) {
    auto found = Images.find(key);
    if (found == Images.end()) return;
    DeleteImage(found->second);
    Images.erase(found);
}

std::size_t ImageCacheBytes() {
    std::size_t total = 0;
    for (const auto& entry : Images) total += entry.second.bytes;
    return total;
}

void DrawImage(const ImageTexture& image, const RectFrame& picture, const RectFrame& box, float rounding,
               float opacity) {
    if (image.texture == 0 || opacity <= 0.0f) return;
    DrawPictureQuad(Intersect(picture, box), box, rounding, image.texture, picture, opacity);
}

}  // namespace Renderer
}  // namespace KAVRYN
