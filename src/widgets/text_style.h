// Text properties shared by the widgets that show text: the font family and
// weight, and how a label places its lines in its box.
#pragma once

#include "renderer/text_families.h"

namespace KAVRYN {

// A registered family's number (Renderer::FindFontFamily); Default is the
// default fonts.
enum class FontFamilyRef : int { Default = DefaultFontFamily };
enum class FontWeight { Regular, Bold };
// Unset: not declared (a plain label); otherwise as named.
enum class TextAlign { Unset, Left, Center, Right };
enum class TextVAlign { Unset, Top, Center, Bottom };

inline TextFont MakeTextFont(FontFamilyRef family, FontWeight weight) {
    return TextFont{static_cast<int>(family), weight == FontWeight::Bold};
}

// Share of the free room left of a line (0 left, 0.5 centred, 1 right), and
// above the lines (0 top, 0.5 centred, 1 bottom).
inline float AlignShare(TextAlign align) {
    return align == TextAlign::Center ? 0.5f : align == TextAlign::Right ? 1.0f : 0.0f;
}
inline float AlignShare(TextVAlign align) {
    return align == TextVAlign::Center ? 0.5f : align == TextVAlign::Bottom ? 1.0f : 0.0f;
}

}  // namespace KAVRYN
