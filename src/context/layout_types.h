// Layout enumerations and the per-child layout record a builder collects.
#pragma once

#include <cstdint>

namespace KAVRYN {

enum class FlexDirection : std::int32_t { Row = 0, Column = 1 };
enum class MainAxisAlignment : std::int32_t { Start = 0, Center = 1, End = 2 };
enum class CrossAxisAlignment : std::int32_t { Auto = 0, Start = 1, Center = 2, End = 3 };

// Layout properties of one child; zero-initialised when a builder is created.
// Inside a layout x/y are an offset added to the computed place.
struct LayoutBuildInfo {
    bool hasX = false;
    bool hasY = false;
    bool hasWidth = false;
    bool hasHeight = false;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float flex = 0.0f;
    float marginLeft = 0.0f;
    float marginTop = 0.0f;
    float marginRight = 0.0f;
    float marginBottom = 0.0f;
};

}  // namespace KAVRYN
