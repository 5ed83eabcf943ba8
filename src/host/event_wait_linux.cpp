#include "host/event_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cmath>
#include <ctime>

namespace KAVRYN {

namespace {

std::atomic<bool> displayLost{false};

int OnIoError(Display*) {
    displayLost = true;
    return 0;
}

void OnIoErrorExit(Display*, void*) { displayLost = true; }

timespec ToTimespec(double seconds) {
    timespec span{};
    const double whole = std::floor(seconds);
    span.tv_sec = static_cast<time_t>(whole);
    span.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
    return span;
}

// Waits on the X connection and the wake pipe. A connection that hung up or
// failed marks the display lost.
void PollDescriptors(int xFd, int wakeFd, double timeout) {
    pollfd fds[2] = {{xFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const int count = wakeFd >= 0 ? 2 : 1;
    // The limit keeps the conversion finite; a day is "no limit" in practice.
    const double capped = timeout < 0.0 || timeout > 86400.0 ? 86400.0 : timeout;
    const timespec span = ToTimespec(capped);
    // EINTR is not retried: a signal ends the wait so that its handler runs.
    const int ready = ppoll(fds, count, &span, nullptr);
    if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))) displayLost = true;
}

}  // namespace

void WatchDisplayConnection() {
    XSetIOErrorHandler(OnIoError);
    if (Display* display = glfwGetX11Display()) XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
}

bool DisplayLost() { return displayLost; }

EventWaiter::~EventWaiter() { close(); }

bool EventWaiter::open() {
    close();
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return false;
    }
    return true;
}

void EventWaiter::close() {
    for (int& fd : pipe_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void EventWaiter::wake() const {
    if (pipe_[1] < 0) {
        glfwPostEmptyEvent();
        return;
    }
    const char byte = 0;
    // A full pipe already wakes the loop.
    ssize_t ignored = write(pipe_[1], &byte, 1);
    (void)ignored;
}

void EventWaiter::drain() const {
    char buffer[256];
    while (pipe_[0] >= 0 && read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
}

bool EventWaiter::wait(double timeout) {
    if (displayLost) return false;
    Display* display = glfwGetX11Display();
    if (!display) {
        WaitWithGlfw(timeout);
        drain();
        return true;
    }
    // Events already read from the socket (by this thread's earlier calls or
    // by another thread's, into xcb's queue) would not wake the poll: ask
    // Xlib first, which also reads what the socket holds without blocking.
    if (timeout != 0.0 && XEventsQueued(display, QueuedAfterReading) == 0 && !displayLost) {
        PollDescriptors(ConnectionNumber(display), pipe_[0], timeout);
    }
    drain();
    if (displayLost) return false;
    glfwPollEvents();
    return !displayLost;
}

}  // namespace KAVRYN
