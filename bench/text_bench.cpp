// Text measurement, drawing and glyph rasterisation costs on a real GL
// context (run under xvfb-run for a headless machine).
//
//   text_bench [iterations-scale]
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "renderer/renderer.h"
#include "renderer/text_internal.h"
#include "renderer/utf8.h"
#include "support/gl_context.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const WqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* what, double seconds, long count, const char* unit) {
    std::printf("%-58s %10.3f us/%s  (%ld in %.3f s)\n", what, seconds / count * 1e6, unit, count, seconds);
}

std::string Line40() { return "The quick brown fox jumps over a lazy do"; }

// Distinct strings built from already-loaded glyphs, so a miss only costs
// decoding and summing.
std::vector<std::string> DistinctLabels(int count) {
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) labels.push_back("Label number " + std::to_string(i) + " xyz");
    return labels;
}

void BenchMeasure(int scaleFactor) {
    const std::vector<std::string> labels = DistinctLabels(2000);
    for (const std::string& label : labels) Renderer::MeasureTextWidth(label, 1.0f);  // load glyphs

    const int rounds = 20 * scaleFactor;
    long count = 0;
    auto start = Clock::now();
    volatile float sink = 0;
    for (int r = 0; r < rounds; ++r) {
        TextWidthCache.clear();
        for (const std::string& label : labels) sink = sink + Renderer::MeasureTextWidth(label, 1.0f);
        count += static_cast<long>(labels.size());
    }
    Report("MeasureTextWidth, cache miss (~20 chars)", SecondsSince(start), count, "call");

    count = 0;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (const std::string& label : labels) sink = sink + Renderer::MeasureTextWidth(label, 1.0f);
        count += static_cast<long>(labels.size());
    }
    Report("MeasureTextWidth, cache hit (~20 chars)", SecondsSince(start), count, "call");

    count = 0;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        TextBoundsCache.clear();
        for (const std::string& label : labels) sink = sink + Renderer::MeasureTextBounds(label, 1.0f).width;
        count += static_cast<long>(labels.size());
    }
    Report("MeasureTextBounds, cache miss (~20 chars)", SecondsSince(start), count, "call");
    (void)sink;
}

void RegisterBenchFonts() {
    Renderer::RegisterFontSource(DejaVuSans, 48, true);
    Renderer::RegisterFontSource(WqyMicroHei, 32, false);
}

// Fresh glyph state with or without atlas pages (a page size of 0 makes
// every glyph keep a texture of its own).
void ResetGlyphs(bool atlas, const std::string& line) {
    ShutdownText();
    GlyphAtlasPageSize = atlas ? 1024 : 0;
    RegisterBenchFonts();
    Renderer::MeasureTextWidth(line, 1.0f);  // glyphs loaded outside the timing
}

double TimeDraws(const std::string& line, float rotation, int draws) {
    glFinish();
    const auto start = Clock::now();
    for (int i = 0; i < draws; ++i) {
        Renderer::DrawTextStr(line, 10.0f, 40.0f + static_cast<float>(i % 300), Color{1, 1, 1, 1}, 0.75f, rotation,
                              0, 0, false);
    }
    glFinish();
    return SecondsSince(start);
}

// Atlas and per-glyph textures timed in alternating rounds; the best round of
// each is reported, which keeps other load on the machine out of the ratio.
void BenchDraw(const char* what, const std::string& line, float rotation, int scaleFactor) {
    const int rounds = 5 * scaleFactor;
    const int draws = 400;
    double best[2] = {1e9, 1e9};
    for (int r = 0; r < rounds; ++r) {
        for (int atlas = 1; atlas >= 0; --atlas) {
            ResetGlyphs(atlas == 1, line);
            best[atlas] = std::min(best[atlas], TimeDraws(line, rotation, draws));
        }
    }
    const double glyphs = static_cast<double>(DecodeUtf8(line).size());
    std::printf("%-50s atlas %8.1f us/line %6.2f us/glyph | own textures %8.1f us/line %6.2f us/glyph\n", what,
                best[1] / draws * 1e6, best[1] / draws / glyphs * 1e6, best[0] / draws * 1e6,
                best[0] / draws / glyphs * 1e6);
}

