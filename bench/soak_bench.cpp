// Soak: many composition passes in which widgets appear and disappear under
// changing ids, each pass updated and rendered as the frame loop does. Once a
// second it prints the resident memory and the GL textures and framebuffers
// alive at that moment, next to the number of nodes in the registry (removed
// nodes stay there a few builds before they are evicted): what the renderer
// keeps per node must follow the nodes, not the passes.
//
//   soak_bench [passes (default 100000)] [widgets (default 24)] [render every (default 1)]
//
// A frame is rendered after every `render every`-th pass, as when an
// application composes faster than frames are drawn.
//
// Live GL objects are counted from outside the renderer: every name up to
// 65536 past the highest one seen is asked with glIsTexture /
// glIsFramebuffer (Mesa hands out ever higher names as objects are deleted
// and created, so the window moves along).
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "context/ui_context.h"
#include "host/composition_pass.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "support/gl_context.h"
#include "widgets/button.h"
#include "widgets/checkbox.h"
#include "widgets/input_box.h"
#include "widgets/label.h"
#include "widgets/progress_bar.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// Live GL names of one kind, probing past the highest name seen so far.
int CountLive(GLboolean (*isName)(GLuint), GLuint& highest) {
    int live = 0;
    const GLuint limit = highest + 65536;
    for (GLuint name = 1; name <= limit; ++name) {
        if (!isName(name)) continue;
        ++live;
        highest = std::max(highest, name);
    }
    return live;
}
GLboolean IsTexture(GLuint name) { return glIsTexture(name); }
GLboolean IsFramebuffer(GLuint name) { return glIsFramebuffer(name); }

// Widget i of pass `pass`: present in two runs of 7 passes out of three
// (shifted per widget); every 40 passes its id is renamed and its kind and
// content change. Between changes the nodes hold still long enough for the
// renderer to give them cached surfaces.
void Compose(UIContext& context, long pass, int widgets) {
    const long generation = pass / 40;
    for (int i = 0; i < widgets; ++i) {
        if ((pass / 7 + i) % 3 == 0) continue;
        const std::string id = "w" + std::to_string(i) + "_" + std::to_string(generation % 11);
        const float x = 10.0f + static_cast<float>(i % 4) * 95.0f;
        const float y = 10.0f + static_cast<float>(i / 4) * 45.0f;
        const std::string caption = "item " + std::to_string((generation + i) % 97);
        switch ((i + generation) % 5) {
        case 0: {
            LabelNode& n = context.acquire<LabelNode>(id);
            LabelNode::Builder(&context, n).position(x, y).text(caption).fontSize(14).build();
            break;
        }
        case 1: {
            ButtonNode& n = context.acquire<ButtonNode>(id);
            ButtonNode::Builder(&context, n).position(x, y).size(90, 36).text(caption).build();
            break;
        }
        case 2: {
            CheckboxNode& n = context.acquire<CheckboxNode>(id);
            CheckboxNode::Builder(&context, n).position(x, y).checked(generation % 2 == 0).text(caption).build();
            break;
        }
        case 3: {
            InputBoxNode& n = context.acquire<InputBoxNode>(id);
            InputBoxNode::Builder(&context, n).position(x, y).size(90, 36).text(caption).build();
            break;
        }
        default: {
            ProgressBarNode& n = context.acquire<ProgressBarNode>(id);
            ProgressBarNode::Builder(&context, n).position(x, y).size(90, 10).value(
                static_cast<float>(generation % 10) / 10.0f).build();
            break;
        }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long passes = argc > 1 ? std::max(1L, std::atol(argv[1])) : 100000L;
    const int widgets = argc > 2 ? std::max(1, std::atoi(argv[2])) : 24;
    const long renderEvery = argc > 3 ? std::max(1L, std::atol(argv[3])) : 1L;
    Testing::HiddenGlWindow window(400, 300);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run)\n");
        return 1;
    }
    Renderer::Init();
    Renderer::SetBackBufferAge(1);  // the hidden window is never swapped: it keeps every frame
    if (!Renderer::RegisterFontSource(DejaVuSans, 72.0f, true)) {
        std::fprintf(stderr, "font not found: %s\n", DejaVuSans);
        return 1;
    }
    State.screenWidth = State.framebufferWidth = 400.0f;
    State.screenHeight = State.framebufferHeight = 300.0f;
    State.deltaTime = 1.0f / 60.0f;

    UIContext context;
    GLuint highestTexture = 0, highestFramebuffer = 0;
    double minRss = 1e18, maxRss = 0.0;
    int maxExcess = -1 << 30, minExcess = 1 << 30;
    const auto start = Clock::now();
    auto nextSample = start;
    std::printf("%8s %10s %8s %7s %9s %13s\n", "seconds", "passes", "RSS MB", "nodes", "textures", "framebuffers");
    auto sample = [&](long pass) {
        const double rss = ResidentMegabytes();
        const int textures = CountLive(IsTexture, highestTexture);
        const int framebuffers = CountLive(IsFramebuffer, highestFramebuffer);
        const int nodes = static_cast<int>(context.nodeCount());
        minRss = std::min(minRss, rss);
        maxRss = std::max(maxRss, rss);
        maxExcess = std::max(maxExcess, textures - nodes);
        minExcess = std::min(minExcess, textures - nodes);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%8.1f %10ld %8.1f %7d %9d %13d\n", seconds, pass, rss, nodes, textures, framebuffers);
        std::fflush(stdout);
    };
    for (long pass = 0; pass < passes; ++pass) {
        State.clearFrameInput();
        RunCompositionPass(context, "soak", [&](UIContext& c, const RectFrame&) { Compose(c, pass, widgets); });
        if (pass % renderEvery != 0) continue;
        context.render();
        glFlush();
        // Sampled right after a frame, when the surfaces of the drawn nodes exist.
        if (Clock::now() >= nextSample) {
            glFinish();
            sample(pass + 1);
            nextSample += std::chrono::seconds(1);
        }
    }
    glFinish();
    sample(passes);
    std::printf("\n%ld passes: RSS %.1f .. %.1f MB; live textures minus nodes %d .. %d\n", passes, minRss, maxRss,
                minExcess, maxExcess);
    Renderer::Shutdown();
    return 0;
}
