#include "widgets/label.h"

#include <algorithm>

#include "renderer/renderer.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {

LabelNode::LabelNode(std::string id) : UINode(std::move(id)), color(CurrentTheme->text) {}

LabelNode::Builder& LabelNode::Builder::text(std::string value) {
    node_->feedSignature("text", value);
    node_->text = std::move(value);
    return *this;
}

LabelNode::Builder& LabelNode::Builder::fontSize(float value) {
    node_->fontSize = value;
    node_->feedSignature("fontSize", value);
    return *this;
}

LabelNode::Builder& LabelNode::Builder::color(const Color& value) {
    node_->color = value;
    node_->followThemeColor = false;
    node_->feedSignature("color", value);
    return *this;
}

void LabelNode::resetDefaults() {
    primitive = UIPrimitive{};
    text.clear();
    fontSize = 24.0f;
    color = CurrentTheme->text;
    followThemeColor = true;
}

// An empty label still takes a line's height in a layout.
RectFrame LabelNode::layoutBounds() const {
    RectFrame bounds = Renderer::MeasureTextBounds(text, FontScale(fontSize));
    if (bounds.width <= 0.0f && bounds.height <= 0.0f) {
        bounds.width = 1.0f;
        bounds.height = std::max(1.0f, 0.8f * fontSize);
    }
    return bounds;
}

// Scale and rotation are not included.
RectFrame LabelNode::paintBounds() const {
    const RectFrame position = PrimitiveFrame(primitive);
    const RectFrame text = layoutBounds();
    return {position.x + primitive.translateX + text.x, position.y + primitive.translateY + text.y, text.width,
            text.height};
}

void LabelNode::draw() {
    if (text.empty()) return;
    const RectFrame position = PrimitiveFrame(primitive);
    Renderer::DrawTextStr(text, position.x + primitive.translateX, position.y + primitive.translateY,
                          ApplyOpacity(textColor(), primitive.opacity), FontScale(fontSize), primitive.rotation, 0.0f,
                          0.0f, false);
}

}  // namespace KAVRYN
