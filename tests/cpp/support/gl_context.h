// A real OpenGL 3.3 core context for tests and benchmarks: a hidden GLFW
// window (run under Xvfb when there is no display). Sets the frame state's
// metrics to the window's size at scale 1.
#pragma once

struct GLFWwindow;

namespace KAVRYN::Testing {

class HiddenGlWindow {
public:
    HiddenGlWindow(int width = 320, int height = 240);
    ~HiddenGlWindow();
    HiddenGlWindow(const HiddenGlWindow&) = delete;
    HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

    bool ok() const { return window_ != nullptr; }
    GLFWwindow* window() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLFWwindow* window_ = nullptr;
    int width_;
    int height_;
};

}  // namespace KAVRYN::Testing
