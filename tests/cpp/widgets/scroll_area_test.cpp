// Scroll areas on a real GL context: clipping of the content (through cached
// surfaces, drawn directly, with rounded corners), the offset, hit-testing
// through the clip, the visible range of long lists, and the wheel's glide.
#include "widgets/scroll_area.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <string>

#include "context/ui_context.h"
#include "widget_test_support.h"
#include "widgets/input_box.h"
#include "widgets/panel.h"

namespace KAVRYN {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// A panel drawn straight into the window, without a cached surface.
class DirectPanel : public PanelNode {
public:
    static constexpr const char* TypeName = "DirectPanel";
    using PanelNode::PanelNode;
    const char* typeName() const override { return TypeName; }
    bool usesCachedSurface() const override { return false; }
};

// The viewport: 120 x 100 at (50, 40); the content column is 110 wide beside
// the scrollbar.
constexpr RectFrame kArea{50, 40, 120, 100};

class ScrollAreaPixelTest : public Testing::RenderedWidgetTest {
protected:
    ScrollAreaNode& declareArea(const std::function<void()>& content, float rounding = 0.0f, float gap = 0.0f) {
        ScrollAreaNode& area = context.acquire<ScrollAreaNode>("area");
        ScrollAreaNode::Builder(&context, area)
            .position(kArea.x, kArea.y)
            .size(kArea.width, kArea.height)
            .rounding(rounding)
            .gap(gap)
            .build();
        UIContext::LayoutState* layout = context.beginScrollContent(area, area.scroll);
        content();
        context.endScrollContent(layout);
        return area;
    }

    template <class Panel = PanelNode>
    Panel& panel(const std::string& id, float height, const Color& color) {
        Panel& node = context.acquire<Panel>(id);
        PanelBuilderBase<Panel>(&context, node).size(110, height).background(color).build();
        return node;
    }

    // One composition pass with `declare`, then a drawn frame.
    void frame(const std::function<void()>& declare) {
        context.begin("page");
        declare();
        context.end();
        context.update();
        context.render();
    }

    Color background() const { return CurrentTheme->background; }
    bool near(int x, int y, const Color& color) { return Testing::ColorNear(ReadPixel(x, y), color, Testing::kChannelStep); }

    UIContext context;
};

TEST_F(ScrollAreaPixelTest, ContentIsClippedAtTheViewportEdgesCachedOrDrawnDirectly) {
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached surface" : "drawn directly");
        frame([&] {
            declareArea([&] {
                if (cached) {
                    panel("tall", 300, kRed);
                } else {
                    panel<DirectPanel>("tall_direct", 300, kRed);
                }
            });
        });
        EXPECT_TRUE(near(100, 42, kRed)) << "top row of the viewport";
        EXPECT_TRUE(near(100, 138, kRed)) << "bottom row of the viewport";
        EXPECT_TRUE(near(100, 141, background())) << "below the viewport the panel goes on, unseen";
        EXPECT_TRUE(near(100, 38, background())) << "above";
        EXPECT_TRUE(near(45, 90, background())) << "left of the area";
        EXPECT_TRUE(near(164, 120, background())) << "beside the content, in the scrollbar's track";
    }
}

TEST_F(ScrollAreaPixelTest, RoundedViewportCutsTheContentsCorners) {
    frame([&] { declareArea([&] { panel("tall", 300, kRed); }, 30.0f); });
    EXPECT_TRUE(near(52, 42, background())) << "top-left corner, outside the rounding";
    EXPECT_TRUE(near(52, 138, background())) << "bottom-left corner";
    EXPECT_TRUE(near(100, 42, kRed)) << "top edge between the corners";
    EXPECT_TRUE(near(52, 90, kRed)) << "left edge between the corners";
    EXPECT_TRUE(near(62, 52, kRed)) << "inside the corner's arc";
}

