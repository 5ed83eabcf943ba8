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
#include <utility>
#include <vector>

#include "renderer/renderer.h"
#include "renderer/system_fonts.h"
#include "renderer/text_internal.h"
#include "renderer/utf8.h"
#include "support/gl_context.h"
#include "widgets/label.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const WqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Wall-clock seconds on the monotonic steady clock, so a change of system time during a run cannot
// make a figure negative.
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Prints the mean cost per unit in microseconds: seconds / count * 1e6, e.g. 0.08 s over 40,000
// calls gives 2.000 us/call, with the raw count and total time after it.
void Report(const char* what, double seconds, long count, const char* unit) {
    std::printf("%-58s %10.3f us/%s  (%ld in %.3f s)\n", what, seconds / count * 1e6, unit, count, seconds);
}

std::string Line40() { return "The quick brown fox jumps over a lazy do"; }

// Distinct strings built from already-loaded glyphs, so a miss only costs
// decoding and summing.
std::vector<std::string> DistinctLabels(int count) {
    std::vector<std::string> labels;
    // Each string is "Label number " plus i plus " xyz": 17 to 21 characters for i below 2000, all
    // drawn from a small fixed set of characters.
    for (int i = 0; i < count; ++i) labels.push_back("Label number " + std::to_string(i) + " xyz");
    return labels;
}

void BenchMeasure(int scaleFactor) {
    const std::vector<std::string> labels = DistinctLabels(2000);
    // This warm-up pass loads every glyph the labels use, so the timed rounds below measure only
    // cache lookup and summing, not rasterisation.
    for (const std::string& label : labels) Renderer::MeasureTextWidth(label, 1.0f);  // load glyphs

    // Each round measures all 2000 labels, so at scale 1 there are 20 * 2000 = 40,000 timed calls.
    const int rounds = 20 * scaleFactor;
    long count = 0;
    auto start = Clock::now();
    // Writing results into a volatile keeps the compiler from dropping the calls whose return
    // values would otherwise go unused.
    volatile float sink = 0;
    for (int r = 0; r < rounds; ++r) {
        // Emptying the width cache at the start of every round turns each of the round's calls
        // into a miss.
        TextWidthCache.clear();
        for (const std::string& label : labels) sink = sink + Renderer::MeasureTextWidth(label, 1.0f);
        count += static_cast<long>(labels.size());
    }
    Report("MeasureTextWidth, cache miss (~20 chars)", SecondsSince(start), count, "call");

    count = 0;
    start = Clock::now();
    // No clear here: the last miss round left all 2000 widths cached, so every call in these
    // rounds is a hit.
    for (int r = 0; r < rounds; ++r) {
        for (const std::string& label : labels) sink = sink + Renderer::MeasureTextWidth(label, 1.0f);
        count += static_cast<long>(labels.size());
    }
    Report("MeasureTextWidth, cache hit (~20 chars)", SecondsSince(start), count, "call");

    count = 0;
    start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        // Bounds have their own cache, separate from the width cache, so it is this one that is
        // cleared to force misses.
        TextBoundsCache.clear();
        for (const std::string& label : labels) sink = sink + Renderer::MeasureTextBounds(label, 1.0f).width;
        count += static_cast<long>(labels.size());
    }
    Report("MeasureTextBounds, cache miss (~20 chars)", SecondsSince(start), count, "call");
    (void)sink;
}

void RegisterBenchFonts() {
    // One source is registered as signed-distance at 48 px and one as coverage at 32 px; the
    // boolean selects distance field versus coverage, as the glyph-load labels in main show.
    Renderer::RegisterFontSource(DejaVuSans, 48, true);
    Renderer::RegisterFontSource(WqyMicroHei, 32, false);
}

