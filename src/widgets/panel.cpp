#include "widgets/panel.h"

#include <algorithm>

#include "renderer/renderer.h"

namespace KAVRYN {

PanelNode::PanelNode(std::string id) : UINode(std::move(id)) {}

// The border is drawn inside the frame, so the base bounds cover it.
RectFrame PanelNode::paintBounds() const { return UINode::paintBounds(); }

void PanelNode::resetDefaults() {
    primitive = UIPrimitive{};
    primitive.background = CurrentTheme->surface;
    ResetProperties<PanelProperties>(*this);
}

// With a border, the outer rectangle is the border and the fill, gradient,
// shadow and blur belong to the inset rectangle. A border too thick for the
// panel is not drawn at all.
void PanelNode::draw() {
    if (primitive.blur > 0.0f) Renderer::CaptureBackdrop();
    const RectFrame f = PrimitiveFrame(primitive);
    RectStyle style = MakeStyle(primitive);
    const float w = primitive.borderWidth;
    const Color border = ApplyOpacity(primitive.borderColor, primitive.opacity);
    if (w > 0.0f && border.a > 0.0f && f.width > 2 * w && f.height > 2 * w) {
        RectStyle outer;
        outer.color = border;
        outer.rounding = style.rounding;
        outer.transform = style.transform;
        Renderer::DrawRect(f.x, f.y, f.width, f.height, outer);
        style.rounding = std::max(style.rounding - w, 0.0f);
        Renderer::DrawRect(f.x + w, f.y + w, f.width - 2 * w, f.height - 2 * w, style);
        return;
    }
    Renderer::DrawRect(f.x, f.y, f.width, f.height, style);
}

}  // namespace KAVRYN
