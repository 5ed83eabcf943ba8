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

// ---- globals (their initial values are the ones Shutdown restores) ----
GLuint ShaderProgram = 0, CachedBlurProgram = 0, CompositeProgram = 0, PolygonProgram = 0, TextShaderProgram = 0;
GLuint VAO = 0, VBO = 0, PolygonVAO = 0, PolygonVBO = 0, TextVAO = 0, TextVBO = 0, CompositeVAO = 0,
       CompositeVBO = 0;
std::int64_t PolygonVBOCapacity = 0;
GLsizeiptr TextVBOCapacity = 0;
int MaxTextureSize = 0;
GLuint BgTexture = 0;
int BgTextureW = 0, BgTextureH = 0;
GLuint CachedBlurTexture = 0;
int CachedBlurTextureW = 0, CachedBlurTextureH = 0;
GLuint CurrentActiveProgram = 0;
bool ActiveCustomSurface = false;
RectFrame ActiveCustomSurfaceBounds;
int ActiveCustomSurfaceWidth = 0, ActiveCustomSurfaceHeight = 0;

int ProjLoc = -1, PosLoc = -1, SizeLoc = -1, ColorLoc = -1, BoxPosLoc = -1, BoxSizeLoc = -1, TranslateLoc = -1,
    TransformInvLoc = -1, RoundingLoc = -1, BlurAmountLoc = -1, ShadowBlurLoc = -1, ShadowOffsetLoc = -1,
    ShadowColorLoc = -1, GradientEnabledLoc = -1, GradientTopLeftLoc = -1, GradientTopRightLoc = -1,
    GradientBottomLeftLoc = -1, GradientBottomRightLoc = -1, ResolutionLoc = -1, Channel0Loc = -1;
int CachedBlurProjLoc = -1, CachedBlurPosLoc = -1, CachedBlurSizeLoc = -1, CachedBlurTextureLoc = -1,
    CachedBlurBoxPosLoc = -1, CachedBlurBoxSizeLoc = -1, CachedBlurTranslateLoc = -1,
    CachedBlurTransformInvLoc = -1, CachedBlurRoundingLoc = -1, CachedBlurShadowBlurLoc = -1,
    CachedBlurShadowOffsetLoc = -1, CachedBlurShadowAlphaLoc = -1;
int CompositeProjLoc = -1;
int PolygonProjLoc = -1, PolygonColorLoc = -1, PolygonGradientEnabledLoc = -1, PolygonGradientTopLeftLoc = -1,
    PolygonGradientTopRightLoc = -1, PolygonGradientBottomLeftLoc = -1, PolygonGradientBottomRightLoc = -1;
int TextProjLoc = -1, TextColorLoc = -1, TextModeLoc = -1, TextSdfEdgeLoc = -1, TextSdfPixelRangeLoc = -1,
    TextSdfSoftnessLoc = -1, TextSdfBiasLoc = -1, TextSdfMinWidthLoc = -1, TextSdfDiscardThresholdLoc = -1,
    TextSdfSmallTextBlendLoc = -1;

bool BackdropCapturePending = true;
int BackdropVersion = 1;
bool BlurCacheValid = false;
int CachedBackdropVersion = 0;
float CachedBlurX = 0, CachedBlurY = 0, CachedBlurW = 0, CachedBlurH = 0;
Color CachedBlurColor{0, 0, 0, 0};
RectGradient CachedBlurGradient;
float CachedBlurRounding = 0, CachedBlurAmount = 0, CachedBlurShadowBlur = 0, CachedBlurShadowOffsetX = 0,
      CachedBlurShadowOffsetY = 0;
Color CachedBlurShadowColor{0, 0, 0, 0};
RectTransform CachedBlurTransform;

std::unordered_map<std::string, CachedSurface> CachedSurfaces;

namespace {

#ifndef NDEBUG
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
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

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
    for (const Attribute& a : attributes) {
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, a.stride,
                              reinterpret_cast<const void*>(a.offset));
        glEnableVertexAttribArray(a.location);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
}

