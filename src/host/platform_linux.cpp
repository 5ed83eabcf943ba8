// Desktop integration on Linux (X11 and Wayland through GLFW).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/platform.h"

namespace KAVRYN {

namespace {

// Closes `fd` without letting a signal leave it open.
void CloseQuietly(int fd) {
    if (fd >= 0) close(fd);
}

// Starts `program url` detached from this process and reports whether the
// program could be executed. The launcher is started by an intermediate child
// that exits at once, so the launcher is adopted by init and never left as a
// zombie of the application, and the caller never waits for a browser.
// Whether exec succeeded comes back through a close-on-exec pipe: it closes
// empty when exec succeeds and carries errno when it fails. Only
// async-signal-safe calls are made between fork and exec, as the host process
// runs other threads (the GL driver's, the interpreter's).
bool SpawnDetached(const char* program, const std::string& url) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    char* const argv[] = {const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr};

    const pid_t intermediate = fork();
    if (intermediate < 0) {
        CloseQuietly(pipeFds[0]);
        CloseQuietly(pipeFds[1]);
        return false;
    }
    if (intermediate == 0) {
        close(pipeFds[0]);
        const pid_t launcher = fork();
        if (launcher == 0) {
            execvp(program, argv);
            const int error = errno;
            ssize_t ignored = write(pipeFds[1], &error, sizeof error);
            (void)ignored;
            _exit(127);
        }
        if (launcher < 0) {
            const int error = errno;
            ssize_t ignored = write(pipeFds[1], &error, sizeof error);
            (void)ignored;
        }
        _exit(0);
    }

    close(pipeFds[1]);
    int status = 0;
    while (waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    int childError = 0;
    ssize_t got = 0;
    do {
        got = read(pipeFds[0], &childError, sizeof childError);
    } while (got < 0 && errno == EINTR);
    close(pipeFds[0]);
    return got == 0;
}

}  // namespace

// Decorations belong to the window manager; those that follow GTK's hint
// (Mutter, for one) draw the frame in the variant this property names, the
// others ignore it. On another platform (Wayland) GLFW hands out no X11
// display or window.
bool ApplyNativeWindowTitleBarTheme(GLFWwindow* window, bool dark) {
    if (!window) return false;
    Display* display = glfwGetX11Display();
    const Window handle = glfwGetX11Window(window);
    if (!display || handle == 0) return false;
    const char* variant = dark ? "dark" : "light";
    const Atom property = XInternAtom(display, "_GTK_THEME_VARIANT", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, handle, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(variant), static_cast<int>(std::strlen(variant)));
    XFlush(display);
    return true;
}

// The URL travels as one argv element, never through a shell, so no character
// in it can run a command; a leading '-' would still make xdg-open read it as
// one of its options.
bool OpenExternalUrl(const std::string& url) {
    if (url.empty() || url.front() == '-') return false;
    return SpawnDetached("xdg-open", url);
}

}  // namespace KAVRYN
