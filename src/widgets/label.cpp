#include "widgets/label.h"

#include <algorithm>

#include "renderer/renderer.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {

LabelNode::LabelNode(std::string id) : UINode(std::move(id)) {}

void LabelNode::resetDefaults() {
    primitive = UIPrimitive{};
    ResetProperties<LabelProperties>(*this);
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

RectFrame LabelNode::hitFrame() const {
    const RectFrame position = PrimitiveFrame(primitive);
    const RectFrame text = layoutBounds();
    return {position.x + text.x, position.y + text.y, primitive.width > 0.0f ? primitive.width : text.width,
            primitive.height > 0.0f ? primitive.height : text.height};
}

void LabelNode::draw() {
    if (text.empty()) return;
    const RectFrame position = PrimitiveFrame(primitive);
    Renderer::DrawTextStr(text, position.x + primitive.translateX, position.y + primitive.translateY,
                          ApplyOpacity(textColor(), primitive.opacity), FontScale(fontSize), primitive.rotation, 0.0f,
                          0.0f, false);
}

}  // namespace KAVRYN