void LookUpShapeLocations() {
    const GLuint p = ShaderProgram;
    ProjLoc = glGetUniformLocation(p, "projection");
    PosLoc = glGetUniformLocation(p, "uPos");
    SizeLoc = glGetUniformLocation(p, "uSize");
    ColorLoc = glGetUniformLocation(p, "uColor");
    BoxPosLoc = glGetUniformLocation(p, "uBoxPos");
    BoxSizeLoc = glGetUniformLocation(p, "uBoxSize");
    TranslateLoc = glGetUniformLocation(p, "uTranslate");
    TransformInvLoc = glGetUniformLocation(p, "uTransformInv");
    RoundingLoc = glGetUniformLocation(p, "uRounding");
    BlurAmountLoc = glGetUniformLocation(p, "uBlurAmount");
    ShadowBlurLoc = glGetUniformLocation(p, "uShadowBlur");
    ShadowOffsetLoc = glGetUniformLocation(p, "uShadowOffset");
    ShadowColorLoc = glGetUniformLocation(p, "uShadowColor");
    GradientEnabledLoc = glGetUniformLocation(p, "uGradientEnabled");
    GradientTopLeftLoc = glGetUniformLocation(p, "uGradientTopLeft");
    GradientTopRightLoc = glGetUniformLocation(p, "uGradientTopRight");
    GradientBottomLeftLoc = glGetUniformLocation(p, "uGradientBottomLeft");
    GradientBottomRightLoc = glGetUniformLocation(p, "uGradientBottomRight");
    ResolutionLoc = glGetUniformLocation(p, "iResolution");
    Channel0Loc = glGetUniformLocation(p, "iChannel0");
}

void LookUpCachedBlurLocations() {
    const GLuint p = CachedBlurProgram;
    CachedBlurProjLoc = glGetUniformLocation(p, "projection");
    CachedBlurPosLoc = glGetUniformLocation(p, "uPos");
    CachedBlurSizeLoc = glGetUniformLocation(p, "uSize");
    CachedBlurTextureLoc = glGetUniformLocation(p, "uTexture");
    CachedBlurBoxPosLoc = glGetUniformLocation(p, "uBoxPos");
    CachedBlurBoxSizeLoc = glGetUniformLocation(p, "uBoxSize");
    CachedBlurTranslateLoc = glGetUniformLocation(p, "uTranslate");
    CachedBlurTransformInvLoc = glGetUniformLocation(p, "uTransformInv");
    CachedBlurRoundingLoc = glGetUniformLocation(p, "uRounding");
    CachedBlurShadowBlurLoc = glGetUniformLocation(p, "uShadowBlur");
    CachedBlurShadowOffsetLoc = glGetUniformLocation(p, "uShadowOffset");
    CachedBlurShadowAlphaLoc = glGetUniformLocation(p, "uShadowAlpha");
}

void LookUpCompositeLocations() {
    const GLuint p = CompositeProgram;
    CompositeProjLoc = glGetUniformLocation(p, "projection");
}



void LookUpPolygonLocations() {
    const GLuint p = PolygonProgram;
    PolygonProjLoc = glGetUniformLocation(p, "projection");
    PolygonColorLoc = glGetUniformLocation(p, "uColor");
    PolygonGradientEnabledLoc = glGetUniformLocation(p, "uGradientEnabled");
    PolygonGradientTopLeftLoc = glGetUniformLocation(p, "uGradientTopLeft");
    PolygonGradientTopRightLoc = glGetUniformLocation(p, "uGradientTopRight");
    PolygonGradientBottomLeftLoc = glGetUniformLocation(p, "uGradientBottomLeft");
    PolygonGradientBottomRightLoc = glGetUniformLocation(p, "uGradientBottomRight");
}

void LookUpTextLocations() {
    const GLuint p = TextShaderProgram;
    TextProjLoc = glGetUniformLocation(p, "projection");
    TextColorLoc = glGetUniformLocation(p, "textColor");
    TextModeLoc = glGetUniformLocation(p, "textMode");
    TextSdfEdgeLoc = glGetUniformLocation(p, "sdfEdgeValue");
    TextSdfPixelRangeLoc = glGetUniformLocation(p, "sdfPxRange");
    TextSdfSoftnessLoc = glGetUniformLocation(p, "sdfSoftness");
    TextSdfBiasLoc = glGetUniformLocation(p, "sdfBias");
    TextSdfMinWidthLoc = glGetUniformLocation(p, "sdfMinWidth");
    TextSdfDiscardThresholdLoc = glGetUniformLocation(p, "sdfDiscardThreshold");
    TextSdfSmallTextBlendLoc = glGetUniformLocation(p, "sdfSmallTextBlend");
}

void BindSamplerToUnitZero(GLuint program, int location) {
    glUseProgram(program);
    glUniform1i(location, 0);
}

void SetTextDefaults() {
    glUseProgram(TextShaderProgram);
    glUniform1i(glGetUniformLocation(TextShaderProgram, "text"), 0);
    glUniform1i(TextModeLoc, 1);
    glUniform1f(TextSdfEdgeLoc, 120.0f / 255.0f);
    glUniform1f(TextSdfPixelRangeLoc, 16.0f);
    glUniform1f(TextSdfSoftnessLoc, 1.0f);
    glUniform1f(TextSdfBiasLoc, 0.0f);
    glUniform1f(TextSdfMinWidthLoc, 0.35f);
    glUniform1f(TextSdfDiscardThresholdLoc, 0.005f);
    glUniform1f(TextSdfSmallTextBlendLoc, 0.0f);
}