TEST_F(ScrollAreaPixelTest, OffsetMovesTheContentUpByItsAmount) {
    // Green 50 px, then blue: the boundary is at 90 - offset.
    for (const float offset : {0.0f, 30.0f, 45.0f}) {
        SCOPED_TRACE(offset);
        frame([&] {
            ScrollAreaNode& area = declareArea([&] {
                panel("green", 50, kGreen);
                panel("blue", 50, kBlue);
                panel("red", 200, kRed);
            });
            area.scroll.offset = area.scroll.target = {0.0f, offset};
        });
        // The offset set after the declaration shows from the next layout on.
        frame([&] {
            declareArea([&] {
                panel("green", 50, kGreen);
                panel("blue", 50, kBlue);
                panel("red", 200, kRed);
            });
        });
        const int boundary = static_cast<int>(90 - offset);
        EXPECT_TRUE(near(100, boundary - 2, kGreen));
        EXPECT_TRUE(near(100, boundary + 1, kBlue));
        EXPECT_TRUE(near(100, boundary + 48, kBlue));
        // Red starts 50 further down, seen only inside the viewport (y < 140).
        EXPECT_TRUE(near(100, boundary + 51, boundary + 51 < 140 ? kRed : background()));
    }
}

TEST_F(ScrollAreaPixelTest, ARowAreaScrollsSideways) {
    const auto declare = [&] {
        ScrollAreaNode& area = context.acquire<ScrollAreaNode>("row_area");
        ScrollAreaNode::Builder(&context, area)
            .position(kArea.x, kArea.y)
            .size(kArea.width, kArea.height)
            .direction(FlexDirection::Row)
            .build();
        UIContext::LayoutState* layout = context.beginScrollContent(area, area.scroll);
        for (const auto& [id, color] : {std::pair{"left", kGreen}, {"middle", kBlue}, {"right", kRed}}) {
            PanelNode& node = context.acquire<PanelNode>(id);
            PanelBuilder(&context, node).size(80, 80).background(color).build();
        }
        context.endScrollContent(layout);
        return &area;
    };
    ScrollAreaNode* area = nullptr;
    frame([&] { area = declare(); });
    EXPECT_FLOAT_EQ(area->scroll.contentWidth, 240.0f);
    EXPECT_FLOAT_EQ(area->scroll.viewport.height, kArea.height - area->scroll.barThickness) << "the bar is below";
    area->scroll.offset = area->scroll.target = {30.0f, 0.0f};
    frame([&] { area = declare(); });
    // Green ends at 50 + 80 - 30 = 100, blue at 180; the viewport ends at 170.
    EXPECT_TRUE(near(98, 60, kGreen));
    EXPECT_TRUE(near(102, 60, kBlue));
    EXPECT_TRUE(near(168, 60, kBlue));
    EXPECT_TRUE(near(172, 60, background()));
}

TEST_F(ScrollAreaPixelTest, NodesScrolledOutOfViewCannotBeHit) {
    PanelNode* first = nullptr;
    frame([&] {
        ScrollAreaNode& area = declareArea([&] {
            first = &panel("first", 60, kGreen);
            panel("rest", 300, kRed);
        });
        area.scroll.offset = area.scroll.target = {0.0f, 40.0f};
    });
    frame([&] {
        declareArea([&] {
            first = &panel("first", 60, kGreen);
            panel("rest", 300, kRed);
        });
    });
    // "first" spans y 0..60: only 40..60 shows.
    EXPECT_FALSE(PrimitiveContains(first->primitive, 100, 20)) << "inside its frame but above the viewport";
    EXPECT_TRUE(PrimitiveContains(first->primitive, 100, 50));
    EXPECT_FALSE(PrimitiveContains(first->primitive, 165, 50)) << "right of it";
}

TEST_F(ScrollAreaPixelTest, AHiddenAreaHidesItsContent) {
    PanelNode* content = nullptr;
    frame([&] {
        ScrollAreaNode& area = context.acquire<ScrollAreaNode>("hidden");
        ScrollAreaNode::Builder(&context, area).position(kArea.x, kArea.y).size(kArea.width, kArea.height).visible(false).build();
        UIContext::LayoutState* layout = context.beginScrollContent(area, area.scroll);
        content = &panel("inside_hidden", 50, kRed);
        context.endScrollContent(layout);
    });
    EXPECT_TRUE(near(100, 60, background()));
    EXPECT_FALSE(PrimitiveContains(content->primitive, 100, 60));
}

