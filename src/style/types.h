// Plain value records shared by every layer of the framework.
//
// Units: logical pixels, origin at the top-left corner of the window, y grows
// downwards. Device pixels are logical pixels times State.dpiScaleX/Y.
// Colours are RGBA floats in 0..1 (not clamped on construction). Times are
// seconds.
#pragma once

#include <cstdint>

namespace KAVRYN {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
};

struct RectFrame {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
};

// Optional four-corner fill, evaluated bilinearly over the shape's own
// normalised coordinates.
struct RectGradient {
    bool enabled = false;
    Color topLeft{1, 1, 1, 1};
    Color topRight{1, 1, 1, 1};
    Color bottomLeft{1, 1, 1, 1};
    Color bottomRight{1, 1, 1, 1};
};

struct UIShadow {
    float blur = 0.0f;  // 0 means no shadow
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    Color color{0, 0, 0, 0};
};

// Applied about the centre of the rectangle; rotation in degrees.
struct RectTransform {
    float translateX = 0.0f;
    float translateY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
};

constexpr float kDegreesToRadians = 0.017453292f;

// Everything Renderer::DrawRect needs for one rounded rectangle.
struct RectStyle {
    Color color;
    RectGradient gradient;
    float rounding = 0.0f;
    float blurAmount = 0.0f;  // fraction of the smaller framebuffer side
    float shadowBlur = 0.0f;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    Color shadowColor{0, 0, 0, 0};
    RectTransform transform;
};

struct Theme {
    Color background;
    Color primary;
    Color surface;
    Color surface_hover;
    Color surface_active;
    Color text;
    Color border;
};

enum class Anchor : std::int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

enum class RenderLayer : std::int32_t {
    Backdrop = 0,
    Content = 1,
    Chrome = 2,
    Popup = 3,
};

enum class Easing : std::int32_t {
    Linear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
};

// The two built-in palettes; CurrentTheme points at one of them (DarkTheme at
// start-up). Widgets read *CurrentTheme whenever they are declared or drawn.
extern Theme DarkTheme;
extern Theme LightTheme;
extern Theme* CurrentTheme;

// `c` with its alpha multiplied by `opacity` clamped to 0..1.
Color ApplyOpacity(Color c, float opacity);

}  // namespace KAVRYN
