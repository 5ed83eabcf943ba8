// A hidden window with a current OpenGL 3.3 context: where the testing kit
// draws when no offscreen context can be made. The window system stays
// behind the host; the kit sees sizes only.
#pragma once

#include <string>

#include "host/app.h"
#include "host/display_metrics.h"

struct GLFWwindow;

namespace KAVRYN {

class HiddenWindow {
public:
    HiddenWindow() = default;
    ~HiddenWindow() { close(); }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    // Creates the window (the running application's window while it lives)
    // and makes its context current; false with a reason otherwise.
    bool open(const DslAppConfig& config, std::string& error);
    void close();
    bool isOpen() const { return window_ != nullptr; }
    // The window's current sizes and content scale.
    void readMetrics(WindowMetrics& metrics) const;
    // Asks for a new size and waits until the server has confirmed it.
    void resize(int width, int height);

private:
    GLFWwindow* window_ = nullptr;
};

}  // namespace KAVRYN