std::vector<unsigned int> CjkCodepoints(int count) {
    std::vector<unsigned int> codepoints;
    for (int i = 0; i < count; ++i) codepoints.push_back(0x4E00 + static_cast<unsigned int>(i) * 7);
    return codepoints;
}

std::vector<unsigned int> LatinCodepoints() {
    std::vector<unsigned int> codepoints;
    for (unsigned int c = 33; c < 127; ++c) codepoints.push_back(c);
    for (unsigned int c = 0xC0; c < 0x180; ++c) codepoints.push_back(c);
    return codepoints;
}

void BenchGlyphLoading(const char* what, const char* font, float pixelHeight, bool sdf,
                       const std::vector<unsigned int>& codepoints, int scaleFactor) {
    double seconds = 0;
    long loaded = 0;
    GlyphAtlasPageSize = 1024;
    for (int r = 0; r < scaleFactor; ++r) {
        ShutdownText();
        Renderer::RegisterFontSource(font, pixelHeight, sdf);
        EnsureFontSourceLoaded(FontSources[0]);  // file reading is not the glyph cost
        glFinish();
        const auto start = Clock::now();
        for (unsigned int cp : codepoints) loaded += EnsureCharacterLoaded(cp) ? 1 : 0;
        glFinish();
        seconds += SecondsSince(start);
    }
    Report(what, seconds, loaded, "glyph");
}

}  // namespace

int main(int argc, char** argv) {
    const int scaleFactor = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    Testing::HiddenGlWindow window(640, 480);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run)\n");
        return 1;
    }
    std::printf("renderer: %s\n\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Renderer::Init();
    Renderer::BeginFrame();

    RegisterBenchFonts();
    BenchMeasure(scaleFactor);

    std::printf("\n");
    BenchDraw("DrawTextStr, 40-char Latin line (SDF, 18 px)", Line40(), 0.0f, scaleFactor);
    BenchDraw("DrawTextStr, 40 x 'o' (never rebinds)", std::string(40, 'o'), 0.0f, scaleFactor);
    std::string alternating;
    for (int i = 0; i < 20; ++i) alternating += "oc";
    BenchDraw("DrawTextStr, 'ococ...' 40 chars", alternating, 0.0f, scaleFactor);
    BenchDraw("DrawTextStr, 40-char line rotated 15 deg", Line40(), 15.0f, scaleFactor);
    std::string cjk;
    for (unsigned int cp : CjkCodepoints(40)) AppendUtf8Codepoint(cjk, cp);
    BenchDraw("DrawTextStr, 40 CJK chars (coverage fallback)", cjk, 0.0f, scaleFactor);

    std::printf("\n");
    const std::vector<unsigned int> latin = LatinCodepoints();
    const std::vector<unsigned int> han = CjkCodepoints(300);
    BenchGlyphLoading("glyph load, DejaVu Latin, SDF 48 px", DejaVuSans, 48, true, latin, scaleFactor);
    BenchGlyphLoading("glyph load, DejaVu Latin, SDF 72 px (application text size)", DejaVuSans, 72, true, latin,
                      scaleFactor);
    BenchGlyphLoading("glyph load, DejaVu Latin, coverage 48 px (mipmaps)", DejaVuSans, 48, false, latin,
                      scaleFactor);
    BenchGlyphLoading("glyph load, DejaVu Latin, coverage 32 px", DejaVuSans, 32, false, latin, scaleFactor);
    BenchGlyphLoading("glyph load, WenQuanYi Han, SDF 48 px", WqyMicroHei, 48, true, han, scaleFactor);
    BenchGlyphLoading("glyph load, WenQuanYi Han, coverage 48 px (mipmaps)", WqyMicroHei, 48, false, han,
                      scaleFactor);
    BenchGlyphLoading("glyph load, WenQuanYi Han, coverage 32 px", WqyMicroHei, 32, false, han, scaleFactor);

    Renderer::Shutdown();
    return 0;
}
