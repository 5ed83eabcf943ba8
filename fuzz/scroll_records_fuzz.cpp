// Composition passes of arbitrary declarations around scroll areas: a few
// ids declared as panels, inputs or scroll areas (whose content declares
// more, nested), the same id again with another type within a pass or in a
// later one, long lists through visibleRange, runs of empty passes that
// evict nodes; after every pass a frame of wheel, clicks and typed keys is
// dispatched. Every pass must leave the context referring only to nodes it
// owns, and no frame may touch a destroyed node (AddressSanitizer).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "context/ui_context.h"
#include "fuzz_check.h"
#include "input/state.h"
#include "widgets/input_box.h"
#include "widgets/panel.h"
#include "widgets/scroll_area.h"

using namespace KAVRYN;

namespace {

// Only six ids exist, so IdOf turns a draw of 0 to 5 into "a" to "f"; with so small a pool, one id
// keeps coming back under panels, inputs and scroll areas.
constexpr int kIdCount = 6;
// A scroll area declared at depth 3 gets no nested declarations, so content goes at most three
// levels below the pass's top level.
constexpr int kMaxDepth = 3;
// Counts declareOne calls across every nesting level of one Pass, which bounds the work of a pass
// whatever the input holds.
constexpr int kMaxDeclarations = 24;

// Consumes one integer; a draw of 2 gives the id "c".
std::string IdOf(FuzzedDataProvider& in) { return std::string(1, static_cast<char>('a' + in.ConsumeIntegralInRange(0, kIdCount - 1))); }

// Holds references to the context and the provider, so both must outlive it; a fresh Pass per
// composition pass restarts declared_ at zero.
class Pass {
public:
    Pass(UIContext& context, FuzzedDataProvider& in) : context_(context), in_(in) {}

    // Draws a count of 0 to 6, then stops early at the declaration cap or when the input runs out;
    // nested calls share declared_.
    void declareSome(int depth) {
        const int count = in_.ConsumeIntegralInRange(0, 6);
        for (int i = 0; i < count && declared_ < kMaxDeclarations && in_.remaining_bytes() > 0; ++i) declareOne(depth);
    }

private:
    void declareOne(int depth) {
        // The counter goes up before any bytes are consumed, so a declaration that runs out of
        // input still counts toward the cap.
        ++declared_;
        const std::string id = IdOf(in_);
        // Positions reach past the 300 x 200 screen on every side, and sizes may be zero, so
        // offscreen and empty rectangles get declared.
        const float x = in_.ConsumeFloatingPointInRange<float>(-50.0f, 350.0f);
        const float y = in_.ConsumeFloatingPointInRange<float>(-50.0f, 250.0f);
        const float width = in_.ConsumeFloatingPointInRange<float>(0.0f, 300.0f);
        const float height = in_.ConsumeFloatingPointInRange<float>(0.0f, 300.0f);
        // 0 is a panel, 1 an input box, 2 a scroll area with nested content, and 3 at most a list
        // at the current level.
        switch (in_.ConsumeIntegralInRange(0, 3)) {
        case 0: {
            PanelNode& panel = context_.acquire<PanelNode>(id);
            PanelBuilderBase<PanelNode>(&context_, panel).position(x, y).size(width, height).build();
            break;
        }
        case 1: {
            InputBoxNode& box = context_.acquire<InputBoxNode>(id);
            InputBoxNode::Builder(&context_, box).position(x, y).size(width, height).text(in_.ConsumeRandomLengthString(8)).build();
            // Focus is set straight on the node after build, so the typed "k" of a later frame can
            // go to a box.
            if (in_.ConsumeBool()) box.focused = true;
            break;
        }
        case 2: {
            ScrollAreaNode& area = context_.acquire<ScrollAreaNode>(id);
            ScrollAreaNode::Builder builder(&context_, area);
            builder.position(x, y).size(width, height).gap(in_.ConsumeFloatingPointInRange<float>(0.0f, 8.0f));
            if (in_.ConsumeBool()) builder.direction(FlexDirection::Row);
            // A vertical offset up to 1e12, held as a double, lies far beyond any content declared
            // here.
            if (in_.ConsumeBool()) builder.offset(ScrollPoint{0.0, in_.ConsumeFloatingPointInRange<double>(0.0, 1e12)});
            builder.build();
            // Everything declared between this call and endScrollContent, given the returned
            // state, is the area's content; the two calls stay paired in this block.
            UIContext::LayoutState* content = context_.beginScrollContent(area, area.scroll);
            if (depth < kMaxDepth) declareSome(depth + 1);
            // The rows of a list land between other nested declarations, before and after.
            if (in_.ConsumeBool()) list();
            if (depth < kMaxDepth) declareSome(depth + 1);
            context_.endScrollContent(content);
            break;
        }
        case 3:
            if (in_.ConsumeBool()) list();
            break;
        }
    }