// Fresh glyph state with or without atlas pages (a page size of 0 makes
// every glyph keep a texture of its own).
void ResetGlyphs(bool atlas, const std::string& line) {
    ShutdownText();
    // The page size is set after the old glyph state is torn down and before the measure call
    // below loads any glyph, so every glyph of the fresh state is placed under the chosen mode.
    GlyphAtlasPageSize = atlas ? 1024 : 0;
    RegisterBenchFonts();
    Renderer::MeasureTextWidth(line, 1.0f);  // glyphs loaded outside the timing
}

double TimeDraws(const std::string& line, float rotation, int draws) {
    // Finishing before the clock starts keeps earlier queued GPU work out of the figure, and the
    // second glFinish pulls the draws' own GPU work into it.
    glFinish();
    const auto start = Clock::now();
    for (int i = 0; i < draws; ++i) {
        // The y position steps through 40 to 339 with i % 300, so consecutive draws do not land on
        // the same pixels.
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
    // Index 1 holds the best atlas time and index 0 the best per-glyph-texture time; 1e9 s is a
    // starting value that any real round beats.
    double best[2] = {1e9, 1e9};
    for (int r = 0; r < rounds; ++r) {
        // Both modes run inside every round, atlas first, so slow periods on the machine hit both
        // alike and min() keeps each mode's fastest round.
        for (int atlas = 1; atlas >= 0; --atlas) {
            ResetGlyphs(atlas == 1, line);
            best[atlas] = std::min(best[atlas], TimeDraws(line, rotation, draws));
        }
    }
    // The per-glyph figure divides by decoded code points, not bytes: 40 CJK characters are 120
    // UTF-8 bytes but 40 glyphs.
    const double glyphs = static_cast<double>(DecodeUtf8(line).size());
    std::printf("%-50s atlas %8.1f us/line %6.2f us/glyph | own textures %8.1f us/line %6.2f us/glyph\n", what,
                best[1] / draws * 1e6, best[1] / draws / glyphs * 1e6, best[0] / draws * 1e6,
                best[0] / draws / glyphs * 1e6);
}

std::vector<unsigned int> CjkCodepoints(int count) {
    std::vector<unsigned int> codepoints;
    // Steps of 7 from 0x4E00 give distinct code points; 300 of them span 0x4E00 to 0x4E00 + 2093.
    for (int i = 0; i < count; ++i) codepoints.push_back(0x4E00 + static_cast<unsigned int>(i) * 7);
    return codepoints;
}

std::vector<unsigned int> LatinCodepoints() {
    std::vector<unsigned int> codepoints;
    // 33 to 126 gives 94 printable ASCII characters, and 0xC0 to 0x17F adds 192, for 286 code
    // points in all.
    for (unsigned int c = 33; c < 127; ++c) codepoints.push_back(c);
    for (unsigned int c = 0xC0; c < 0x180; ++c) codepoints.push_back(c);
    return codepoints;
}

void BenchGlyphLoading(const char* what, const char* font, float pixelHeight, bool sdf,
                       const std::vector<unsigned int>& codepoints, int scaleFactor) {
    double seconds = 0;
    long loaded = 0;
    // Loading always uses 1024-pixel atlas pages, whatever page size an earlier benchmark left
    // behind.
    GlyphAtlasPageSize = 1024;
    for (int r = 0; r < scaleFactor; ++r) {
        ShutdownText();
        Renderer::RegisterFontSource(font, pixelHeight, sdf);
        // After ShutdownText the source registered just above is the only one, so index 0 is that
        // font.
        EnsureFontSourceLoaded(FontSources[0]);  // file reading is not the glyph cost
        glFinish();
        const auto start = Clock::now();
        // Only successful loads are counted, and Report divides the summed time by that count, so
        // code points the font cannot supply do not lower the per-glyph figure.
        for (unsigned int cp : codepoints) loaded += EnsureCharacterLoaded(cp) ? 1 : 0;
        glFinish();
        seconds += SecondsSince(start);
    }
    Report(what, seconds, loaded, "glyph");
}

// Measuring in a named family and in a thickened weight (cache misses: the
// glyph lookup goes through the face's key), and a label laying out a long
// paragraph as a wrapped text block.
void BenchFamiliesAndBlocks(int scaleFactor) {
    const FontRegistrationResult added =
        Renderer::RegisterFontFamily("bench-mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", false);
    // Unchanged counts as success as well as Added, so the benchmark also runs when the family was
    // already registered earlier.
    if (added.outcome != FontRegistration::Added && added.outcome != FontRegistration::Unchanged) {
        std::printf("no DejaVu Sans Mono: %s\n", added.message.c_str());
        return;
    }
    const std::vector<std::string> labels = DistinctLabels(2000);
    volatile float sink = 0;
    // The first font is the named family without thickening; the second is family 0 with bold set,
    // which the report labels as the default fonts thickened.
    for (const TextFont font : {TextFont{Renderer::FindFontFamily("bench-mono"), false}, TextFont{0, true}}) {
        for (const std::string& label : labels) Renderer::MeasureTextWidth(label, 1.0f, font);  // load glyphs
        const int rounds = 20 * scaleFactor;
        long count = 0;
        const auto start = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            TextWidthCache.clear();
            for (const std::string& label : labels) sink = sink + Renderer::MeasureTextWidth(label, 1.0f, font);
            count += static_cast<long>(labels.size());
        }
        Report(font.bold ? "MeasureTextWidth, cache miss, default fonts thickened"
                         : "MeasureTextWidth, cache miss, named family",
               SecondsSince(start), count, "call");
    }

    std::string paragraph;
    while (paragraph.size() < 2000) paragraph += "Wrapped labels break at spaces and 在中文字符之间 too. ";
    LabelNode label("bench-block");
    const int layouts = 200 * scaleFactor;
    const auto start = Clock::now();
    for (int i = 0; i < layouts; ++i) {
        // resetDefaults before every build keeps settings from the previous layout from carrying
        // over into the next one.
        label.resetDefaults();
        // Alternating widths: every layout is a new one.
        LabelNode::Builder(nullptr, label).text(paragraph).fontSize(16).wrap(true).size(300.0f + (i % 2), 0.0f);
        sink = sink + static_cast<float>(label.lines().size());
    }
    Report("label text block, 2,000-char paragraph wrapped at 300 px", SecondsSince(start), layouts, "layout");
    (void)sink;
}

