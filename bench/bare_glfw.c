/* The baseline for the start-up and memory figures of startup_bench.py: a bare
 * GLFW program that opens a 960 x 640 OpenGL 3.3 core window, clears it to the
 * default theme's background, swaps once and then sleeps in glfwWaitEvents
 * until the window is closed. No loader library: the two GL 1.0 entry points
 * it needs come from glfwGetProcAddress.
 *
 *   cc -O2 bench/bare_glfw.c $(pkg-config --cflags --libs glfw3) -o bare_glfw
 *   ./bare_glfw [title]
 */
#include <GLFW/glfw3.h>
#include <stdio.h>

typedef void (*ClearColorFn)(float, float, float, float);
typedef void (*ClearFn)(unsigned int);

#define COLOR_BUFFER_BIT 0x00004000u

int main(int argc, char** argv) {
    const char* title = argc > 1 ? argv[1] : "bare GLFW";
    if (!glfwInit()) return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    GLFWwindow* window = glfwCreateWindow(960, 640, title, NULL, NULL);
    if (!window) {
        glfwTerminate();
        return 1;
    }
    glfwMakeContextCurrent(window);
    ClearColorFn clearColor = (ClearColorFn)glfwGetProcAddress("glClearColor");
    ClearFn clear = (ClearFn)glfwGetProcAddress("glClear");
    if (!clearColor || !clear) {
        glfwTerminate();
        return 1;
    }
    clearColor(0.10f, 0.10f, 0.12f, 1.0f);
    clear(COLOR_BUFFER_BIT);
    glfwSwapBuffers(window);
    while (!glfwWindowShouldClose(window)) glfwWaitEvents();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
