// Desktop integration on Linux (X11 and Wayland through GLFW).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

// X11 has no portable way to ask for a dark title bar: decorations belong to
// the window manager.
bool ApplyNativeWindowTitleBarTheme(GLFWwindow* window, bool dark) { return false; }

// The URL travels as one argv element, never through a shell, so no character
// in it can run a command.
bool OpenExternalUrl(const std::string& url) {
    if (url.empty()) return false;
    return SpawnDetached("xdg-open", url);
}

}  // namespace KAVRYN
