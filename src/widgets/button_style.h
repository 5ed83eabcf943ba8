/*
 * Names the three looks a button can take, stored as a 32-bit integer.
 */
#pragma once

#include <cstdint>

namespace KAVRYN {

enum class ButtonStyle : std::int32_t { Default = 0, Primary = 1, Outline = 2 };

}  // namespace KAVRYN
