/*
 * Paints and updates the checkbox node. update and wantsContinuousUpdate hand off to the shared
 * toggle helpers, which ease checkProgress and hoverProgress and fire onChange. draw uses those
 * progresses to blend the box colour, and it asks CheckMarkShape for the tick. CheckMarkShape is a
 * static, pure function that returns up to five strokes for a box position, side and progress.
 * draw renders them as quads and round polygon dots.
 */
#include "widgets/checkbox.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "renderer/renderer.h"
#include "style/animation.h"
#include "widgets/toggle.h"
#include "widgets/widget_paint.h"

namespace KAVRYN {
namespace {

// Speed handed to UpdateToggle for the check animation.
constexpr float kCheckRate = 18.0f;
// Each dot is drawn as a 20-sided polygon.
constexpr int kDotVertices = 20;
constexpr float kTwoPi = 6.28318530718f;

// The tick's share of its first leg while it is drawn in.
constexpr float kFirstLeg = 0.42f;

Point2 Add(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }
Point2 Sub(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }
Point2 Mul(Point2 a, float k) { return {a.x * k, a.y * k}; }
Point2 Along(Point2 from, Point2 to, float t) { return Add(from, Mul(Sub(to, from), t)); }

// `from` moved by `distance` toward `toward`: the second leg starts slightly
// inside the first so the corner has no notch.
Point2 MovedToward(Point2 from, Point2 toward, float distance) {
    const Point2 d = Sub(toward, from);
    const float length = std::hypot(d.x, d.y);
    // Coincident points give no direction, so `from` is returned instead of dividing by zero.
    if (length < 1e-6f) return from;
    return Add(from, Mul(d, distance / length));
}

// Reused between draws so that painting a tick allocates nothing.
std::vector<Point2>& Scratch() {
    // One vector serves every draw; Scratch clears it, so each caller must hand its points to the
    // renderer before the next Scratch call.
    static std::vector<Point2> points;
    points.clear();
    return points;
}

// A segment is drawn as a quad: the unit normal, scaled to half the width, offsets both ends each
// way. Example: from (0,0) to (10,0) at width 2 gives corners (0,1), (0,-1), (10,-1), (10,1).
void DrawSegment(Point2 p, Point2 q, float width, const Color& color) {
    const Point2 d = Sub(q, p);
    const float length = std::hypot(d.x, d.y);
    // Near-zero segments are skipped because their normal is undefined; the dots still cover those
    // ends.
    if (length < 0.001f) return;
    const Point2 n{-d.y / length * width / 2, d.x / length * width / 2};
    std::vector<Point2>& points = Scratch();
    points.push_back(Add(p, n));
    points.push_back(Sub(p, n));
    points.push_back(Sub(q, n));
    points.push_back(Add(q, n));
    Renderer::DrawPolygon(points, color, 0.0f, Color{0, 0, 0, 0});
}

void DrawDot(Point2 centre, float diameter, const Color& color) {
    // The radius never drops below half a pixel, so very thin strokes still leave a dot.
    const float radius = std::max(diameter / 2, 0.5f);
    std::vector<Point2>& points = Scratch();
    for (int i = 0; i < kDotVertices; ++i) {
        const float angle = kTwoPi * static_cast<float>(i) / kDotVertices;
        points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
    }
    Renderer::DrawPolygon(points, color, 0.0f, Color{0, 0, 0, 0});
}

}  // namespace

CheckboxNode::CheckboxNode(std::string id) : UINode(std::move(id)) {}

void CheckboxNode::resetDefaults() {
    primitive = UIPrimitive{};
    primitive.width = 22.0f;
    primitive.height = 22.0f;
    ResetProperties<CheckboxProperties>(*this);
}

void CheckboxNode::update() { UpdateToggle(*this, click, checked, onChange, checkProgress, hoverProgress, kCheckRate); }

bool CheckboxNode::wantsContinuousUpdate() const {
    return ToggleWantsContinuousUpdate(*this, checked, checkProgress, hoverProgress);
}

// The box is the largest square centred vertically at the frame's left.
RectFrame CheckboxNode::boxRect(const RectFrame& frame) const {
    // Example: a 200×22 frame gives a 22-px box at its left edge; a 22×30 frame gives a 22-px box
    // 4 px down.
    const float side = std::min(frame.width, frame.height);
    return {frame.x, frame.y + (frame.height - side) / 2, side, side};
}

RectFrame CheckboxNode::paintBounds() const {
    const RectFrame f = PrimitiveFrame(primitive);
    const RectFrame box = boxRect(f);
    // The painted area reaches past the box to the caption, which starts kToggleCaptionGap to the
    // right of it.
    return TogglePaintBounds(f, box, text, fontSize, box.x + box.width + kToggleCaptionGap);
}

CheckboxNode::CheckMark CheckboxNode::CheckMarkShape(float bx, float by, float s, float progress, bool checked) {
    // Tick anchors are fractions of the side: a starts the short leg, b is the corner and c ends
    // the long leg.
    const Point2 a{bx + 0.24f * s, by + 0.54f * s};
    const Point2 b{bx + 0.44f * s, by + 0.74f * s};
    const Point2 c{bx + 0.78f * s, by + 0.30f * s};
    // The line is 15 % of the side and at least 2 px wide; a 22-px box gives 3.3.
    const float lineWidth = std::max(0.15f * s, 2.0f);
    CheckMark mark;
    // The lambdas append to the fixed array; each branch below adds at most five strokes, which is
    // its size.
    auto segment = [&](Point2 from, Point2 to, float width) { mark.strokes[mark.count++] = {from, to, width, false}; };
    auto dot = [&](Point2 at, float diameter) { mark.strokes[mark.count++] = {at, at, diameter, true}; };

    if (checked) {
        // The first 3 % of progress leaves only a dot at a, and the rest is rescaled to 0..1.
        // Example: progress 0.5 gives u ≈ 0.485, which is past kFirstLeg, so the second leg is
        // (0.485 - 0.42) / 0.58 ≈ 11 % drawn.
        const float u = std::clamp((progress - 0.03f) / 0.97f, 0.0f, 1.0f);
        // While drawing in, alpha ramps from 0.65 to 1.
        mark.color = Color{1, 1, 1, 0.65f + 0.35f * u};
        if (u < kFirstLeg) {
            // The first leg grows from a toward b, with dots rounding both ends.
            const Point2 p = Along(a, b, u / kFirstLeg);
            segment(a, p, lineWidth);
            dot(a, lineWidth);
            dot(p, lineWidth);
        } else {
            segment(a, b, lineWidth);
            dot(a, lineWidth);
            const Point2 q = Along(b, c, (u - kFirstLeg) / (1.0f - kFirstLeg));
            // The second leg starts pulled back into the first leg, and the corner gets a dot 0.72
            // line widths across.
            segment(MovedToward(b, a, 0.28f * lineWidth), q, lineWidth);
            dot(b, 0.72f * lineWidth);
            dot(q, lineWidth);
        }
        return mark;
    }

    // Unchecking shrinks the whole tick toward the box centre. Between d = 0 and d = 1, the size f
    // runs from 0.25 to 1 and the width from 60 % to 100 %, while alpha is d squared. Example: d =
    // 0.5 gives f 0.625, width 0.8 and alpha 0.25.
    const float d = std::clamp(progress, 0.0f, 1.0f);
    const float f = 0.75f * d + 0.25f;
    const Point2 m{bx + s / 2, by + s / 2};
    const Point2 a2 = Along(m, a, f), b2 = Along(m, b, f), c2 = Along(m, c, f);
    const float width = (0.6f + 0.4f * d) * lineWidth;
    mark.color = Color{1, 1, 1, d * d};
    segment(a2, b2, width);
    segment(MovedToward(b2, a2, 0.28f * width), c2, width);
    dot(b2, 0.72f * width);
    dot(a2, width);
    dot(c2, width);
    return mark;
}

void CheckboxNode::draw() {
    const Theme& theme = *CurrentTheme;
    const float o = primitive.opacity;
    const RectFrame f = PrimitiveFrame(primitive);
    const RectFrame box = boxRect(f);
    const float s = box.width;
    // Corners are 22 % of the side and at least 4 px, so a 22-px box gets 4.84.
    const float rounding = std::max(0.22f * s, 4.0f);

    // The surface colour eases toward hover, then moves up to 88 % toward primary with
    // checkProgress, so a checked box keeps a trace of the surface tone.
    const Color boxColor = Lerp(Lerp(theme.surface, theme.surface_hover, hoverProgress), theme.primary,
                                0.88f * checkProgress);
    FillRect(box.x, box.y, s, s, ApplyOpacity(boxColor, o), rounding);
    // A 1.5-px strip along the top edge, whose colour turns from border to primary as the box
    // checks.
    FillRect(box.x, box.y, s, 1.5f, ApplyOpacity(Lerp(theme.border, theme.primary, checkProgress), o), rounding);

    // Below 1 % progress no tick is drawn at all.
    if (checkProgress > 0.01f) {
        // `checked` picks the branch: while checking, rising progress draws the tick in; after
        // unchecking, falling progress shrinks it.
        const CheckMark mark = CheckMarkShape(box.x, box.y, s, checkProgress, checked);
        const Color color = ApplyOpacity(mark.color, o);
        for (int i = 0; i < mark.count; ++i) {
            const Stroke& stroke = mark.strokes[i];
            if (stroke.dot)
                DrawDot(stroke.from, stroke.width, color);
            else
                DrawSegment(stroke.from, stroke.to, stroke.width, color);
        }
    }

    // The caption baseline follows the whole frame's height, not the box's, and the caption takes
    // the same opacity as the box.
    DrawCaption(text, box.x + s + kToggleCaptionGap, CaptionBaseline(f.y, f.height, fontSize),
                ApplyOpacity(theme.text, o), FontScale(fontSize));
}

}  // namespace KAVRYN
