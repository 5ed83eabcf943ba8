// SwitchNode: a pill-shaped on/off toggle with a sliding knob and an optional
// caption to its right. Only the track takes presses, not the caption.
#pragma once

#include <functional>
#include <string>

#include "widgets/node.h"

namespace KAVRYN {

class SwitchNode : public UINode {
public:
    static constexpr const char* TypeName = "SwitchNode";

    class Builder : public NodeBuilderBase<SwitchNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        Builder& checked(bool value);
        Builder& label(std::string value);
        Builder& fontSize(float value);
        Builder& onChange(std::function<void(bool)> callback);
    };

    explicit SwitchNode(std::string id);

    RectFrame paintBounds() const override;
    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;

    bool checked = false;
    std::string label;
    float fontSize = 18.0f;
    std::function<void(bool)> onChange;
    float toggleProgress = 0.0f;
    float hoverProgress = 0.0f;

private:
    RectFrame trackRect(const RectFrame& frame) const;
};

}  // namespace KAVRYN
