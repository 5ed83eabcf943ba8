#include "host/event_wait.h"

#include <GLFW/glfw3.h>

namespace KAVRYN {

// GLFW's wait serves everything here; a lost display is not a case on Windows.
void WatchDisplayConnection() {}
bool DisplayLost() { return false; }

EventWaiter::~EventWaiter() { close(); }
bool EventWaiter::open() { return false; }
void EventWaiter::close() {}
void EventWaiter::wake() const { glfwPostEmptyEvent(); }
void EventWaiter::drain() const {}

bool EventWaiter::wait(double timeout) {
    WaitWithGlfw(timeout);
    return true;
}

}  // namespace KAVRYN
