// LabelNode: a single run of text. Without an explicit colour it follows the
// current palette's text colour, read at draw time. With click handlers it
// takes the pointer and the keyboard focus over its frame.
#pragma once

#include <string>

#include "widgets/click_behavior.h"
#include "widgets/node.h"
#include "widgets/properties.h"

namespace KAVRYN {

// LabelNode's own properties: (member, Python keyword, type, default).
#define KAVRYN_LABEL_PROPERTIES(P) \
    P(text, "text", std::string, ) \
    P(fontSize, "font_size", float, 24.0f) \
    P(color, "color", ColorOverride, ) \
    KAVRYN_CLICK_PROPERTIES(P)
KAVRYN_DECLARE_PROPERTIES(LabelProperties, KAVRYN_LABEL_PROPERTIES);

class LabelNode : public UINode, public LabelProperties {
public:
    static constexpr const char* TypeName = "LabelNode";

    class Builder : public NodeBuilderBase<LabelNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        KAVRYN_PROPERTY_SETTERS(KAVRYN_LABEL_PROPERTIES)
    };

    explicit LabelNode(std::string id);

    RectFrame paintBounds() const override;
    // The measured text box: x and y are its offset from the label's position
    // (the baseline start), so layouts align the glyphs, not the baseline.
    RectFrame layoutBounds() const override;
    bool usesCachedSurface() const override { return true; }
    const char* typeName() const override { return TypeName; }
    void update() override { UpdateClickHandlers(*this, click, *this); }
    void draw() override;
    void resetDefaults() override;
    bool takesPointer() const override { return HasClickHandlers(*this); }
    // The laid-out box where a layout gave it a size, else the text's box.
    RectFrame hitFrame() const override;
    bool focusable() const override { return static_cast<bool>(onClick); }

    // The colour the text is drawn in, before opacity.
    Color textColor() const { return color.valueOr(CurrentTheme->text); }

    ClickState click;
};

}  // namespace KAVRYN
