// Renderer core: the GL objects and uniform locations every draw shares,
// program creation, start-up, tear-down and per-frame set-up.
#include "renderer/renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "input/state.h"
#include "renderer/embedded_shaders.h"
#include "renderer/geometry.h"
#include "renderer/picture_internal.h"
#include "renderer/renderer_internal.h"
#include "renderer/text_internal.h"

namespace KAVRYN {

// The one renderer state that every draw reads: program names, buffers and uniform locations.
// Shutdown resets it to its defaults.
RendererState Gl;

// Surfaces kept by key. Shutdown passes each one to DeleteSurface and then empties the map.
std::unordered_map<std::string, CachedSurface> CachedSurfaces;

namespace {

#ifndef NDEBUG
// Debug builds only: prints the compile log to stderr when compilation failed. The log is cut to
// the 2048-byte buffer, terminator included.
void PrintShaderLog(const char* name, GLuint shader) {
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::fprintf(stderr, "shader %s failed to compile:\n%s\n", name, log);
}

void PrintProgramLog(const char* name, GLuint program) {
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return;
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    std::fprintf(stderr, "program %s failed to link:\n%s\n", name, log);
}
#endif

// The shader is returned even when it failed to compile. The failure then shows only in the debug
// log and as a link failure.
GLuint CompileStage(GLenum stage, const char* source, const char* name) {
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
#ifndef NDEBUG
    PrintShaderLog(name, shader);
#endif
    return shader;
}

// `name` only labels the debug log.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, name);
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, name);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
#ifndef NDEBUG
    PrintProgramLog(name, program);
#endif
    // The shaders are already attached and linked, so GL only flags them here and frees them with
    // the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// One float vertex attribute: its location, the floats per vertex, and the stride and offset in
// bytes.
struct Attribute {
    GLuint location;
    GLint components;
    GLsizei stride;
    std::size_t offset;
};

// One vertex array with one buffer; the buffer holds `bytes` of `data` (or
// uninitialised storage when data is null).
void CreateVertexArray(GLuint& vao, GLuint& vbo, const void* data, GLsizeiptr bytes, GLenum usage,
                       std::initializer_list<Attribute> attributes) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, usage);
    // A buffer is bound to GL_ARRAY_BUFFER, so GL reads each offset as a byte offset into that
    // buffer, not as a client pointer.
    for (const Attribute& a : attributes) {
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, a.stride,
                              reinterpret_cast<const void*>(a.offset));
        glEnableVertexAttribArray(a.location);
    }
    // The attribute pointers already hold the buffer, so unbinding it leaves the vertex array
    // intact. Unbinding the vertex array last stops later buffer binds from changing it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

// Ties a Uniform::Id to the RendererState member holding its program and to its GLSL name.
struct UniformName {
    Uniform::Id id;
    // A pointer to member keeps the table constexpr. It is read as Gl.*program only once the
    // programs exist.
    GLuint RendererState::*program;
    const char* name;
};

