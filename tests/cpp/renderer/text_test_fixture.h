// Shared set-up for the text tests: a hidden GL window with an initialised
// renderer, and an independent stb_truetype view of the test fonts so
// expected values are not taken from the code under test.
#pragma once

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "renderer/renderer.h"
#include "support/gl_context.h"

namespace KAVRYN::Testing {

inline const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const WqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class TextGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_ = std::make_unique<HiddenGlWindow>(320, 240); }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(window_ && window_->ok()) << "no OpenGL 3.3 context (run under xvfb-run)";
        Renderer::Init();
        Renderer::BeginFrame();
    }
    void TearDown() override {
        if (window_ && window_->ok()) Renderer::Shutdown();
    }

    static inline std::unique_ptr<HiddenGlWindow> window_;
};

// A font file opened with stb_truetype directly, at a given pixel height.
struct ReferenceFont {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0;

    ReferenceFont(const std::string& path, float pixelHeight) {
        std::ifstream file(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        int offset = data.empty() ? -1 : stbtt_GetFontOffsetForIndex(data.data(), 0);
        if (offset < 0) offset = 0;
        if (!data.empty() && stbtt_InitFont(&info, data.data(), offset)) {
            scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
        }
    }
    bool ok() const { return scale > 0; }
    bool has(int codepoint) const { return stbtt_FindGlyphIndex(&info, codepoint) != 0; }
    // Advance in pixels at the font's pixel height.
    float advance(int codepoint) const {
        int advanceWidth = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, codepoint, &advanceWidth, &lsb);
        return advanceWidth * scale;
    }
    // Integer outline box at the font's pixel height, relative to the pen.
    void box(int codepoint, int& x0, int& y0, int& x1, int& y1) const {
        stbtt_GetCodepointBitmapBox(&info, codepoint, scale, scale, &x0, &y0, &x1, &y1);
    }
};

}  // namespace KAVRYN::Testing
