// The application host: window, OpenGL context and the paced frame loop.
//
// RunApp = OpenAppWindow, a FrameLoop until something ends the run,
// CloseAppWindow. The pieces are public so that a stepped run (tests) can
// open the same window and drive the same loop one frame at a time.
#pragma once

#include <functional>
#include <string>

#include "host/display_metrics.h"
#include "style/types.h"

struct GLFWwindow;

namespace KAVRYN {

class LoopEnvironment;
class UIContext;

// What the user's request to close the window (its close button, Escape)
// leads to. A stop requested by the application is never refused.
struct CloseRules {
    bool escapeCloses = true;  // an Escape nothing else used asks to close
    // Asked before the window closes; false keeps it open.
    std::function<bool()> onClose;

    // Whether the close goes ahead (asks onClose).
    bool confirmed() const { return !onClose || onClose(); }
};

struct DslAppConfig {
    std::string title = "KAV-RYN App";
    // Clamped to 1 .. the primary monitor's size (16384 without a monitor).
    int width = 960;
    int height = 640;
    std::string pageId = "app";
    int fps = 0;  // >= 1: at most fps frames per second, vsync off; otherwise the monitor's rate, vsync on
    bool darkTitleBar = true;
    CloseRules close;
};

using ComposeFunction = std::function<void(UIContext&, const RectFrame&)>;

// Why a run ended.
enum class RunEnd {
    None,         // still running
    Closed,       // the window was closed (window manager, Escape)
    Stopped,      // a stop was requested (LoopScheduler::requestStop)
    Interrupted,  // the embedding language has an exception to raise (Ctrl+C)
    DisplayLost,  // the display connection went away
    NotStarted,   // start-up failed or another run is active
};

struct RunOutcome {
    RunEnd end = RunEnd::NotStarted;
    int code = -1;  // 0 after a close, the requested code after a stop, -1 otherwise
};

// The open window of a run. Not copyable: the window keeps a pointer to
// `metrics` as its user pointer.
struct AppWindow {
    AppWindow() = default;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    GLFWwindow* window = nullptr;
    WindowMetrics metrics;
    double framePeriod = 1.0 / 60.0;  // seconds between frames at most
};

// The largest window side a screen of `screenSide` pixels allows (0 or less:
// no screen known), and a requested side clamped to 1 .. that.
int LargestWindowSide(int screenSide);
int ClampWindowSide(int requested, int screenSide);

// Initialises GLFW, creates and shows the window with a current OpenGL 3.3
// context, installs the callbacks and the platform services, starts the
// renderer and asks for a first frame. False (with nothing left open) when
// any step fails or another window is open.
bool OpenAppWindow(const DslAppConfig& config, AppWindow& app);
// Shuts the renderer down and destroys the window, or after a lost display
// only forgets them (no call may reach the dead connection).
void CloseAppWindow(AppWindow& app, bool displayLost);

// Opens the window and runs the frame loop until the window is closed, a stop
// is requested, the environment reports an interrupt or the display is lost.
RunOutcome RunApp(const DslAppConfig& config, const ComposeFunction& compose, LoopEnvironment& environment);
// RunApp for a C++ application: 0 after a normal close, the code of a stop
// request, -1 when start-up fails or the display is lost.
int RunDslApp(const DslAppConfig& config, const ComposeFunction& compose);

struct DslWindowState {
    GLFWwindow* window = nullptr;  // the running application's window, or null
    bool offscreen = false;        // a stepped application's offscreen context is up
};

DslWindowState& ActiveDslWindowState();

// Makes the running application's window fully opaque; nothing without one.
void MakeActiveWindowOpaque();

}  // namespace KAVRYN
