// Desktop integration on Windows: the DWM title-bar colour and the shell.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <cstdint>
#include <string>

#include "host/platform.h"

namespace KAVRYN {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; builds of Windows 10 before 20H1 used 19.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeLegacy = 19;

using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

void RefreshFrame(HWND handle) {
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RedrawWindow(handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
}

}  // namespace

// dwmapi.dll is looked up at run time rather than linked, so the program
// still starts where it is missing.
bool ApplyNativeWindowTitleBarTheme(GLFWwindow* window, bool dark) {
    if (!window) return false;
    HWND handle = glfwGetWin32Window(window);
    if (!handle) return false;
    HMODULE dwm = LoadLibraryA("dwmapi.dll");
    if (!dwm) return false;
    auto setAttribute =
        reinterpret_cast<DwmSetWindowAttributeFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    if (!setAttribute) {
        FreeLibrary(dwm);
        return false;
    }
    const std::int32_t value = dark ? 1 : 0;
    HRESULT result = setAttribute(handle, kDarkModeAttribute, &value, sizeof value);
    if (FAILED(result)) result = setAttribute(handle, kDarkModeAttributeLegacy, &value, sizeof value);
    if (FAILED(result)) {
        FreeLibrary(dwm);
        return false;
    }
    RefreshFrame(handle);
    FreeLibrary(dwm);
    return true;
}

// Refuses what the Linux launcher would take for an option, so that a URL
// opens on one platform exactly when it opens on the other.
bool OpenExternalUrl(const std::string& url) {
    if (url.empty() || url.front() == '-') return false;
    HINSTANCE result = ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace KAVRYN