// ---------------------------------------------------------------------------
// Figures at the sizes and modes the application registers: the system sans
// (fontconfig) and the CJK fallback, both signed-distance glyphs from 72 px.

double Median(std::vector<double> values) {
    // An empty list gives 0 rather than indexing into nothing; the vector is taken by value, so
    // sorting leaves the caller's order alone.
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // An even count averages the two middle values: {3, 1, 2, 4} sorts to 1, 2, 3, 4 and gives (2
    // + 3) / 2 = 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

struct AppFonts {
    // Both paths are looked up when an AppFonts is constructed; ok() needs both lookups to have
    // returned a path.
    std::string sans = SystemFontPath(SystemFont::Sans);
    std::string cjk = SystemFontPath(SystemFont::Cjk);
    bool ok() const { return !sans.empty() && !cjk.empty(); }
};

// Fresh glyph state with the application's text fonts, font files read
// outside any timing.
void ResetAppFonts(const AppFonts& fonts, int atlasPageSize) {
    ShutdownText();
    GlyphAtlasPageSize = atlasPageSize;
    Renderer::RegisterFontSource(fonts.sans, 72.0f, true);
    Renderer::RegisterFontSource(fonts.cjk, 72.0f, true);
    // Every registered source reads its file here, so the timings that follow see only glyph work.
    for (FontSource& source : FontSources) EnsureFontSourceLoaded(source);
}

std::vector<unsigned int> CommonHan(int count) {
    // Spread over the unified block so no two share a radical-heavy run.
    std::vector<unsigned int> codepoints;
    // The remainder is taken before adding 0x4E00: i = 2 gives 106, and i = 387 gives 20511 %
    // 20480 = 31. Because 53 shares no factor with 0x5000, counts below 20480 never repeat a
    // value; sorting moves the wrapped ones to the front.
    for (int i = 0; i < count; ++i) codepoints.push_back(0x4E00 + static_cast<unsigned int>(i) * 53 % 0x5000);
    std::sort(codepoints.begin(), codepoints.end());
    codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
    return codepoints;
}

void BenchCachedLookup(int scaleFactor) {
    const std::string label = "Settings";
    // This first call stores the width in the cache, so each of the million timed calls after it
    // is a hit.
    Renderer::MeasureTextWidth(label, 1.0f);  // first call fills the cache
    const long calls = 1000000;
    std::vector<double> runs;
    volatile float sink = 0;
    for (int r = 0; r < 5 * scaleFactor; ++r) {
        const auto start = Clock::now();
        for (long i = 0; i < calls; ++i) sink = sink + Renderer::MeasureTextWidth(label, 1.0f);
        // Each run stores seconds per call, and the printed median of these per-call figures damps
        // runs disturbed by other load.
        runs.push_back(SecondsSince(start) / calls);
    }
    (void)sink;
    std::printf("%-58s %10.1f ns/call  (median of %zu runs of %ld)\n", "MeasureTextWidth, cached \"Settings\"",
                Median(runs) * 1e9, runs.size(), calls);
}

// Every glyph timed on its own, GPU upload included (glFinish after each).
void BenchFirstRaster(const char* what, const AppFonts& fonts, const std::vector<unsigned int>& codepoints,
                      int scaleFactor) {
    std::vector<double> perGlyph;
    for (int r = 0; r < scaleFactor; ++r) {
        // Each round starts with no glyphs loaded, so every code point below is a first
        // rasterisation.
        ResetAppFonts(fonts, 1024);
        glFinish();
        for (unsigned int cp : codepoints) {
            const auto start = Clock::now();
            const bool loaded = EnsureCharacterLoaded(cp);
            glFinish();
            // Only successful loads are kept, so failures add no samples to the median or the
            // percentile.
            if (loaded) perGlyph.push_back(SecondsSince(start));
        }
    }
    std::vector<double> sorted = perGlyph;
    std::sort(sorted.begin(), sorted.end());
    // The p90 is the sample at index size * 9 / 10 of the sorted copy: with 52 glyphs that is
    // index 46, the 47th smallest.
    const double p90 = sorted.empty() ? 0.0 : sorted[sorted.size() * 9 / 10];
    std::printf("%-58s %8.2f ms/glyph median, %.2f ms p90  (%zu glyphs)\n", what, Median(perGlyph) * 1e3, p90 * 1e3,
                perGlyph.size());
}

std::vector<std::string> CjkLines(const std::vector<unsigned int>& codepoints, std::size_t perLine) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < codepoints.size(); ++i) {
        // A new line begins every perLine code points: 200 code points at 20 per line give 10
        // lines.
        if (i % perLine == 0) lines.emplace_back();
        AppendUtf8Codepoint(lines.back(), codepoints[i]);
    }
    return lines;
}

