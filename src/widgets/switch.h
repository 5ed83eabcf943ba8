// SwitchNode: a pill-shaped on/off toggle with a sliding knob and an optional
// caption to its right. Only the track takes presses, not the caption.
#pragma once

#include <functional>
#include <string>

#include "context/node.h"
#include "widgets/click_behavior.h"
#include "widgets/properties.h"

namespace KAVRYN {

// SwitchNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_SWITCH_PROPERTIES(P) \
    P(checked, "checked", bool, false) \
    P(label, "label", std::string, ) \
    P(fontSize, "font_size", float, 18.0f) \
    P(onChange, "on_change", std::function<void(bool)>, )
KAVRYN_DECLARE_PROPERTIES(SwitchProperties, KAVRYN_SWITCH_PROPERTIES);

class SwitchNode : public UINode, public SwitchProperties {
public:
    static constexpr const char* TypeName = "SwitchNode";

    class Builder : public NodeBuilderBase<SwitchNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_SWITCH_PROPERTIES)
    };

    explicit SwitchNode(std::string id);

    RectFrame paintBounds() const override;
    bool wantsContinuousUpdate() const override;
    const char* typeName() const override { return TypeName; }
    void update() override;
    void draw() override;
    void resetDefaults() override;
    bool focusable() const override { return true; }

    float toggleProgress = 0.0f;
    float hoverProgress = 0.0f;
    ClickState click;

private:
    RectFrame trackRect(const RectFrame& frame) const;
};

}  // namespace KAVRYN
