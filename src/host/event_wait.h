// Sleeping until the window, another thread or a signal needs the loop.
//
// On X11 the loop waits itself on the X connection and on a wake pipe, then
// lets GLFW dispatch what arrived: one wait serves window events, wake-ups
// from other threads (a byte in the pipe) and signals (the pipe is also the
// interpreter's signal wake-up descriptor), and a hung-up connection is seen
// before any Xlib call could end the process. GLFW's glfwPostEmptyEvent
// writes to a pipe of GLFW's own, which this wait does not see: wake the
// loop through wake() (LoopScheduler::wake). Elsewhere GLFW's own wait and
// glfwPostEmptyEvent do the work.
#pragma once

struct GLFWwindow;

namespace KAVRYN {

class EventWaiter {
public:
    EventWaiter() = default;
    EventWaiter(const EventWaiter&) = delete;
    EventWaiter& operator=(const EventWaiter&) = delete;
    ~EventWaiter();

    // After the window exists (GLFW initialised). False when no wake pipe
    // could be made; waiting then still works, wake() falls back to GLFW.
    bool open();
    void close();

    // Non-blocking write end of the wake pipe (-1 without one): a byte
    // written to it, from any thread or a signal handler, ends the wait.
    int wakeDescriptor() const { return pipe_[1]; }
    // Thread-safe and async-signal-safe.
    void wake() const;

    // Waits until something arrives, a wake-up or `timeout` seconds
    // (negative: no limit; 0: only collects what is pending), then lets GLFW
    // dispatch the window events. Returns false once the display connection
    // is lost; nothing touches the display after that.
    bool wait(double timeout);

private:
    int pipe_[2] = {-1, -1};
    void drain() const;
};

// GLFW's own wait: negative `timeout` waits for an event, 0 only polls.
void WaitWithGlfw(double timeout);

// Installs an Xlib I/O error handler that returns instead of ending the
// process (Xlib >= 1.7), so a display that goes away mid-call lets the loop
// finish; DisplayLost() then reports it. Once lost, it stays lost for the
// life of the process: the connection and the GLFW state are abandoned.
void WatchDisplayConnection();
bool DisplayLost();

}  // namespace KAVRYN
