// Per-frame cost of each widget drawn directly (update() + draw(), no cached
// surface), and of a screen of N buttons, on a real GL context (run under
// xvfb-run for a headless machine).
//
//   widgets_bench [frames] [window-width]   (defaults 300 and 1280; 16:9 window)
//
// Each figure is the wall time of a frame (clear, begin, the widgets'
// update() and draw(), glFinish) minus that of an empty frame, so it includes
// the driver's rasterisation of what the widget draws. "update" is the CPU
// cost of update() alone in the same steady state.
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/state.h"
#include "renderer/renderer.h"
#include "support/gl_context.h"
#include "widgets/button.h"
#include "widgets/checkbox.h"
#include "widgets/label.h"
#include "widgets/panel.h"
#include "widgets/progress_bar.h"
#include "widgets/segmented_control.h"
#include "widgets/slider.h"
#include "widgets/switch.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds per frame of `frames` frames of `body`, after a warm-up that loads
// glyphs and lets animations settle.
double FrameSeconds(int frames, const std::function<void()>& body) {
    auto frame = [&] {
        Renderer::CompositeLayers(CurrentTheme->background);
        Renderer::BeginFrame();
        body();
    };
    for (int i = 0; i < 60; ++i) frame();
    glFinish();
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    return SecondsSince(start) / frames;
}

double UpdateSeconds(int rounds, const std::vector<UINode*>& nodes) {
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i)
        for (UINode* node : nodes) node->update();
    return SecondsSince(start) / rounds;
}

struct Widget {
    std::string name;
    std::vector<std::unique_ptr<UINode>> nodes;
};

template <class Node, class Declare>
Widget Make(const std::string& name, int count, Declare declare) {
    Widget widget{name, {}};
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<Node>(name + std::to_string(i));
        node->resetDefaults();
        typename BuilderOf<Node>::Type builder(nullptr, *node);
        builder.position(10.0f + (i % 10) * 125.0f, 10.0f + (i / 10) * 45.0f);
        declare(builder);
        widget.nodes.push_back(std::move(node));
    }
    return widget;
}

void Report(const Widget& widget, int frames, double emptyFrame) {
    std::vector<UINode*> nodes;
    for (const auto& node : widget.nodes) nodes.push_back(node.get());
    const double frame = FrameSeconds(frames, [&] {
        for (UINode* node : nodes) {
            node->update();
            node->draw();
        }
    });
    const double update = UpdateSeconds(frames * 10, nodes);
    std::printf("%-34s %9.1f us/frame  %8.2f us/widget  update %6.3f us/widget\n", widget.name.c_str(),
                (frame - emptyFrame) * 1e6, (frame - emptyFrame) * 1e6 / nodes.size(), update * 1e6 / nodes.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const int side = argc > 2 ? std::atoi(argv[2]) : 1280;
    Testing::HiddenGlWindow window(side, side * 9 / 16);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run)\n");
        return 1;
    }
    Renderer::Init();
    Renderer::RegisterFontSource(DejaVuSans, 72.0f, true);
    State.deltaTime = 1.0f / 60.0f;
    State.mouseX = 60.0f;  // over the first widget of each kind: hover state, no press
    State.mouseY = 25.0f;

    const double emptyFrame = FrameSeconds(frames, [] {});
    std::printf("empty frame (clear + begin): %.1f us\n\n", emptyFrame * 1e6);

    auto panel = [](PanelBuilder& b) { b.size(120, 40).rounding(8).border(1, Color{1, 1, 1, 0.3f}); };
    auto label = [](LabelNode::Builder& b) { b.text("Label text").fontSize(20); };
    auto button = [](ButtonNode::Builder& b) { b.text("Button").style(ButtonStyle::Primary); };
    auto iconButton = [](ButtonNode::Builder& b) { b.text("Save").icon("*"); };
    auto slider = [](SliderNode::Builder& b) { b.size(110, 20).value(0.4f); };
    auto toggle = [](SwitchNode::Builder& b) { b.checked(true).label("Wi-Fi"); };
    auto checkbox = [](CheckboxNode::Builder& b) { b.checked(true).text("Remember"); };
    auto progress = [](ProgressBarNode::Builder& b) { b.size(110, 15).value(0.6f); };
    auto segmented = [](SegmentedControlNode::Builder& b) { b.size(120, 35).items({"Day", "Week", "Month"}).selected(1); };

    const Widget single[] = {
        Make<PanelNode>("panel (bordered)", 1, panel),
        Make<LabelNode>("label (10 chars)", 1, label),
        Make<ButtonNode>("button (Primary)", 1, button),
        Make<ButtonNode>("button (icon + caption)", 1, iconButton),
        Make<SliderNode>("slider", 1, slider),
        Make<SwitchNode>("switch (with caption)", 1, toggle),
        Make<CheckboxNode>("checkbox (checked, caption)", 1, checkbox),
        Make<ProgressBarNode>("progress bar", 1, progress),
        Make<SegmentedControlNode>("segmented control (3 items)", 1, segmented),
    };
    for (const Widget& widget : single) Report(widget, frames, emptyFrame);

    std::printf("\n");
    for (int count : {10, 50, 150}) {
        Report(Make<ButtonNode>(std::to_string(count) + " buttons (Primary)", count, button), frames, emptyFrame);
    }

    Renderer::Shutdown();
    return 0;
}
