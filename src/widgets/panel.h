// PanelNode: a rounded rectangle drawn from its primitive alone (fill or
// gradient, border, shadow, backdrop blur, transform). It takes no input.
#pragma once

#include <string>

#include "widgets/node.h"

namespace KAVRYN {

class PanelNode : public UINode {
public:
    static constexpr const char* TypeName = "PanelNode";

    explicit PanelNode(std::string id);

    RectFrame paintBounds() const override;
    bool wantsContinuousUpdate() const override { return false; }
    const char* typeName() const override { return TypeName; }
    void update() override {}
    void draw() override;
    void resetDefaults() override;
};

// A panel declares nothing beyond the common properties; the builder is a
// template so that other panel-like nodes can reuse it.
template <class Node>
class PanelBuilderBase : public NodeBuilderBase<Node, PanelBuilderBase<Node>> {
public:
    using Base = NodeBuilderBase<Node, PanelBuilderBase<Node>>;
    using Base::Base;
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