double DrawLines(const std::vector<std::string>& lines, float scale) {
    glFinish();
    const auto start = Clock::now();
    // BeginFrame is inside the timed span, so its cost counts toward the frame.
    Renderer::BeginFrame();
    float y = 30.0f;
    for (const std::string& line : lines) {
        Renderer::DrawTextStr(line, 10.0f, y, Color{1, 1, 1, 1}, scale, 0.0f, 0, 0, false);
        // The line advance is 24 * scale * 1.3: 23.4 px at scale 0.75 (18 px text) and 15.6 px at
        // 0.5 (12 px text). Above y = 470 it goes back to 30, inside the 480-pixel window.
        y += 24.0f * scale * 1.3f;
        if (y > 470.0f) y = 30.0f;
    }
    glFinish();
    return SecondsSince(start);
}

void BenchFirstCjkFrame(const AppFonts& fonts, int scaleFactor) {
    const std::vector<unsigned int> han = CommonHan(200);
    const std::vector<std::string> lines = CjkLines(han, 20);
    std::vector<double> first, second;
    for (int r = 0; r < 3 * scaleFactor; ++r) {
        ResetAppFonts(fonts, 1024);
        // The first draw after the reset rasterises all 200 glyphs; the second finds them loaded,
        // so the two medians split glyph creation from plain drawing.
        first.push_back(DrawLines(lines, 0.75f));
        second.push_back(DrawLines(lines, 0.75f));
    }
    std::printf("%-58s %8.1f ms first frame, %.2f ms next frame  (%zu chars, median of %zu)\n",
                "frame showing 200 distinct CJK chars (18 px)", Median(first) * 1e3, Median(second) * 1e3,
                han.size(), first.size());
}