TEST_F(ScrollAreaPixelTest, VisibleRangeDeclaresOnlyTheRowsInViewAndKeepsTheListsLength) {
    // Rows 20 long with a gap of 5: row i starts at 25 i.
    struct Case {
        float offset;
        int first, last;
    };
    for (const Case c : {Case{0, 0, 4}, Case{1000, 40, 44}, Case{1010, 40, 45}, Case{249895, 9995, 10000}}) {
        SCOPED_TRACE(c.offset);
        int first = -1, last = -1;
        const auto declare = [&] {
            return &declareArea(
                [&] {
                    ASSERT_TRUE(context.visibleRange(20, 10000, first, last));
                    for (int i = first; i < last; ++i) panel("row" + std::to_string(i), 20, kGreen);
                },
                0.0f, 5.0f);
        };
        ScrollAreaNode* area = nullptr;
        frame([&] { area = declare(); });
        area->scroll.offset = area->scroll.target = {0.0f, c.offset};
        frame([&] { area = declare(); });
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
        EXPECT_FLOAT_EQ(area->scroll.contentHeight, 10000 * 25 - 5);
        // The first declared row is where the whole list would put it.
        const UINode* row = context.findNode("page.row" + std::to_string(first));
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(row->primitive.y, kArea.y + 25.0f * static_cast<float>(first) - c.offset);
    }
    int first = 0, last = 0;
    EXPECT_FALSE(context.visibleRange(20, 10, first, last)) << "outside scroll content";
}

TEST_F(ScrollAreaPixelTest, WheelGlidesToItsTargetWithoutOvershootAndStopsAtTheEnd) {
    ScrollAreaNode* area = nullptr;
    const auto declare = [&] { area = &declareArea([&] { panel("tall", 150, kRed); }); };  // 50 past the viewport
    frame(declare);
    Testing::PointerAt(100, 90);
    State.scrollDeltaY = -3.0f;  // three notches down, 180 px: clamped to the 50 there are
    float previous = 0.0f;
    for (int i = 0; i < 120; ++i) {
        context.begin("page");
        declare();
        context.end();
        context.update();
        if (context.consumeRecomposeRequest()) {
            context.begin("page");
            declare();
            context.end();
        }
        const float offset = area->scroll.offset.y;
        EXPECT_GE(offset, previous) << "frame " << i;
        EXPECT_LE(offset, 50.0f) << "frame " << i;
        previous = offset;
        Testing::PointerAt(100, 90);
    }
    EXPECT_FLOAT_EQ(area->scroll.target.y, 50.0f);
    EXPECT_FLOAT_EQ(area->scroll.offset.y, 50.0f);
    EXPECT_FALSE(area->wantsContinuousUpdate());
}

