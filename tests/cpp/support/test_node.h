// Minimal widgets for exercising the UI context without the real widget set.
//
// TestNode counts its update(), draw() and resetDefaults() calls and lets a
// test choose the answers of its virtual operations. Everything in `config`
// survives resetDefaults(), like a real widget's internal state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "context/node.h"
#include "context/ui_context.h"

namespace KAVRYN::Testing {

// Ids of nodes in the order their update() / draw() ran, when a test asks.
inline std::vector<std::string>* UpdateTrace = nullptr;
inline std::vector<std::string>* DrawTrace = nullptr;

template <const char* const& Name>
class CountingNode : public UINode {
public:
    static constexpr const char* TypeName = Name;

    struct Config {
        float defaultWidth = 0.0f;  // size given by resetDefaults(), as a widget's default
        float defaultHeight = 0.0f;
        bool continuous = false;
        bool cached = true;
        bool blocksInput = false;
        bool requestRecomposeOnUpdate = false;
        bool markDirtyOnUpdate = false;
        bool focusable = false;
        int ownedKey = -1;  // the key it uses itself while focused
        std::optional<RectFrame> paintBoundsOverride;
        Point2 layoutBoxOffset;  // offset of the visible box, as a label's text box
    };

    class Builder : public NodeBuilderBase<CountingNode, Builder> {
    public:
        using NodeBuilderBase<CountingNode, Builder>::NodeBuilderBase;

        // Widget-specific properties: stored and folded into the signature.
        Builder& text(const std::string& value) {
            this->node_->text = value;
            this->node_->feedSignature("text", value);
            return *this;
        }
        Builder& value(float number) {
            this->node_->value = number;
            this->node_->feedSignature("value", number);
            return *this;
        }
        // Primitive fields no common setter reaches.
        Builder& primitiveSize(float width, float height) {
            this->node_->primitive.width = width;
            this->node_->primitive.height = height;
            return *this;
        }
        Builder& minSize(float width, float height) {
            this->node_->primitive.minWidth = width;
            this->node_->primitive.minHeight = height;
            return *this;
        }
        Builder& maxSize(float width, float height) {
            this->node_->primitive.maxWidth = width;
            this->node_->primitive.maxHeight = height;
            return *this;
        }
    };

    explicit CountingNode(std::string fullId) : UINode(std::move(fullId)) {}

    RectFrame paintBounds() const override {
        return config.paintBoundsOverride ? *config.paintBoundsOverride : UINode::paintBounds();
    }
    RectFrame layoutBounds() const override {
        return {config.layoutBoxOffset.x, config.layoutBoxOffset.y, primitive.width, primitive.height};
    }
    bool wantsContinuousUpdate() const override { return config.continuous; }
    bool usesCachedSurface() const override { return config.cached; }
    bool blocksUnderlyingInput() const override { return config.blocksInput; }
    bool focusable() const override { return config.focusable; }
    bool ownsKey(int key, unsigned) const override { return key == config.ownedKey; }
    const char* typeName() const override { return TypeName; }

    void update() override {
        ++updates;
        if (UpdateTrace) UpdateTrace->push_back(id);
        if (config.requestRecomposeOnUpdate) recomposeRequested = true;
        if (config.markDirtyOnUpdate) markDirty();
    }
    void draw() override {
        ++draws;
        if (DrawTrace) DrawTrace->push_back(id);
    }
    void resetDefaults() override {
        ++resets;
        primitive = UIPrimitive{};
        primitive.width = config.defaultWidth;
        primitive.height = config.defaultHeight;
        text.clear();
        value = 0.0f;
    }

    Config config;
    int updates = 0;
    int draws = 0;
    int resets = 0;
    std::string text;
    float value = 0.0f;
};

inline constexpr const char* TestNodeName = "TestNode";
inline constexpr const char* OtherTestNodeName = "OtherTestNode";

using TestNode = CountingNode<TestNodeName>;
using OtherTestNode = CountingNode<OtherTestNodeName>;

// Acquires and starts a declaration, as a widget method of the bindings does.
template <class Node = TestNode>
typename Node::Builder Declare(UIContext& context, const std::string& id) {
    return typename Node::Builder(&context, context.acquire<Node>(id));
}

}  // namespace KAVRYN::Testing
