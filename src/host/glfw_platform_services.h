// The platform services backed by GLFW. The clipboard belongs to the window
// whose context is current; without one there is no clipboard.
#pragma once

#include "input/platform_services.h"

namespace KAVRYN {

class GlfwPlatformServices final : public PlatformServices {
public:
    bool readClipboard(std::string& out) override;
    void writeClipboard(const std::string& text) override;

    // The process-wide instance the app (and the GL test support) installs.
    static GlfwPlatformServices& Instance();
};

}  // namespace KAVRYN