// One entry per Uniform::Id, in its order (both checked below).
constexpr UniformName kUniformNames[] = {
    {Uniform::ShapeProjection, &RendererState::ShaderProgram, "projection"},
    {Uniform::ShapePos, &RendererState::ShaderProgram, "uPos"},
    {Uniform::ShapeSize, &RendererState::ShaderProgram, "uSize"},
    {Uniform::ShapeColor, &RendererState::ShaderProgram, "uColor"},
    {Uniform::ShapeBoxPos, &RendererState::ShaderProgram, "uBoxPos"},
    {Uniform::ShapeBoxSize, &RendererState::ShaderProgram, "uBoxSize"},
    {Uniform::ShapeTranslate, &RendererState::ShaderProgram, "uTranslate"},
    {Uniform::ShapeTransformInv, &RendererState::ShaderProgram, "uTransformInv"},
    {Uniform::ShapeRounding, &RendererState::ShaderProgram, "uRounding"},
    {Uniform::ShapeBlurAmount, &RendererState::ShaderProgram, "uBlurAmount"},
    {Uniform::ShapeShadowBlur, &RendererState::ShaderProgram, "uShadowBlur"},
    {Uniform::ShapeShadowOffset, &RendererState::ShaderProgram, "uShadowOffset"},
    {Uniform::ShapeShadowColor, &RendererState::ShaderProgram, "uShadowColor"},
    {Uniform::ShapeGradientEnabled, &RendererState::ShaderProgram, "uGradientEnabled"},
    {Uniform::ShapeGradientTopLeft, &RendererState::ShaderProgram, "uGradientTopLeft"},
    {Uniform::ShapeGradientTopRight, &RendererState::ShaderProgram, "uGradientTopRight"},
    {Uniform::ShapeGradientBottomLeft, &RendererState::ShaderProgram, "uGradientBottomLeft"},
    {Uniform::ShapeGradientBottomRight, &RendererState::ShaderProgram, "uGradientBottomRight"},
    {Uniform::ShapeResolution, &RendererState::ShaderProgram, "iResolution"},
    {Uniform::ShapeBackdrop, &RendererState::ShaderProgram, "iChannel0"},
    {Uniform::BlurProjection, &RendererState::CachedBlurProgram, "projection"},
    {Uniform::BlurPos, &RendererState::CachedBlurProgram, "uPos"},
    {Uniform::BlurSize, &RendererState::CachedBlurProgram, "uSize"},
    {Uniform::BlurTexture, &RendererState::CachedBlurProgram, "uTexture"},
    {Uniform::BlurBoxPos, &RendererState::CachedBlurProgram, "uBoxPos"},
    {Uniform::BlurBoxSize, &RendererState::CachedBlurProgram, "uBoxSize"},
    {Uniform::BlurTranslate, &RendererState::CachedBlurProgram, "uTranslate"},
    {Uniform::BlurTransformInv, &RendererState::CachedBlurProgram, "uTransformInv"},
    {Uniform::BlurRounding, &RendererState::CachedBlurProgram, "uRounding"},
    {Uniform::BlurShadowBlur, &RendererState::CachedBlurProgram, "uShadowBlur"},
    {Uniform::BlurShadowOffset, &RendererState::CachedBlurProgram, "uShadowOffset"},
    {Uniform::BlurShadowAlpha, &RendererState::CachedBlurProgram, "uShadowAlpha"},
    {Uniform::CompositeProjection, &RendererState::CompositeProgram, "projection"},
    {Uniform::CompositeTexture, &RendererState::CompositeProgram, "uTexture"},
    {Uniform::PolygonProjection, &RendererState::PolygonProgram, "projection"},
    {Uniform::PolygonColor, &RendererState::PolygonProgram, "uColor"},
    {Uniform::PolygonGradientEnabled, &RendererState::PolygonProgram, "uGradientEnabled"},
    {Uniform::PolygonGradientTopLeft, &RendererState::PolygonProgram, "uGradientTopLeft"},
    {Uniform::PolygonGradientTopRight, &RendererState::PolygonProgram, "uGradientTopRight"},
    {Uniform::PolygonGradientBottomLeft, &RendererState::PolygonProgram, "uGradientBottomLeft"},
    {Uniform::PolygonGradientBottomRight, &RendererState::PolygonProgram, "uGradientBottomRight"},
    {Uniform::TextProjection, &RendererState::TextShaderProgram, "projection"},
    {Uniform::TextAtlas, &RendererState::TextShaderProgram, "text"},
    {Uniform::TextColor, &RendererState::TextShaderProgram, "textColor"},
    {Uniform::TextMode, &RendererState::TextShaderProgram, "textMode"},
    {Uniform::TextSdfEdge, &RendererState::TextShaderProgram, "sdfEdgeValue"},
    {Uniform::TextSdfPixelRange, &RendererState::TextShaderProgram, "sdfPxRange"},
    {Uniform::TextSdfSoftness, &RendererState::TextShaderProgram, "sdfSoftness"},
    {Uniform::TextSdfBias, &RendererState::TextShaderProgram, "sdfBias"},
    {Uniform::TextSdfMinWidth, &RendererState::TextShaderProgram, "sdfMinWidth"},
    {Uniform::TextSdfDiscardThreshold, &RendererState::TextShaderProgram, "sdfDiscardThreshold"},
    {Uniform::TextSdfSmallTextBlend, &RendererState::TextShaderProgram, "sdfSmallTextBlend"},
    {Uniform::FlatProjection, &RendererState::FlatProgram, "projection"},
    {Uniform::FlatPos, &RendererState::FlatProgram, "uPos"},
    {Uniform::FlatSize, &RendererState::FlatProgram, "uSize"},
    {Uniform::FlatColor, &RendererState::FlatProgram, "uColor"},
};
static_assert(sizeof(kUniformNames) / sizeof(kUniformNames[0]) == Uniform::Count,
              "every Uniform::Id has exactly one name");

