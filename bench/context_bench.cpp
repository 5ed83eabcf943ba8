// UI context costs for a 1000-node interface: one composition pass (declare,
// lay out, change detection), update() by frame class, and the draw order
// sort against its cached reuse. No GL work is involved.
//
// Heap allocations are counted by replacing the global operator new in this
// program only.
//
// Usage: bench_context_bench [repetitions]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "context/ui_context.h"
#include "input/state.h"
#include "support/test_node.h"

using namespace KAVRYN;
using Testing::TestNode;

namespace {
// Counts every heap allocation made through the replaced operators; relaxed ordering is enough
// because only the total is read, before and after the counted passes.
std::atomic<unsigned long long> HeapAllocations{0};

// A zero-byte request is turned into one byte so that malloc still returns a distinct, non-null
// pointer, and a failed malloc throws std::bad_alloc as the throwing forms of new must.
void* CountedAllocate(std::size_t size) {
    HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Replacing the global operators means every new in the program, including those inside
// std::string, std::vector and the UI context, passes through the counter.
void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
// The nothrow forms count the same way but return null on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
// Every form of delete frees with std::free because every form of new above allocates with
// std::malloc; the sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kRows = 20;
constexpr int kColumnsPerRow = 5;
constexpr int kNodesPerColumn = 10;  // 20 x 5 x 10 = 1000 nodes

// The ids are consumed in order by Compose through next++, so the vector must hold at least kRows
// * kColumnsPerRow * kNodesPerColumn entries.
std::vector<std::string> MakeIds(const std::string& prefix = "node") {
    std::vector<std::string> ids;
    for (int i = 0; i < kRows * kColumnsPerRow * kNodesPerColumn; ++i) ids.push_back(prefix + std::to_string(i));
    return ids;
}

// Each layout opened here must be closed by a matching endLayout, innermost first, as Compose
// does.
UIContext::LayoutState* OpenLayout(UIContext& context, FlexDirection direction, float flex) {
    UIContext::LayoutState* state = context.createLayout(direction);
    state->info.flex = flex;
    state->gap = 4;
    state->paddingLeft = state->paddingTop = state->paddingRight = state->paddingBottom = 2;
    context.beginLayout(state);
    return state;
}

// A column of rows of columns of nodes, every level sharing its space by flex.
// `value` feeds every node's signature: a new value makes every node change.
void Compose(UIContext& context, const std::vector<std::string>& ids, float value = 0.5f) {
    context.begin("bench");
    UIContext::LayoutState* root = context.createLayout(FlexDirection::Column);
    // The root gets a fixed 1600 x 1200, so its flex children have a definite space to share.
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
                builder.background(Color(0.2f, 0.3f, 0.4f, 1)).rounding(4).text("item").value(value);
                // Even-numbered nodes take flex 1 and odd ones a fixed 30 x 4, so each column
                // mixes flexible and fixed children.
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
    // Clears every node's dirty flag, so the following pass shows only what that pass changes.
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
    // nth_element places the median at index size/2; with an even count this is the upper middle,
    // e.g. sample 100 of 200. Callers pass at least one repetition, so the vector is never empty.
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return samples[samples.size() / 2];
}

void QuietFrame() {
    // Clears per-frame input and releases the button, so update() sees a frame with no input.
    State.clearFrameInput();
    State.mouseDown = false;
}

void Report(const char* name, double micros) { std::printf("%-44s %10.2f us\n", name, micros); }

// One whole composition pass as the host runs it (acquire, reset, layout,
// commit, end, then update), per node: with every node changed by a new
// value, and with nothing changed. Then the heap allocations of one steady
// pass.
void PassPerNode(const std::vector<std::string>& ids, int repetitions, const char* label) {
    std::printf("%s\n", label);
    const double n = static_cast<double>(ids.size());
    UIContext context;
    Compose(context, ids);
    context.update();
    QuietFrame();
    int pass = 0;
    const double changed = MedianMicros(repetitions, [&] {
        // The value alternates 0.25, 0.75, 0.25, ..., so every timed pass differs from the one
        // before it and changes every node.
        Compose(context, ids, (++pass % 2) ? 0.25f : 0.75f);
        context.update();
    });
    // Composing once with the default value between two clean-ups leaves the nodes clean at 0.5,
    // the value every steady pass then declares again.
    MarkAllClean(context);
    Compose(context, ids);
    context.update();
    MarkAllClean(context);
    const double steady = MedianMicros(repetitions, [&] {
        Compose(context, ids);
        context.update();
    });
    std::printf("  %-42s %10.1f ns/node\n", "pass (declare + update), every node changed", 1e3 * changed / n);
    std::printf("  %-42s %10.1f ns/node\n", "pass (declare + update), nothing changed", 1e3 * steady / n);

    constexpr int kCounted = 20;
    const unsigned long long before = HeapAllocations.load();
    for (int i = 0; i < kCounted; ++i) {
        Compose(context, ids);
        context.update();
    }
    // The count is averaged over 20 steady passes; the 121 layouts printed are 1 root + 20 rows +
    // 100 columns.
    const double perPass = static_cast<double>(HeapAllocations.load() - before) / kCounted;
    std::printf("  %-42s %10.2f per node (%.0f per pass, %d layouts)\n", "heap allocations, steady pass", perPass / n,
                perPass, 1 + kRows + kRows * kColumnsPerRow);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const std::vector<std::string> ids = MakeIds();
    std::printf("context bench: %zu nodes, median of %d runs\n", ids.size(), repetitions);

    {
        // Every first build needs a fresh context, so the contexts are made before timing starts;
        // MedianMicros calls the work exactly runs times, so next stays in range.
        const int runs = std::max(1, repetitions / 10);
        std::vector<std::unique_ptr<UIContext>> fresh;
        for (int i = 0; i < runs; ++i) fresh.push_back(std::make_unique<UIContext>());
        int next = 0;
        Report("first build (creates every node)", MedianMicros(runs, [&] { Compose(*fresh[next++], ids); }));
    }

    PassPerNode(ids, repetitions, "ids as \"node<N>\" (the page-qualified key fits the string's inline buffer)");
    PassPerNode(MakeIds("settings_panel_item_"), repetitions,
                "ids as \"settings_panel_item_<N>\" (the page-qualified key is built on the heap)");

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
               // Each call moves the pointer onto a different node: indices 0, 37, 74, ... modulo
               // 1000.
               const UINode* target = context.currentBuildOrder()[(flip++ * 37) % ids.size()];
               State.mouseX = target->primitive.x + 1;
               State.mouseY = target->primitive.y + 1;
               context.update();
           }));

    QuietFrame();
    // A press frame makes every node run its update, unlike the pointer-only frame above.
    State.mousePressed = true;
    Report("update, input frame (every node runs)", MedianMicros(repetitions, [&] { context.update(); }));
    // Clears the press again, so the draw-order timings run on a quiet frame.
    QuietFrame();

    Report("ensureDrawOrder, cached (signature only)", MedianMicros(repetitions, [&] { context.ensureDrawOrder(); }));
    UINode* toggled = context.currentBuildOrder()[ids.size() / 2];
    Report("ensureDrawOrder, re-sort", MedianMicros(repetitions, [&] {
               // Toggling hasZIndex changes the draw-order signature on every call, forcing a
               // re-sort each time.
               toggled->primitive.hasZIndex = !toggled->primitive.hasZIndex;
               context.ensureDrawOrder();
           }));
    // The printed count includes every re-sort forced above as well as any sorts made by the
    // earlier update() calls.
    std::printf("draw order sorts: %llu\n", static_cast<unsigned long long>(context.drawOrderSortCount()));
    return 0;
}