// Texture binds and draw calls counted by wrapping libepoxy's entry points,
// which are plain writable function pointers.
using BindTextureFn = decltype(epoxy_glBindTexture);
using DrawArraysFn = decltype(epoxy_glDrawArrays);
// These hold libepoxy's resolved functions, so the counting wrappers can forward each call to
// them.
BindTextureFn RealBindTexture = nullptr;
DrawArraysFn RealDrawArrays = nullptr;
// These counts are shared by both wrappers and by any GlCallCounter, so only one counter can be in
// use at a time.
long BindCount = 0;
long DrawCount = 0;

void EPOXY_CALLSPEC CountingBindTexture(GLenum target, GLuint texture) {
    ++BindCount;
    RealBindTexture(target, texture);
}
void EPOXY_CALLSPEC CountingDrawArrays(GLenum mode, GLint first, GLsizei count) {
    ++DrawCount;
    RealDrawArrays(mode, first, count);
}

struct GlCallCounter {
    GlCallCounter() {
        // Resolve both entry points first: until the first call libepoxy's
        // pointer is a stub that overwrites itself.
        GLint texture = 0;
        // Rebinding the texture that is already bound resolves the entry point without changing GL
        // state, and a draw of 0 vertices resolves glDrawArrays without drawing anything.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glDrawArrays(GL_TRIANGLES, 0, 0);
        RealBindTexture = epoxy_glBindTexture;
        RealDrawArrays = epoxy_glDrawArrays;
        // Swapping only after the real pointers are saved keeps a wrapper from ever calling
        // itself.
        epoxy_glBindTexture = CountingBindTexture;
        epoxy_glDrawArrays = CountingDrawArrays;
    }
    ~GlCallCounter() {
        // The destructor puts libepoxy's own pointers back, so GL calls made after the counter's
        // scope ends are not counted.
        epoxy_glBindTexture = RealBindTexture;
        epoxy_glDrawArrays = RealDrawArrays;
    }
    void reset() { BindCount = DrawCount = 0; }
};

// A text-heavy window: 100 lines of 40 characters, Latin only or Latin with
// a few CJK characters per line (glyphs of both fonts interleaved).
std::vector<std::string> HeavyWindowLines(bool mixed) {
    const std::string latin = "Quarterly-report:revenue,costs&margins!?";  // 40 chars, no spaces
    const std::vector<unsigned int> han = CommonHan(400);
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        std::string line = latin;
        if (mixed) {
            std::string cjk;
            for (int k = 0; k < 8; ++k) AppendUtf8Codepoint(cjk, han[(static_cast<std::size_t>(i) * 8 + k) % han.size()]);
            // The first 32 Latin characters are kept and 8 CJK characters follow, so each line
            // still holds 40 glyphs.
            line = latin.substr(0, 32) + cjk;
        }
        lines.push_back(line);
    }
    return lines;
}