void CreateBackdropTexture() {
    glGenTextures(1, &BgTexture);
    glBindTexture(GL_TEXTURE_2D, BgTexture);
    SetLinearClampSampling();
    glBindTexture(GL_TEXTURE_2D, 0);
}

constexpr float kUnitQuad[] = {0, 0, 1, 0, 0, 1, 1, 1};
constexpr GLsizeiptr kInitialPolygonBytes = 48;
constexpr GLsizeiptr kGlyphQuadBytes = 6 * 4 * sizeof(float);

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

void ReleaseAllCachedSurfaces() {
    for (auto& entry : CachedSurfaces) DeleteSurface(entry.second);
    CachedSurfaces.clear();
}

// Back to the values the globals had before the first Init, so that a second
// run in the same process never trusts a stale name or storage size.
void ResetState() {
    PolygonVBOCapacity = 0;
    TextVBOCapacity = 0;
    MaxTextureSize = 0;
    BgTextureW = BgTextureH = 0;
    CachedBlurTextureW = CachedBlurTextureH = 0;
    CurrentActiveProgram = 0;
    ActiveCustomSurface = false;
    ActiveCustomSurfaceBounds = RectFrame{};
    ActiveCustomSurfaceWidth = ActiveCustomSurfaceHeight = 0;

    for (int* loc : {&ProjLoc, &PosLoc, &SizeLoc, &ColorLoc, &BoxPosLoc, &BoxSizeLoc, &TranslateLoc,
                     &TransformInvLoc, &RoundingLoc, &BlurAmountLoc, &ShadowBlurLoc, &ShadowOffsetLoc,
                     &ShadowColorLoc, &GradientEnabledLoc, &GradientTopLeftLoc, &GradientTopRightLoc,
                     &GradientBottomLeftLoc, &GradientBottomRightLoc, &ResolutionLoc, &Channel0Loc,
                     &CachedBlurProjLoc, &CachedBlurPosLoc, &CachedBlurSizeLoc, &CachedBlurTextureLoc,
                     &CachedBlurBoxPosLoc, &CachedBlurBoxSizeLoc, &CachedBlurTranslateLoc,
                     &CachedBlurTransformInvLoc, &CachedBlurRoundingLoc, &CachedBlurShadowBlurLoc,
                     &CachedBlurShadowOffsetLoc, &CachedBlurShadowAlphaLoc, &CompositeProjLoc, &PolygonProjLoc, &PolygonColorLoc, &PolygonGradientEnabledLoc, &PolygonGradientTopLeftLoc,
                     &PolygonGradientTopRightLoc, &PolygonGradientBottomLeftLoc, &PolygonGradientBottomRightLoc,
                     &TextProjLoc, &TextColorLoc, &TextModeLoc, &TextSdfEdgeLoc, &TextSdfPixelRangeLoc,
                     &TextSdfSoftnessLoc, &TextSdfBiasLoc, &TextSdfMinWidthLoc, &TextSdfDiscardThresholdLoc,
                     &TextSdfSmallTextBlendLoc}) {
        *loc = -1;
    }

    BackdropCapturePending = true;
    BackdropVersion = 1;
    BlurCacheValid = false;
    CachedBackdropVersion = 0;
    CachedBlurX = CachedBlurY = CachedBlurW = CachedBlurH = 0.0f;
    CachedBlurColor = Color{0, 0, 0, 0};
    CachedBlurGradient = RectGradient{};
    CachedBlurRounding = CachedBlurAmount = CachedBlurShadowBlur = 0.0f;
    CachedBlurShadowOffsetX = CachedBlurShadowOffsetY = 0.0f;
    CachedBlurShadowColor = Color{0, 0, 0, 0};
    CachedBlurTransform = RectTransform{};
}

}  // namespace

GLuint CreateProgram(const char* vertexShaderSource, const char* fragmentShaderSource) {
    return BuildProgram("program", vertexShaderSource, fragmentShaderSource);
}