    // A long list: only the rows in view are declared, as panels.
    void list() {
        // An extent of zero is possible.
        const float extent = in_.ConsumeFloatingPointInRange<float>(0.0f, 60.0f);
        // At up to a billion rows, the list's full length, for example 60 x 1e9 = 6e10, lies far
        // outside int range.
        const int count = in_.ConsumeIntegralInRange(0, 1000000000);
        int first = 0, last = 0;
        // When visibleRange returns false nothing is declared; otherwise first and last must
        // bracket a subrange of 0..count.
        if (!context_.visibleRange(extent, count, first, last)) return;
        FUZZ_CHECK(0 <= first && first <= last && last <= count);
        // At most 40 rows per list, however wide the reported range.
        for (int i = first; i < last && i < first + 40; ++i) {
            // Row ids lie outside the "a" to "f" pool, but two lists in one pass that both show
            // row 0 acquire "row0" twice.
            PanelNode& row = context_.acquire<PanelNode>("row" + std::to_string(i));
            PanelBuilderBase<PanelNode>(&context_, row).size(100, extent).build();
        }
    }

    UIContext& context_;
    FuzzedDataProvider& in_;
    int declared_ = 0;
};

// Each frame clears the last frame's input, draws a delta time and a pointer position with
// mouseMoved set, then adds one of four events.
void RandomFrame(FuzzedDataProvider& in) {
    State.clearFrameInput();
    State.deltaTime = in.ConsumeFloatingPointInRange<float>(0.001f, 0.5f);
    State.mouseX = in.ConsumeFloatingPointInRange<float>(0.0f, 300.0f);
    State.mouseY = in.ConsumeFloatingPointInRange<float>(0.0f, 200.0f);
    State.mouseMoved = true;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        State.scrollDeltaY = in.ConsumeFloatingPointInRange<float>(-100.0f, 100.0f);
        State.scrollDeltaX = in.ConsumeFloatingPointInRange<float>(-5.0f, 5.0f);
        break;
    case 1:
        // A press registers only when the button was up, so consecutive press frames hold the
        // button down like a drag.
        State.mousePressed = !State.mouseDown;
        State.mouseDown = true;
        break;
    case 2:
        State.mouseDown = false;
        State.mouseReleased = true;
        break;
    case 3:
        State.textInput = "k";
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // State is global and outlives each input, so it is reset; the 300 x 200 screen at scale 1
    // matches the ranges used for positions.
    State = FrameState{};
    State.screenWidth = State.framebufferWidth = 300.0f;
    State.screenHeight = State.framebufferHeight = 200.0f;
    State.dpiScaleX = State.dpiScaleY = 1.0f;
    // A fresh context per input, so no node survives from an earlier run.
    UIContext context;
    for (int pass = 0; pass < 32 && in.remaining_bytes() > 0; ++pass) {
        // About one pass in sixteen is preceded by 1 to 130 empty passes.
        if (in.ConsumeIntegralInRange(0, 15) == 0) {
            // Enough empty passes to evict whatever was declared before.
            const int empty = in.ConsumeIntegralInRange(1, 130);
            for (int i = 0; i < empty; ++i) {
                context.begin("");
                context.end();
            }
        }
        context.begin("");
        Pass(context, in).declareSome(0);
        context.end();
        // Checked after composition and again after update, since dispatch runs between the two
        // checks.
        FUZZ_CHECK(context.holdsOnlyLiveNodes());
        RandomFrame(in);
        context.update();
        FUZZ_CHECK(context.holdsOnlyLiveNodes());
        // A requested recomposition is served with an empty pass, which declares nothing, before
        // the next iteration's pass.
        if (context.consumeRecomposeRequest()) {
            context.begin("");
            context.end();
        }
    }
    return 0;
}