// Entry i must carry id i so that LookUpUniformLocations can index the table by id. Two entries
// swapped fail the build here.
constexpr bool UniformNamesInOrder() {
    for (int i = 0; i < Uniform::Count; ++i)
        if (kUniformNames[i].id != i) return false;
    return true;
}
static_assert(UniformNamesInOrder(), "kUniformNames follows Uniform::Id");

// Must run after every program is built. A name that the linker dropped, or that is misspelt, gets
// location -1, and GL ignores glUniform calls at -1.
void LookUpUniformLocations() {
    for (int i = 0; i < Uniform::Count; ++i)
        Gl.loc[i] = glGetUniformLocation(Gl.*kUniformNames[i].program, kUniformNames[i].name);
}

// Uniforms are set on the current program, so this switches to it directly. Unit 0 is where the
// sampler at `location` then reads.
void BindSamplerToUnitZero(GLuint program, int location) {
    glUseProgram(program);
    glUniform1i(location, 0);
}

// Start values for the text program: the atlas sampler on unit 0, textMode 1, and the SDF tuning
// values. The edge value is 120/255, about 0.47.
void SetTextDefaults() {
    glUseProgram(Gl.TextShaderProgram);
    glUniform1i(Gl.loc[Uniform::TextAtlas], 0);
    glUniform1i(Gl.loc[Uniform::TextMode], 1);
    glUniform1f(Gl.loc[Uniform::TextSdfEdge], 120.0f / 255.0f);
    glUniform1f(Gl.loc[Uniform::TextSdfPixelRange], 16.0f);
    glUniform1f(Gl.loc[Uniform::TextSdfSoftness], 1.0f);
    glUniform1f(Gl.loc[Uniform::TextSdfBias], 0.0f);
    glUniform1f(Gl.loc[Uniform::TextSdfMinWidth], 0.35f);
    glUniform1f(Gl.loc[Uniform::TextSdfDiscardThreshold], 0.005f);
    glUniform1f(Gl.loc[Uniform::TextSdfSmallTextBlend], 0.0f);
}

// Only the sampling is set here. No storage is allocated for the texture.
void CreateBackdropTexture() {
    glGenTextures(1, &Gl.BgTexture);
    glBindTexture(GL_TEXTURE_2D, Gl.BgTexture);
    SetLinearClampSampling();
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Four corners of the unit square, two floats each, matching the 8-byte stride in Init. Taken as a
// triangle strip, (0,0),(1,0),(0,1),(1,1) gives two triangles that cover the square.
constexpr float kUnitQuad[] = {0, 0, 1, 0, 0, 1, 1, 1};
// The starting size of the polygon buffer, recorded in PolygonVBOCapacity: 48 bytes is three
// 16-byte vertices.
constexpr GLsizeiptr kInitialPolygonBytes = 48;
// 6 vertices × 4 floats × 4 bytes = 96 bytes, one glyph quad as two triangles of 4-float vertices.
constexpr GLsizeiptr kGlyphQuadBytes = 6 * 4 * sizeof(float);

// Zeroing the handle means a second call, or a Shutdown after a partial Init, issues no delete for
// a freed name.
void DeleteProgram(GLuint& program) {
    if (program) glDeleteProgram(program);
    program = 0;
}

void DeleteVertexArray(GLuint& vao, GLuint& vbo) {
    if (vao) glDeleteVertexArrays(1, &vao);
    if (vbo) glDeleteBuffers(1, &vbo);
    vao = vbo = 0;
}

void DeleteTexture(GLuint& texture) {
    if (texture) glDeleteTextures(1, &texture);
    texture = 0;
}

// Each surface is deleted before the map is cleared, so no GL object is dropped with its key.
void ReleaseAllCachedSurfaces() {
    for (auto& entry : CachedSurfaces) DeleteSurface(entry.second);
    CachedSurfaces.clear();
}

}  // namespace

