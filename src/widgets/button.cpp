/*
 * Implements the button node's per-frame step and painting. update runs the shared click logic,
 * eases hoverProgress and pressProgress toward their targets, and calls onClick when a click
 * lands. draw reads those two progresses: PressScale shrinks the box, and the colour blend sets
 * the fill. It then paints through drawBackground and drawContent. The progresses live on the node
 * between frames, and wantsContinuousUpdate keeps frames coming while either of them is still
 * moving.
 */
#include "widgets/button.h"

#include <algorithm>

#include "input/state.h"
#include "renderer/renderer.h"
#include "style/animation.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {
namespace {

// Length of a full hover fade in seconds, turned into a per-frame fraction with the frame's delta
// time.
constexpr float kHoverSeconds = 0.16f;
// Press easing speed: the per-frame fraction is this times deltaTime, about 0.42 at 60 frames per
// second, and it can exceed 1 on a long frame.
constexpr float kPressRate = 25.0f;
// Corner radius used when the primitive declares a rounding of zero or less.
constexpr float kDefaultRounding = 6.0f;
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};

// The fill is blended twice: first from base toward hovered by hover, then from that result toward
// pressed by press, so pressing overrides hovering. Primary derives its hover and press shades by
// mixing its primary colour 20 % toward white or toward black. The other styles use the theme's
// surface colours.
Color FillColor(ButtonStyle style, const Theme& theme, float hover, float press) {
    Color base = theme.surface, hovered = theme.surface_hover, pressed = theme.surface_active;
    if (style == ButtonStyle::Primary) {
        base = theme.primary;
        hovered = Lerp(theme.primary, kWhite, 0.2f);
        pressed = Lerp(theme.primary, kBlack, 0.2f);
    }
    // Example: hover 1 and press 0.5 give the colour halfway between the hovered and pressed
    // shades.
    return Lerp(Lerp(base, hovered, hover), pressed, press);
}

}  // namespace

ButtonNode::ButtonNode(std::string id) : UINode(std::move(id)) {}

void ButtonNode::resetDefaults() {
    // The primitive is replaced whole before it is sized, so no layout values survive from the
    // previous state; the properties then return to their listed defaults.
    primitive = UIPrimitive{};
    primitive.width = 120.0f;
    primitive.height = 40.0f;
    ResetProperties<ButtonProperties>(*this);
}

// Asks for frames while either progress is still animating, so an easing finishes without further
// input.
bool ButtonNode::wantsContinuousUpdate() const { return IsAnimating(hoverProgress) || IsAnimating(pressProgress); }

// Example: progress 1 gives 1 - 0.035 = 0.965; the 0.9 floor only applies to progress above about
// 2.86.
float ButtonNode::PressScale(float pressProgress) { return std::max(0.9f, 1.0f - 0.035f * pressProgress); }

// Only a press that starts over the button clicks: the click is tied to the
// frame of mousePressed, so dragging onto a held button does nothing.
void ButtonNode::update() {
    // Default options: the press is not consumed, so nodes beneath also see it, and Space or Enter
    // can click.
    const ClickOutcome outcome = UpdateClick(*this, click, ClickOptions{});
    const float hoverFraction = DurationFraction(State.deltaTime, kHoverSeconds);  // Lerp clamps it to 1
    const float pressFraction = kPressRate * State.deltaTime;
    const bool hovered = click.hovered;
    // Each eased value marks the node dirty whenever ApproachValue reports a change, so a repaint
    // follows the animation.
    if (ApproachValue(hoverProgress, hovered ? 1.0f : 0.0f, hoverFraction)) markDirty();
    // The pressed look needs both hover and a held button, so dragging off while holding lets the
    // box spring back even though the click state still counts as held.
    if (ApproachValue(pressProgress, hovered && State.mouseDown ? 1.0f : 0.0f, pressFraction)) markDirty();
    // onClick is optional; an empty function is skipped, and no repaint is requested.
    if (outcome.clicked && onClick) {
        onClick();
        markDirty();
    }
}