void BenchHeavyWindow(const char* what, const AppFonts& fonts, bool mixed, int scaleFactor) {
    const std::vector<std::string> lines = HeavyWindowLines(mixed);
    const int frames = 5 * scaleFactor;
    struct Result {
        long binds = 0, draws = 0;
        double ms = 0;
        std::size_t textures = 0;
    } results[2];
    for (int atlas = 1; atlas >= 0; --atlas) {
        ResetAppFonts(fonts, atlas ? 1024 : 0);
        // This warm-up draw rasterises every glyph, so the counted frames contain only binds and
        // draws of glyphs that already exist.
        DrawLines(lines, 0.5f);  // rasterise everything outside the counts
        std::vector<GLuint> textures;
        // The list keeps each texture name that a cached glyph refers to once: one per page in use
        // with the atlas, and one per glyph without it.
        for (const auto& entry : Characters) textures.push_back(entry.second.texture);
        std::sort(textures.begin(), textures.end());
        textures.erase(std::unique(textures.begin(), textures.end()), textures.end());

        std::vector<double> times;
        long binds = 0, draws = 0;
        {
            GlCallCounter counter;
            for (int f = 0; f < frames; ++f) {
                // Counts restart on every frame, so the values kept after the loop are those of
                // the last frame alone.
                counter.reset();
                times.push_back(DrawLines(lines, 0.5f));
                binds = BindCount;
                draws = DrawCount;
            }
        }
        // results is indexed by the atlas flag, so the print loop below finds each mode at the
        // same index it was measured under.
        results[atlas] = Result{binds, draws, Median(times) * 1e3, textures.size()};
    }
    std::printf("%s\n", what);
    for (int atlas = 1; atlas >= 0; --atlas) {
        const Result& r = results[atlas];
        std::printf("    %-14s %6ld texture binds/frame, %6ld draws/frame, %3zu textures, %8.2f ms/frame\n",
                    atlas ? "atlas" : "own textures", r.binds, r.draws, r.textures, r.ms);
    }
}

double ResidentMiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0.0;
    char line[256];
    double kib = 0.0;
    while (std::fgets(line, sizeof line, status)) {
        // The VmRSS line of the status file gives resident memory in kB; if the file cannot be
        // opened or no such line appears, the result is 0.
        if (std::sscanf(line, "VmRSS: %lf", &kib) == 1) break;
    }
    std::fclose(status);
    return kib / 1024.0;
}

// Distinct CJK glyphs drawn a hundred per frame, as a long-running
// application meets new text: glyph texture memory and resident memory
// after each step. An unbounded cache grows with every glyph.
void BenchGlyphCacheGrowth(const AppFonts& fonts, int glyphs) {
    ResetAppFonts(fonts, 1024);
    const double startMiB = ResidentMiB();
    std::printf("glyph cache, %d distinct CJK glyphs drawn 100 per frame (SDF 72 px):\n", glyphs);
    for (int drawn = 0; drawn < glyphs;) {
        Renderer::BeginFrame();
        std::string line;
        for (int i = 0; i < 100 && drawn < glyphs; ++i, ++drawn) {
            // The code points run 0x4E00 upward and wrap at 0x5000, so the 20,000 used here are
            // all distinct and every one is a new cache entry.
            AppendUtf8Codepoint(line, 0x4E00 + static_cast<unsigned int>(drawn) % 0x5000);
        }
        Renderer::DrawTextStr(line, 10.0f, 30.0f, Color{1, 1, 1, 1}, 0.5f, 0.0f, 0, 0, false);
        glFinish();
        // A line is printed every glyphs / 4 glyphs; drawn advances by 100 per frame, so with
        // 20,000 glyphs that is after 5,000, 10,000, 15,000 and 20,000.
        if (drawn % (glyphs / 4) == 0) {
            std::size_t texels = 0;
            // This counts texels, not bytes: one 1024 page is 1,048,576 texels and shows as 1.0.
            for (const GlyphAtlasPage& page : GlyphAtlasPages) texels += std::size_t(page.size) * page.size;
            std::printf("  %6d glyphs: %5zu cached, %3zu atlas pages (%5.1f MiB of texels), resident +%6.1f MiB\n",
                        drawn, Characters.size(), GlyphAtlasPages.size(), texels / 1048576.0,
                        ResidentMiB() - startMiB);
        }
    }
}

