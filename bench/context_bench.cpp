// UI context costs for a 1000-node interface: one composition pass (declare,
// lay out, change detection), update() by frame class, and the draw order
// sort against its cached reuse. No GL work is involved.
//
// Usage: bench_context_bench [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/ui_context.h"
#include "host/state.h"
#include "support/test_node.h"

using namespace KAVRYN;
using Testing::TestNode;

namespace {

constexpr int kRows = 20;
constexpr int kColumnsPerRow = 5;
constexpr int kNodesPerColumn = 10;  // 20 x 5 x 10 = 1000 nodes

std::vector<std::string> MakeIds() {
    std::vector<std::string> ids;
    for (int i = 0; i < kRows * kColumnsPerRow * kNodesPerColumn; ++i) ids.push_back("node" + std::to_string(i));
    return ids;
}

UIContext::LayoutState* OpenLayout(UIContext& context, FlexDirection direction, float flex) {
    UIContext::LayoutState* state = context.createLayout(direction);
    state->info.flex = flex;
    state->gap = 4;
    state->paddingLeft = state->paddingTop = state->paddingRight = state->paddingBottom = 2;
    context.beginLayout(state);
    return state;
}

// A column of rows of columns of nodes, every level sharing its space by flex.
void Compose(UIContext& context, const std::vector<std::string>& ids) {
    context.begin("bench");
    UIContext::LayoutState* root = context.createLayout(FlexDirection::Column);
    root->info.hasWidth = root->info.hasHeight = true;
    root->info.width = 1600;
    root->info.height = 1200;
    context.beginLayout(root);
    std::size_t next = 0;
    for (int r = 0; r < kRows; ++r) {
        UIContext::LayoutState* row = OpenLayout(context, FlexDirection::Row, 1);
        for (int c = 0; c < kColumnsPerRow; ++c) {
            UIContext::LayoutState* column = OpenLayout(context, FlexDirection::Column, 1);
            for (int n = 0; n < kNodesPerColumn; ++n) {
                TestNode::Builder builder(&context, context.acquire<TestNode>(ids[next++]));
                builder.background(Color(0.2f, 0.3f, 0.4f, 1)).rounding(4).text("item").value(0.5f);
                if (n % 2 == 0) {
                    builder.flex(1);
                } else {
                    builder.size(30, 4);
                }
                builder.build();
            }
            context.endLayout(column);
        }
        context.endLayout(row);
    }
    context.endLayout(root);
    context.end();
}

void MarkAllClean(UIContext& context) {
    for (UINode* node : context.currentBuildOrder()) node->dirty = false;
}

// Median time of one call of `work`, in microseconds.
double MedianMicros(int repetitions, const std::function<void()>& work) {
    std::vector<double> samples;
    samples.reserve(repetitions);
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto stop = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

void QuietFrame() {
    State.clearFrameInput();
    State.mouseDown = false;
}

void Report(const char* name, double micros) { std::printf("%-44s %10.2f us\n", name, micros); }

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::vector<std::string> ids = MakeIds();
    std::printf("context bench: %zu nodes, median of %d runs\n", ids.size(), repetitions);

    {
        const int runs = std::max(1, repetitions / 10);
        std::vector<std::unique_ptr<UIContext>> fresh;
        for (int i = 0; i < runs; ++i) fresh.push_back(std::make_unique<UIContext>());
        int next = 0;
        Report("first build (creates every node)", MedianMicros(runs, [&] { Compose(*fresh[next++], ids); }));
    }

    UIContext context;
    Compose(context, ids);
    MarkAllClean(context);
    Report("steady build (begin/declare/layout/end)", MedianMicros(repetitions, [&] { Compose(context, ids); }));
    MarkAllClean(context);
    context.update();

    QuietFrame();
    Report("update, quiet frame", MedianMicros(repetitions, [&] { context.update(); }));

    QuietFrame();
    State.mouseMoved = true;
    int flip = 0;
    Report("update, pointer-only frame", MedianMicros(repetitions, [&] {
               const UINode* target = context.currentBuildOrder()[(flip++ * 37) % ids.size()];
               State.mouseX = target->primitive.x + 1;
               State.mouseY = target->primitive.y + 1;
               context.update();
           }));

    QuietFrame();
    State.mousePressed = true;
    Report("update, input frame (every node runs)", MedianMicros(repetitions, [&] { context.update(); }));
    QuietFrame();

    Report("ensureDrawOrder, cached (signature only)", MedianMicros(repetitions, [&] { context.ensureDrawOrder(); }));
    UINode* toggled = context.currentBuildOrder()[ids.size() / 2];
    Report("ensureDrawOrder, re-sort", MedianMicros(repetitions, [&] {
               toggled->primitive.hasZIndex = !toggled->primitive.hasZIndex;
               context.ensureDrawOrder();
           }));
    std::printf("draw order sorts: %llu\n", static_cast<unsigned long long>(context.drawOrderSortCount()));
    return 0;
}