// A frame that repaints only a damaged region clips scroll content to the
// viewport inside that region: a content panel that changed repaints only
// where it shows, an unchanged one touching the damage does not spill out of
// it (a stray block in its place survives), and the result is the picture a
// whole frame gives. With square and rounded viewports.
TEST_F(ScrollAreaPixelTest, DamagedRegionFramesClipTheContentAsWholeFramesDo) {
    const auto paintStray = [](int x, int y) {  // 6 x 6 magenta straight into the window, y down
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, kHeight - y - 6, 6, 6);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };
    const Color kMagenta{1, 0, 1, 1};
    for (const float rounding : {0.0f, 24.0f}) {
        SCOPED_TRACE(rounding);
        const auto declare = [&](const Color& tallColor) {
            frame([&] {
                declareArea([&] {
                    panel("top", 60, kGreen);
                    panel("tall", 300, tallColor);
                }, rounding);
            });
        };
        declare(kRed);
        // Still: every node's surface painted at its size, whatever earlier
        // tests left under the same ids (a resized node is drawn live, and a
        // live edge differs from a supersampled one by a few levels).
        Renderer::InvalidateAll();
        declare(kRed);
        paintStray(300, 200);  // outside every node: a partial frame leaves it
        paintStray(100, 60);   // on "top", inside the viewport, outside the damage
        declare(kBlue);
        EXPECT_TRUE(near(300, 200, kMagenta)) << "the frame repainted only the damage";
        EXPECT_TRUE(near(100, 60, kMagenta)) << "the unchanged panel stayed inside the damage";
        EXPECT_TRUE(near(100, 120, kBlue)) << "the changed panel shows in the viewport";
        EXPECT_TRUE(near(100, 150, background())) << "and nowhere below it";
        EXPECT_TRUE(near(51, 139, rounding > 0.0f ? background() : kBlue)) << "bottom-left corner";
        const std::vector<Color> partial = ReadRegion(0, 0, kWidth, kHeight);

        Renderer::InvalidateAll();
        declare(kBlue);
        const std::vector<Color> whole = ReadRegion(0, 0, kWidth, kHeight);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool stray = (x >= 300 && x < 306 && y >= 200 && y < 206) || (x >= 100 && x < 106 && y >= 60 && y < 66);
                const std::size_t i = static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x;  // rows bottom-up
                differing += !stray && !Testing::ColorNear(partial[i], whole[i], Testing::kChannelStep);
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// The declared properties reach the scroll state at build, clamped; the
// offset is the node's own state: declared, it replaces where the view is
// heading (and counts as reported), undeclared, it stays, while the layout
// values go back to their defaults.
TEST(ScrollAreaDeclarations, ReachTheScrollStateClampedAndTheOffsetSurvivesBuilds) {
    UIContext context;
    ScrollAreaNode* area = nullptr;
    const auto pass = [&](const std::function<void(ScrollAreaNode::Builder&)>& declare) {
        context.begin("page");
        area = &context.acquire<ScrollAreaNode>("area");
        ScrollAreaNode::Builder builder(&context, *area);
        declare(builder);
        builder.build();
        context.end();
    };
    pass([](ScrollAreaNode::Builder& b) {
        b.direction(FlexDirection::Row).gap(-3.0f).padding(Insets{1, -2, 3, 4}).offset(ScrollPoint{-5, 40});
    });
    const ScrollState& scroll = area->scroll;
    EXPECT_EQ(scroll.direction, FlexDirection::Row);
    EXPECT_EQ(scroll.gap, 0.0f);
    EXPECT_EQ(scroll.paddingLeft, 1.0f);
    EXPECT_EQ(scroll.paddingTop, 0.0f);
    EXPECT_EQ(scroll.paddingRight, 3.0f);
    EXPECT_EQ(scroll.paddingBottom, 4.0f);
    EXPECT_EQ(scroll.target.x, 0.0f);
    EXPECT_EQ(scroll.target.y, 40.0f);
    EXPECT_EQ(area->reportedTarget.y, 40.0f) << "a declared offset is not reported back";

    pass([](ScrollAreaNode::Builder& b) { b.gap(6.0f); });
    EXPECT_EQ(&area->scroll, &scroll) << "the same node";
    EXPECT_EQ(scroll.direction, FlexDirection::Column);
    EXPECT_EQ(scroll.gap, 6.0f);
    EXPECT_EQ(scroll.paddingLeft, 0.0f);
    EXPECT_EQ(scroll.paddingBottom, 0.0f);
    EXPECT_EQ(scroll.target.y, 40.0f) << "undeclared, the offset is the node's own";
    EXPECT_FALSE(area->offset.set);
}


// ---- ids re-declared with another type around a scroll area ----

// The replaced node is destroyed when the pass ends; nothing the context
// keeps for update() (scroll records, content lists, orders) may still refer
// to it. The first pass declares an area with a focused input; the second
// re-declares ids as the case says; then a frame with a wheel turn over the
// area and a typed key runs (a use after free under AddressSanitizer when a
// list kept the replaced node).
class ScrollAreaRedeclarationTest : public Testing::RenderedWidgetTest {
public:  // the table's cases declare through these
    ScrollAreaNode& area(const std::string& id, const std::function<void()>& content) {
        ScrollAreaNode& node = context->acquire<ScrollAreaNode>(id);
        ScrollAreaNode::Builder(&*context, node).position(kArea.x, kArea.y).size(kArea.width, kArea.height).build();
        UIContext::LayoutState* layout = context->beginScrollContent(node, node.scroll);
        content();
        context->endScrollContent(layout);
        return node;
    }
    template <class Panel = PanelNode>
    void panel(const std::string& id, float height = 60.0f) {
        Panel& node = context->acquire<Panel>(id);
        PanelBuilderBase<Panel>(&*context, node).size(110, height).background(kGreen).build();
    }
    InputBoxNode& input(const std::string& id) {
        InputBoxNode& box = context->acquire<InputBoxNode>(id);
        InputBoxNode::Builder(&*context, box).size(110, 30).build();
        return box;
    }
    void usualPass() {
        area("area", [&] {
            panel("top");
            input("inp").focused = true;
            panel("tall", 300);
        });
    }
    void pass(const std::function<void()>& declare) {
        context->begin("page");
        declare();
        context->end();
    }

    std::optional<UIContext> context;
};

TEST_F(ScrollAreaRedeclarationTest, NoListKeepsAReplacedNodeAndTheNextFrameRuns) {
    struct Case {
        const char* name;
        std::function<void(ScrollAreaRedeclarationTest&)> declare;
    };
    const Case cases[] = {
        {"the content declares the area's own id",
         [](ScrollAreaRedeclarationTest& t) {
             t.area("area", [&] {
                 t.input("inp");
                 t.panel<DirectPanel>("area");
             });
         }},
        {"the area's id again after the area",
         [](ScrollAreaRedeclarationTest& t) {
             t.usualPass();
             t.panel("area");
         }},
        {"an input of the content declared again after the area",
         [](ScrollAreaRedeclarationTest& t) {
             t.usualPass();
             t.panel("inp");
         }},
        {"a node before the area declared again inside its content",
         [](ScrollAreaRedeclarationTest& t) {
             t.panel("before");
             t.area("area", [&] {
                 t.panel<DirectPanel>("before");
                 t.input("inp");
             });
         }},
        {"an inner area replaced inside the outer one's content",
         [](ScrollAreaRedeclarationTest& t) {
             t.area("area", [&] {
                 t.area("inner", [&] { t.input("inp"); });
                 t.panel("inner");
             });
         }},
        {"the area declared as a panel in the next pass",
         [](ScrollAreaRedeclarationTest& t) { t.panel("area"); }},
        {"the input declared as a panel in the next pass, the area not at all",
         [](ScrollAreaRedeclarationTest& t) { t.panel("inp"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.emplace();
        pass([&] { usualPass(); });
        Testing::PointerAt(100, 90);
        context->update();  // the area is under the pointer now
        context->render();
        pass([&] { c.declare(*this); });
        EXPECT_TRUE(context->holdsOnlyLiveNodes());
        Testing::PointerAt(100, 90);
        State.scrollDeltaY = -1.0f;
        State.textInput = "k";
        context->update();
        context->render();
        EXPECT_TRUE(context->holdsOnlyLiveNodes());
        // The next pass declares the usual page again, and the area scrolls.
        pass([&] { usualPass(); });
        Testing::PointerAt(100, 90);
        State.scrollDeltaY = -1.0f;
        context->update();
        const auto* shown = dynamic_cast<const ScrollAreaNode*>(context->findNode("page.area"));
        ASSERT_NE(shown, nullptr);
        EXPECT_GT(shown->scroll.target.y, 0.0f);
        context.reset();
        SetUp();  // a fresh frame state for the next case
    }
}

}  // namespace
}  // namespace KAVRYN
