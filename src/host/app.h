// The application host: window, OpenGL context and the paced frame loop.
#pragma once

#include <functional>
#include <string>

#include "style/types.h"

struct GLFWwindow;

namespace KAVRYN {

class UIContext;

struct DslAppConfig {
    std::string title = "KAV-RYN App";
    int width = 960;
    int height = 640;
    std::string pageId = "app";
    int fps = 0;  // >= 1: vsync off, paced by 1/fps; otherwise vsync pacing
    bool darkTitleBar = true;
};

using ComposeFunction = std::function<void(UIContext&, const RectFrame&)>;

// Opens the window and runs the frame loop until it is closed. Returns 0 after
// a normal close and -1 when start-up fails.
int RunDslApp(const DslAppConfig& config, const ComposeFunction& compose);

struct DslWindowState {
    GLFWwindow* window = nullptr;  // the running application's window, or null
    bool offscreen = false;        // a stepped application's offscreen context is up
};

DslWindowState& ActiveDslWindowState();

}  // namespace KAVRYN