GLuint CreateProgram(const char* vertexShaderSource, const char* fragmentShaderSource) {
    return BuildProgram("program", vertexShaderSource, fragmentShaderSource);
}

// Acts on whatever texture is bound to GL_TEXTURE_2D. Magnification is always linear, and both
// axes clamp to the edge.
void SetLinearClampSampling(GLint minFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The cached name is right only if every other glUseProgram also updates CurrentActiveProgram, as
// BeginFrame does after its direct switches.
void UseProgramIfNeeded(GLuint program) {
    if (Gl.CurrentActiveProgram == program) return;
    glUseProgram(program);
    Gl.CurrentActiveProgram = program;
}

void EnableStandardBlending() {
    glEnable(GL_BLEND);
    // Colour is blended by source alpha, while destination alpha builds up coverage. For example,
    // source alpha 0.5 over destination alpha 0.5 gives 0.5 + 0.5 × 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// The bounds are the whole screen in logical pixels, unless a custom surface is active with a
// positive size. A surface at (100,50) sized 200×80 gives left 100, right 300, top 50 and bottom
// 130; top is below bottom, so y points down.
void CurrentProjectionBounds(float& left, float& right, float& top, float& bottom) {
    left = 0.0f;
    right = State.screenWidth;
    top = 0.0f;
    bottom = State.screenHeight;
    const RectFrame& surface = Gl.ActiveCustomSurfaceBounds;
    if (Gl.ActiveCustomSurface && surface.width > 0.0f && surface.height > 0.0f) {
        left = surface.x;
        right = surface.x + surface.width;
        top = surface.y;
        bottom = surface.y + surface.height;
    }
}

void CurrentProjectionMatrix(float out[16]) {
    float left, right, top, bottom;
    CurrentProjectionBounds(left, right, top, bottom);
    OrthoProjection(left, right, top, bottom, out);
}

namespace Renderer {

// Needs a current GL context. The programs must exist before LookUpUniformLocations, and the
// locations before the sampler bindings and SetTextDefaults use them.
void Init() {
    using namespace Shaders;
    Gl.ShaderProgram = BuildProgram("shape", shape_vert, shape_frag);
    Gl.CachedBlurProgram = BuildProgram("cached_blur", cached_blur_vert, cached_blur_frag);
    Gl.CompositeProgram = BuildProgram("composite", composite_vert, composite_frag);
    Gl.PolygonProgram = BuildProgram("polygon", polygon_vert, polygon_frag);

    Gl.TextShaderProgram = BuildProgram("text", text_vert, text_frag);
    // Reuses the shape vertex shader, so the flat program's projection, uPos and uSize follow the
    // same layout as the shape program's.
    Gl.FlatProgram = BuildProgram("flat", shape_vert, flat_frag);
    LookUpUniformLocations();

    BindSamplerToUnitZero(Gl.ShaderProgram, Gl.loc[Uniform::ShapeBackdrop]);
    BindSamplerToUnitZero(Gl.CachedBlurProgram, Gl.loc[Uniform::BlurTexture]);
    BindSamplerToUnitZero(Gl.CompositeProgram, Gl.loc[Uniform::CompositeTexture]);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &Gl.MaxTextureSize);
    // Keeps the limit at least 1, even if the query left it at 0 or below.
    Gl.MaxTextureSize = std::max(1, Gl.MaxTextureSize);

    CreateBackdropTexture();

    // One attribute at location 0: two floats per 8-byte vertex, starting at offset 0.
    CreateVertexArray(Gl.VAO, Gl.VBO, kUnitQuad, sizeof(kUnitQuad), GL_STATIC_DRAW, {{0, 2, 8, 0}});
    // Interleaved 16-byte vertices: location 0 reads floats at offset 0, and location 1 reads
    // floats at offset 8.
    CreateVertexArray(Gl.PolygonVAO, Gl.PolygonVBO, nullptr, kInitialPolygonBytes, GL_DYNAMIC_DRAW,
                      {{0, 2, 16, 0}, {1, 2, 16, 8}});
    Gl.PolygonVBOCapacity = kInitialPolygonBytes;

    SetTextDefaults();

    CreateVertexArray(Gl.TextVAO, Gl.TextVBO, nullptr, kGlyphQuadBytes, GL_DYNAMIC_DRAW, {{0, 4, 16, 0}});
    Gl.TextVBOCapacity = kGlyphQuadBytes;
    // No storage yet. Each 32-byte vertex holds 2, 2 and 4 floats at offsets 0, 8 and 16.
    CreateVertexArray(Gl.CompositeVAO, Gl.CompositeVBO, nullptr, 0, GL_DYNAMIC_DRAW,
                      {{0, 2, 32, 0}, {1, 2, 32, 8}, {2, 4, 32, 16}});
    glBindVertexArray(0);
}

// Every step calls GL, so the context must still be current. Text, pictures and surfaces are
// released before the shared programs and buffers.
void Shutdown() {
    ShutdownText();
    ShutdownPictures();
    ReleaseAllCachedSurfaces();
    ReleaseSurfacePages();
    ReleaseWindowPicture();

    DeleteVertexArray(Gl.VAO, Gl.VBO);
    DeleteProgram(Gl.ShaderProgram);
    DeleteProgram(Gl.CachedBlurProgram);
    DeleteProgram(Gl.CompositeProgram);
    DeleteProgram(Gl.PolygonProgram);
    DeleteProgram(Gl.FlatProgram);
    DeleteVertexArray(Gl.CompositeVAO, Gl.CompositeVBO);
    DeleteVertexArray(Gl.PolygonVAO, Gl.PolygonVBO);
    DeleteTexture(Gl.BgTexture);
    DeleteTexture(Gl.CachedBlurTexture);

    DeleteVertexArray(Gl.TextVAO, Gl.TextVBO);
    DeleteProgram(Gl.TextShaderProgram);

    // Nothing of ours may stay bound to a name that is now free.
    glUseProgram(0);
    // Every handle, location and the cached current program go back to their defaults, so a later
    // Init starts fresh.
    Gl = RendererState{};
}

// Runs once per frame before drawing. It advances the glyph cache, applies the target clip, and
// then loads the current projection into each program that takes one.
void BeginFrame() {
    AdvanceGlyphCacheFrame();
    ApplyTargetClip();
    float projection[16];
    CurrentProjectionMatrix(projection);

    glUseProgram(Gl.ShaderProgram);
    glUniformMatrix4fv(Gl.loc[Uniform::ShapeProjection], 1, GL_FALSE, projection);
    // The resolution is given in framebuffer pixels, not logical ones.
    glUniform2f(Gl.loc[Uniform::ShapeResolution], State.framebufferWidth, State.framebufferHeight);

    glUseProgram(Gl.CachedBlurProgram);
    glUniformMatrix4fv(Gl.loc[Uniform::BlurProjection], 1, GL_FALSE, projection);
    glUseProgram(Gl.PolygonProgram);
    glUniformMatrix4fv(Gl.loc[Uniform::PolygonProjection], 1, GL_FALSE, projection);
    glUseProgram(Gl.FlatProgram);
    glUniformMatrix4fv(Gl.loc[Uniform::FlatProjection], 1, GL_FALSE, projection);
    glUseProgram(Gl.TextShaderProgram);
    glUniformMatrix4fv(Gl.loc[Uniform::TextProjection], 1, GL_FALSE, projection);
    // The text program was used last, so the cache is told. Otherwise UseProgramIfNeeded would
    // skip a needed switch.
    Gl.CurrentActiveProgram = Gl.TextShaderProgram;

    EnableStandardBlending();
    glDisable(GL_DEPTH_TEST);
}

}  // namespace Renderer
}  // namespace KAVRYN
