/*
 * Defines the two built-in palettes in Theme's field order, and points the current theme at the
 * dark one at start-up.
 */
#include "style/types.h"

namespace KAVRYN {

Theme DarkTheme{
    {0.10f, 0.10f, 0.12f, 1.0f},  // background
    {0.30f, 0.60f, 1.00f, 1.0f},  // primary
    {0.15f, 0.15f, 0.18f, 1.0f},  // surface
    {0.25f, 0.25f, 0.28f, 1.0f},  // surface_hover
    {0.35f, 0.35f, 0.38f, 1.0f},  // surface_active
    {1.00f, 1.00f, 1.00f, 1.0f},  // text
    {0.30f, 0.30f, 0.30f, 1.0f},  // border
};

// Same field order as DarkTheme: background, primary, surface, surface_hover, surface_active,
// text, border.
Theme LightTheme{
    {0.95f, 0.95f, 0.97f, 1.0f},
    {0.20f, 0.50f, 0.90f, 1.0f},
    {1.00f, 1.00f, 1.00f, 1.0f},
    {0.90f, 0.90f, 0.90f, 1.0f},
    {0.80f, 0.80f, 0.80f, 1.0f},
    {0.00f, 0.00f, 0.00f, 1.0f},
    {0.80f, 0.80f, 0.80f, 1.0f},
};

Theme* CurrentTheme = &DarkTheme;

Color ApplyOpacity(Color c, float opacity) {
    if (opacity < 0.0f) opacity = 0.0f;
    if (opacity > 1.0f) opacity = 1.0f;
    // Only alpha is scaled; the RGB channels stay as they are.
    c.a *= opacity;
    return c;
}

}  // namespace KAVRYN
