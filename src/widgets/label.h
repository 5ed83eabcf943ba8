// LabelNode: a single run of text. Without an explicit colour it follows the
// current palette's text colour, read at draw time.
#pragma once

#include <string>

#include "widgets/node.h"

namespace KAVRYN {

class LabelNode : public UINode {
public:
    static constexpr const char* TypeName = "LabelNode";

    class Builder : public NodeBuilderBase<LabelNode, Builder> {
    public:
        using NodeBuilderBase::NodeBuilderBase;
        Builder& text(std::string value);
        Builder& fontSize(float value);
        Builder& color(const Color& value);
    };

    explicit LabelNode(std::string id);

    RectFrame paintBounds() const override;
    // The measured text box: x and y are its offset from the label's position
    // (the baseline start), so layouts align the glyphs, not the baseline.
    RectFrame layoutBounds() const override;
    bool usesCachedSurface() const override { return true; }
    const char* typeName() const override { return TypeName; }
    void update() override {}
    void draw() override;
    void resetDefaults() override;

    // The colour the text is drawn in, before opacity.
    Color textColor() const { return followThemeColor ? CurrentTheme->text : color; }

    std::string text;
    float fontSize = 24.0f;
    Color color;
    bool followThemeColor = true;
};

}  // namespace KAVRYN
