/*
 * Picks one of GLFW's three event calls from the timeout: wait without limit, poll once, or wait
 * with a limit.
 */
#include <GLFW/glfw3.h>

#include "host/event_wait.h"

namespace KAVRYN {

void WaitWithGlfw(double timeout) {
    if (timeout < 0.0) {
        glfwWaitEvents();
    } else if (timeout == 0.0) {
        glfwPollEvents();
    } else {
        glfwWaitEventsTimeout(timeout);
    }
}

}  // namespace KAVRYN