void ButtonNode::draw() {
    const RectFrame f = PrimitiveFrame(primitive);
    // The box shrinks about its centre. Example: a 120×40 frame at scale 0.965 is drawn
    // 115.8×38.6, offset by 2.1 and 0.7.
    const float s = PressScale(pressProgress);
    const float width = f.width * s;
    const float height = f.height * s;
    const float x = f.x + (f.width - width) / 2;
    const float y = f.y + (f.height - height) / 2;
    // The radius is scaled with the box so the corners stay in proportion while pressed.
    const float radius = (primitive.rounding > 0.0f ? primitive.rounding : kDefaultRounding) * s;
    drawBackground(x, y, width, height, radius);
    drawContent(x, y, width, height, s);
}

// The primitive's own background only shows in the outline look; the other
// looks take their fill from the palette and keep gradient, shadow and blur.
void ButtonNode::drawBackground(float x, float y, float width, float height, float radius) const {
    const Theme& theme = *CurrentTheme;
    const float o = primitive.opacity;
    RectStyle fill = MakeStyle(primitive);
    if (style != ButtonStyle::Outline) {
        fill.color = ApplyOpacity(FillColor(style, theme, hoverProgress, pressProgress), o);
        fill.rounding = radius;
        Renderer::DrawRect(x, y, width, height, fill);
        return;
    }
    // The outline look paints two rects: a flat ring in the border colour, then the background
    // inset by one pixel on every side, which leaves a one-pixel outline.
    RectStyle ring = fill;
    // A border colour with zero alpha counts as unset and falls back to the theme border.
    ring.color = ApplyOpacity(primitive.borderColor.a > 0.0f ? primitive.borderColor : theme.border, o);
    ring.gradient = RectGradient{};
    ring.rounding = radius;
    Renderer::DrawRect(x, y, width, height, ring);
    fill.color = ApplyOpacity(primitive.background.a > 0.0f ? primitive.background : theme.background, o);
    // The inner radius shrinks by the inset so the ring keeps its thickness at the corners.
    // Clamping at zero means a box under 2 px draws an empty inner rect instead of a negative one.
    fill.rounding = std::max(radius - 1.0f, 0.0f);
    Renderer::DrawRect(x + 1, y + 1, std::max(width - 2, 0.0f), std::max(height - 2, 0.0f), fill);
}

// Caption and icon are never rotated: a rotated button turns only its box.
void ButtonNode::drawContent(float x, float y, float width, float height, float s) const {
    // An explicit textColor wins; otherwise Primary uses white and the other looks use the theme's
    // text colour.
    Color color = textColor.valueOr(style == ButtonStyle::Primary ? kWhite : CurrentTheme->text);
    color = ApplyOpacity(color, primitive.opacity);
    // Multiplying by the press scale makes the caption shrink with the box.
    const float scale = FontScale(fontSize) * s;
    const float baseline = CaptionBaseline(y, height, fontSize * s);
    const TextFont captionFont = MakeTextFont(font, weight);
    const float captionWidth = Renderer::MeasureTextWidth(text, scale, captionFont);
    if (icon.empty()) {
        DrawCaption(text, x + (width - captionWidth) / 2, baseline, color, scale, captionFont);
        return;
    }
    const RectFrame glyph = Renderer::MeasureTextBounds(icon, scale);
    // The gap is half the scaled font size, at least 8 scaled pixels. It is zero without a
    // caption, so a lone icon sits centred.
    const float gap = text.empty() ? 0.0f : std::max(fontSize * s * 0.5f, 8.0f * s);
    // The icon takes a slot at least 0.8 × fontSize wide, or the glyph's own width if that is
    // wider.
    const float slot = std::max(0.8f * fontSize, glyph.width);
    // Slot, gap and caption are centred as one row. Example: width 120, slot 16, gap 10 and
    // caption 50 start the row 22 px in.
    const float start = x + (width - (gap + slot + captionWidth)) / 2;
    // Subtracting the glyph's measured offsets places its visible bounds, not its pen origin,
    // centred within the slot.
    const float iconX = start + (slot - glyph.width) / 2 - glyph.x;
    // Vertically, the icon centres a height of at least 0.8 × the scaled font size inside the box.
    const float iconY = y + (height - std::max(0.8f * fontSize * s, glyph.height)) / 2 - glyph.y;
    DrawCaption(icon, iconX, iconY, color, scale);
    DrawCaption(text, start + slot + gap, baseline, color, scale, captionFont);
}

}  // namespace KAVRYN
