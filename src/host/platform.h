// Window integration with the desktop: icon, title-bar theme, opening URLs.
// Best effort: each reports success as a bool, prints nothing, never throws.
// The platform-specific parts live in platform_linux.cpp / platform_win32.cpp.
#pragma once

#include <string>

struct GLFWwindow;

namespace KAVRYN {

bool ApplyDefaultWindowIcon(GLFWwindow* window, const std::string& preferredPath);
bool ApplyNativeWindowTitleBarTheme(GLFWwindow* window, bool dark);
bool OpenExternalUrl(const std::string& url);

}  // namespace KAVRYN
