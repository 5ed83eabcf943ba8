/*
 * Maps each SystemFont to a fixed file in the Windows font folder without checking that it exists;
 * the icon font has no file and yields an empty path.
 */
#include "renderer/system_fonts.h"

namespace KAVRYN {

std::string SystemFontPath(SystemFont font) {
    switch (font) {
        case SystemFont::Sans:
            return "C:/Windows/Fonts/arial.ttf";
        case SystemFont::Cjk:
            return "C:/Windows/Fonts/msyh.ttc";
        case SystemFont::Icon:
            return "";
        case SystemFont::Monospace:
            return "C:/Windows/Fonts/consola.ttf";
        case SystemFont::MonospaceBold:
            return "C:/Windows/Fonts/consolab.ttf";
    }
    return "";
}

}  // namespace KAVRYN
