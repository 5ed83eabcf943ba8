// Drawing helpers shared by the widgets: flat rounded rectangles and one-line
// captions. Caption sizes are given in px and drawn at the renderer scale
// fontSize / 24.
#pragma once

#include <string>

#include "renderer/text_families.h"
#include "style/types.h"

namespace KAVRYN {

// A rounded rectangle in one colour, without blur or shadow.
void FillRect(float x, float y, float width, float height, const Color& color, float rounding);

// Renderer text scale for a font size in px.
inline float FontScale(float fontSize) { return fontSize / 24.0f; }

// Baseline that centres a caption of `fontSize` px vertically in a box.
inline float CaptionBaseline(float top, float height, float fontSize) { return top + height * 0.5f + fontSize * 0.25f; }

// Unrotated text with its baseline starting at (x, baseline); empty text draws nothing.
void DrawCaption(const std::string& text, float x, float baseline, const Color& color, float scale,
                 const TextFont& font = {});

// The highlight behind selected text, in the current palette.
Color SelectionColor();

// Smallest rectangle holding both; a rectangle without area adds nothing.
RectFrame UnionRect(const RectFrame& a, const RectFrame& b);

}  // namespace KAVRYN
