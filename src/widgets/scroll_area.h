// ScrollAreaNode: a panel whose content (declared separately, see
// UIContext::beginScrollContent) may be larger than it. The content is
// clipped to the panel and moved by the scroll offset; the wheel, the
// scrollbar, its keys while it has the focus, and the keyboard focus inside
// (a focused node, or the caret of a focused input, kept in view) move it, gliding by the approach rule and never past either end.
//
// The offset is the node's own state and survives builds; a declared offset
// replaces where it is heading (with `animate` off the view jumps there in
// the same frame and onScroll reports it), and onScroll reports every change
// made by the user as the offset the view is heading to.
#pragma once

#include <functional>
#include <string>

#include "context/scroll_state.h"
#include "widgets/panel.h"
#include "widgets/properties.h"

namespace KAVRYN {

// ScrollAreaNode's own properties: (member, Python keyword, type, default).
// Gap and padding are clamped to >= 0 and the offset to >= 0 when built.
#define KAVRYN_SCROLL_AREA_PROPERTIES(P)                            \
    P(direction, "direction", FlexDirection, FlexDirection::Column) \
    P(offset, "offset", PointOverride, )                            \
    P(animate, "animate", bool, true)                               \
    P(gap, "gap", float, 0.0f)                                      \
    P(padding, "padding", Insets, )                                 \
    P(onScroll, "on_scroll", std::function<void(double, double)>, )
KAVRYN_DECLARE_PROPERTIES(ScrollAreaProperties, KAVRYN_SCROLL_AREA_PROPERTIES);

class ScrollAreaNode : public PanelNode, public ScrollAreaProperties {
public:
    static constexpr const char* TypeName = "ScrollAreaNode";

    // Content moved per wheel notch, logical pixels.
    static constexpr float kWheelStep = 60.0f;
    // Time constant of the glide towards the target, seconds.
    static constexpr float kGlideSeconds = 0.08f;
    static constexpr float kMinThumbLength = 24.0f;

    class Builder : public NodeBuilderBase<ScrollAreaNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_SCROLL_AREA_PROPERTIES)

        // Hands the declared layout values to the scroll state, then ends the declaration.
        void build() {
            node_->adoptDeclared();
            NodeBuilderBase::build();
        }
    };

    explicit ScrollAreaNode(std::string id);

    const char* typeName() const override { return TypeName; }
    // True while the thumb is dragged or the offset is still gliding; a
    // glide ends exactly on its target.
    bool wantsContinuousUpdate() const override;
    // While the content moves the thumb changes every frame: painting the
    // whole area into its (supersampled) surface each time would cost more
    // than drawing it live, so it is cached only at rest.
    bool usesCachedSurface() const override { return !wantsContinuousUpdate(); }
    void update() override;
    void draw() override;
    void resetDefaults() override;
    // It takes the pointer (the wheel, the scrollbar) whatever its handlers,
    // and the focus for its keys (arrows, Page Up/Down, Home, End).
    bool takesPointer() const override { return true; }
    bool focusable() const override { return true; }

    // The scrollbar's track and thumb, empty when the content fits.
    RectFrame trackRect() const;
    RectFrame thumbRect() const;

    ScrollState scroll;
    ScrollPoint reportedTarget;  // the target onScroll last reported or the build declared
    bool draggingThumb = false;
    float thumbGrab = 0.0f;  // where along the thumb it was grabbed
    const UINode* revealedFocus = nullptr;  // the focused node inside when last kept in view

private:
    void adoptDeclared();
    float thumbTravel() const;
    void applyWheel();
    void applyKeys();
    void handleScrollbar();
    void revealFocusedCaret();
    void glide();
};

}  // namespace KAVRYN