void BenchApplicationFonts(int scaleFactor) {
    const AppFonts fonts;
    std::printf("application fonts: sans %s\n                   cjk  %s\n", fonts.sans.c_str(), fonts.cjk.c_str());
    if (!fonts.ok()) {
        std::printf("(fontconfig found no sans or no CJK font: skipped)\n");
        return;
    }
    // The benchmarks below each set their own page size; saving it here lets the end of this
    // function restore the earlier value.
    const int savedPageSize = GlyphAtlasPageSize;
    std::vector<unsigned int> latin;
    for (unsigned int c = 'A'; c <= 'Z'; ++c) latin.push_back(c);
    for (unsigned int c = 'a'; c <= 'z'; ++c) latin.push_back(c);
    BenchFirstRaster("first rasterisation, Latin glyph (sans, SDF 72 px)", fonts, latin, scaleFactor);
    BenchFirstRaster("first rasterisation, CJK glyph (fallback, SDF 72 px)", fonts, CommonHan(60), scaleFactor);
    BenchFirstCjkFrame(fonts, scaleFactor);
    std::printf("\n");
    BenchHeavyWindow("text-heavy window, 100 x 40 Latin glyphs (12 px):", fonts, false, scaleFactor);
    BenchHeavyWindow("text-heavy window, 100 x (32 Latin + 8 CJK) glyphs (12 px):", fonts, true, scaleFactor);
    std::printf("\n");
    BenchGlyphCacheGrowth(fonts, 20000);
    GlyphAtlasPageSize = savedPageSize;
}

}  // namespace

int main(int argc, char** argv) {
    // A missing argument, a non-numeric one (atoi gives 0) or a negative one all become 1.
    const int scaleFactor = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    Testing::HiddenGlWindow window(640, 480);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run)\n");
        return 1;
    }
    std::printf("renderer: %s\n\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    Renderer::Init();
    Renderer::BeginFrame();

    // The benchmark fonts are registered before the measure benchmarks so those calls have faces
    // to load glyphs from.
    RegisterBenchFonts();
    BenchMeasure(scaleFactor);
    BenchCachedLookup(scaleFactor);
    BenchFamiliesAndBlocks(scaleFactor);

    std::printf("\n");
    BenchDraw("DrawTextStr, 40-char Latin line (SDF, 18 px)", Line40(), 0.0f, scaleFactor);
    // Per the label, a line of one repeated glyph never rebinds; the alternating 'oc' line below
    // is its pair for comparison.
    BenchDraw("DrawTextStr, 40 x 'o' (never rebinds)", std::string(40, 'o'), 0.0f, scaleFactor);
    std::string alternating;
    for (int i = 0; i < 20; ++i) alternating += "oc";
    BenchDraw("DrawTextStr, 'ococ...' 40 chars", alternating, 0.0f, scaleFactor);
    BenchDraw("DrawTextStr, 40-char line rotated 15 deg", Line40(), 15.0f, scaleFactor);
    std::string cjk;
    for (unsigned int cp : CjkCodepoints(40)) AppendUtf8Codepoint(cjk, cp);
    // Per the label, these characters come from the coverage fallback, the second benchmark font,
    // which is registered without distance fields.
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

    std::printf("\n");
    // The application-font figures run last and restore the atlas page size when they finish.
    BenchApplicationFonts(scaleFactor);

    Renderer::Shutdown();
    return 0;
}
