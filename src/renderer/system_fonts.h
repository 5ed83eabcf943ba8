// System fonts used as glyph fallbacks. On Linux fontconfig is asked for the
// best match; on Windows the fixed font paths are used.
#pragma once

#include <string>

namespace KAVRYN {

enum class SystemFont {
    Sans,  // general-purpose sans-serif ("sans-serif")
    Cjk,   // CJK-capable sans-serif ("sans-serif:lang=zh-cn")
    Icon,  // icon font ("FontAwesome"); Windows has none
    Monospace,      // fixed-pitch text font ("monospace")
    MonospaceBold,  // the bold file of that same family, "" when it has none
};

// Path of the font file, or "" when none is available.
std::string SystemFontPath(SystemFont font);

}  // namespace KAVRYN
