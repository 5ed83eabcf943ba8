// PanelNode: a rounded rectangle drawn from its primitive alone (fill or
// gradient, border, shadow, backdrop blur, transform). It takes the pointer
// and the keyboard focus only when it has click handlers.
#pragma once

#include <string>

#include "context/node.h"
#include "widgets/click_behavior.h"
#include "widgets/properties.h"

namespace KAVRYN {

// PanelNode's own properties: its click handlers.
#define KAVRYN_PANEL_PROPERTIES(P) KAVRYN_CLICK_PROPERTIES(P)
KAVRYN_DECLARE_PROPERTIES(PanelProperties, KAVRYN_PANEL_PROPERTIES);

class PanelNode : public UINode, public PanelProperties {
public:
    static constexpr const char* TypeName = "PanelNode";

    explicit PanelNode(std::string id);

    RectFrame paintBounds() const override;
    bool wantsContinuousUpdate() const override { return false; }
    const char* typeName() const override { return TypeName; }
    void update() override { UpdateClickHandlers(*this, click, *this); }
    void draw() override;
    void resetDefaults() override;
    bool takesPointer() const override { return HasClickHandlers(*this); }
    bool focusable() const override { return static_cast<bool>(onClick); }

    ClickState click;
};

// The panel's builder is a template so that other panel-like nodes can reuse it.
template <class Node>
class PanelBuilderBase : public NodeBuilderBase<Node, PanelBuilderBase<Node>> {
public:
    using Base = NodeBuilderBase<Node, PanelBuilderBase<Node>>;
    using Base::Base;
    KAVRYN_PROPERTY_SETTERS(KAVRYN_PANEL_PROPERTIES)
};

using PanelBuilder = PanelBuilderBase<PanelNode>;

// The builder of a node type: its own, or the shared one for panels.
template <class Node>
struct BuilderOf {
    using Type = typename Node::Builder;
};
template <>
struct BuilderOf<PanelNode> {
    using Type = PanelBuilder;
};

}  // namespace KAVRYN