void SetLinearClampSampling(GLint minFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void UseProgramIfNeeded(GLuint program) {
    if (CurrentActiveProgram == program) return;
    glUseProgram(program);
    CurrentActiveProgram = program;
}

void EnableStandardBlending() {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void CurrentProjectionBounds(float& left, float& right, float& top, float& bottom) {
    left = 0.0f;
    right = State.screenWidth;
    top = 0.0f;
    bottom = State.screenHeight;
    if (ActiveCustomSurface && ActiveCustomSurfaceBounds.width > 0.0f && ActiveCustomSurfaceBounds.height > 0.0f) {
        left = ActiveCustomSurfaceBounds.x;
        right = ActiveCustomSurfaceBounds.x + ActiveCustomSurfaceBounds.width;
        top = ActiveCustomSurfaceBounds.y;
        bottom = ActiveCustomSurfaceBounds.y + ActiveCustomSurfaceBounds.height;
    }
}

void CurrentProjectionMatrix(float out[16]) {
    float left, right, top, bottom;
    CurrentProjectionBounds(left, right, top, bottom);
    OrthoProjection(left, right, top, bottom, out);
}

namespace Renderer {

void Init() {
    using namespace Shaders;
    ShaderProgram = BuildProgram("shape", shape_vert, shape_frag);
    CachedBlurProgram = BuildProgram("cached_blur", cached_blur_vert, cached_blur_frag);
    CompositeProgram = BuildProgram("composite", composite_vert, composite_frag);
    PolygonProgram = BuildProgram("polygon", polygon_vert, polygon_frag);

    LookUpShapeLocations();
    LookUpCachedBlurLocations();
    LookUpCompositeLocations();
    LookUpPolygonLocations();

    BindSamplerToUnitZero(ShaderProgram, Channel0Loc);
    BindSamplerToUnitZero(CachedBlurProgram, CachedBlurTextureLoc);
    BindSamplerToUnitZero(CompositeProgram, glGetUniformLocation(CompositeProgram, "uTexture"));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &MaxTextureSize);
    MaxTextureSize = std::max(1, MaxTextureSize);

    CreateBackdropTexture();

    CreateVertexArray(VAO, VBO, kUnitQuad, sizeof(kUnitQuad), GL_STATIC_DRAW, {{0, 2, 8, 0}});
    CreateVertexArray(PolygonVAO, PolygonVBO, nullptr, kInitialPolygonBytes, GL_DYNAMIC_DRAW,
                      {{0, 2, 16, 0}, {1, 2, 16, 8}});
    PolygonVBOCapacity = kInitialPolygonBytes;

    TextShaderProgram = BuildProgram("text", text_vert, text_frag);
    LookUpTextLocations();
    SetTextDefaults();

    CreateVertexArray(TextVAO, TextVBO, nullptr, kGlyphQuadBytes, GL_DYNAMIC_DRAW, {{0, 4, 16, 0}});
    TextVBOCapacity = kGlyphQuadBytes;
    CreateVertexArray(CompositeVAO, CompositeVBO, nullptr, 0, GL_DYNAMIC_DRAW,
                      {{0, 2, 32, 0}, {1, 2, 32, 8}, {2, 4, 32, 16}});
    glBindVertexArray(0);
}

void Shutdown() {
    ShutdownText();
    ShutdownPictures();
    ReleaseAllCachedSurfaces();
    ReleaseSurfacePages();
    ReleaseWindowPicture();

    DeleteVertexArray(VAO, VBO);
    DeleteProgram(ShaderProgram);
    DeleteProgram(CachedBlurProgram);
    DeleteProgram(CompositeProgram);
    DeleteProgram(PolygonProgram);
    DeleteVertexArray(CompositeVAO, CompositeVBO);
    DeleteVertexArray(PolygonVAO, PolygonVBO);
    DeleteTexture(BgTexture);
    DeleteTexture(CachedBlurTexture);

    DeleteVertexArray(TextVAO, TextVBO);
    DeleteProgram(TextShaderProgram);

    // Nothing of ours may stay bound to a name that is now free.
    glUseProgram(0);
    ResetState();
}

void BeginFrame() {
    AdvanceGlyphCacheFrame();
    ApplyTargetClip();
    float projection[16];
    CurrentProjectionMatrix(projection);

    glUseProgram(ShaderProgram);
    glUniformMatrix4fv(ProjLoc, 1, GL_FALSE, projection);
    glUniform2f(ResolutionLoc, State.framebufferWidth, State.framebufferHeight);

    glUseProgram(CachedBlurProgram);
    glUniformMatrix4fv(CachedBlurProjLoc, 1, GL_FALSE, projection);
    glUseProgram(PolygonProgram);
    glUniformMatrix4fv(PolygonProjLoc, 1, GL_FALSE, projection);
    glUseProgram(TextShaderProgram);
    glUniformMatrix4fv(TextProjLoc, 1, GL_FALSE, projection);
    CurrentActiveProgram = TextShaderProgram;

    EnableStandardBlending();
    glDisable(GL_DEPTH_TEST);
}

}  // namespace Renderer
}  // namespace KAVRYN
