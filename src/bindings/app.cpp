// AppConfig, run_app with its compose adapter, the theme functions
// and open_url.
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/context_handle.h"
#include "bindings/loop.h"
#include "bindings/props.h"
#include "bindings/run_support.h"
#include "context/node.h"
#include "host/app.h"
#include "host/event_wait.h"
#include "host/platform.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "style/types.h"

namespace py = pybind11;

namespace KAVRYN {
namespace {

// Each message is raised as a RuntimeError by PyRunApp for one way a run can end.
constexpr const char* kDisplayLostMessage = "与显示服务器的连接已断开, 窗口已丢失";
constexpr const char* kNestedRunMessage = "run_app 不能在运行中的应用里再次调用: 已有应用在运行";
constexpr const char* kNoWindowMessage =
    "无法打开窗口: 没有可用的显示服务器 (检查 DISPLAY), 或它不提供 OpenGL 3.3";
// Used when the run never started and DisplayLost() reports that the display connection was lost
// earlier in this process.
constexpr const char* kLostEarlierMessage = "无法打开窗口: 本进程与显示服务器的连接此前已断开, 需要新的进程";

// A window title: a str, or bytes holding valid UTF-8; anything else is
// refused when set (TypeError, UnicodeEncodeError for lone surrogates,
// UnicodeDecodeError for invalid bytes), so the record always holds UTF-8
// and repr() cannot fail.
std::string Utf8Title(const py::handle& value) {
    PyObject* object = value.ptr();
    // The bytes of a bytes or bytearray title are decoded only to validate them; the decoded
    // object is dropped and the original bytes are kept.
    if (PyBytes_Check(object) || PyByteArray_Check(object)) {
        std::string bytes = py::reinterpret_borrow<py::object>(value).cast<std::string>();
        PyObject* decoded = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), nullptr);
        // Invalid UTF-8 leaves the Python error set, and it is rethrown as it stands.
        if (decoded == nullptr) throw py::error_already_set();
        Py_DECREF(decoded);
        return bytes;
    }
    if (!PyUnicode_Check(object)) throw py::type_error("title: expected a str, got " + std::string(Py_TYPE(object)->tp_name));
    Py_ssize_t size = 0;
    // Fails for strings holding lone surrogates, leaving a Python error that is rethrown.
    const char* utf8 = PyUnicode_AsUTF8AndSize(object, &size);
    if (utf8 == nullptr) throw py::error_already_set();
    return std::string(utf8, static_cast<std::size_t>(size));
}

// None or a callable; anything else is refused when set.
py::object CloseHandler(const py::object& value) {
    // Checked when the value is assigned, so a stored handler is always None or callable.
    if (!value.is_none() && !PyCallable_Check(value.ptr())) {
        throw py::type_error("on_close: expected a callable or None, got " + std::string(Py_TYPE(value.ptr())->tp_name));
    }
    return value;
}

int PyRunApp(const PyAppConfig& config, py::function compose) {
    // The host would refuse too, but only with -1: the caller, running inside
    // the first application, deserves an exception it can see.
    if (PythonRunInProgress() || ActiveDslWindowState().window) throw std::runtime_error(kNestedRunMessage);
    // The config is converted before the run begins, so a conversion error leaves nothing running.
    const DslAppConfig dsl = config.toHost();
    // The loop gives the interpreter lock up only while it waits and draws;
    // compose, updates and callbacks run on this thread holding it.
    PythonLoopEnvironment environment;
    RunOutcome outcome;
    {
        // The handle and the adapter live only in this block, so the run has closed before any
        // pending error is raised.
        const ScopedPythonRun run;
        // The adapter gets both the Python object and the raw handle pointer taken from it.
        py::object pyContext = py::cast(run.NewHandle());
        ContextHandle* handle = pyContext.cast<ContextHandle*>();
        const ComposeFunction adapter = ComposeAdapter{std::move(compose), std::move(pyContext), handle};
        outcome = RunApp(dsl, adapter, environment);
    }
    // Errors held by the loop environment are raised ahead of the display-lost and not-started
    // errors.
    environment.raisePending();
    if (outcome.end == RunEnd::DisplayLost) throw std::runtime_error(kDisplayLostMessage);
    if (outcome.end == RunEnd::NotStarted) {
        throw std::runtime_error(DisplayLost() ? kLostEarlierMessage : kNoWindowMessage);
    }
    return outcome.code;
}

// The background wanted by use_*_theme: None -> the variant's default; a
// Color or a tuple of 3 or 4 numbers as parse_color reads them (non-numeric
// elements raise the cast error before any theme change); anything else white.
Color ThemeBackground(const py::object& background, const Color& fallback) {
    if (background.is_none()) return fallback;
    // Only tuples of 3 or 4 items count as colours; lists and tuples of other lengths fall through
    // to white.
    const bool colorTuple = py::isinstance<py::tuple>(background) &&
                            (py::len(background) == 3 || py::len(background) == 4);
    if (colorTuple || py::isinstance<Color>(background)) return parse_color(background, "background");
    return Color(1.0f, 1.0f, 1.0f, 1.0f);
}

void ApplyTheme(Theme& theme, const Color& fallback, const py::object& background) {
    const Color wanted = ThemeBackground(background, fallback);

    // A theme switch invalidates and repaints everything; calling again with the same theme skips
    // this step.
    if (CurrentTheme != &theme) {
        CurrentTheme = &theme;
        Renderer::InvalidateAll();
        Renderer::RepaintAllCachedSurfaces();
        State.requests.framesFor(0.08f);
    }

    // An alpha of 0.999 or more counts as opaque.
    const bool makeOpaque = wanted.a >= 0.999f;
    // A background equal within kChangeEpsilon causes no repaint, but opacity is still applied.
    if (UINode::ColorEq(theme.background, wanted, kChangeEpsilon)) {
        if (makeOpaque) MakeActiveWindowOpaque();
        return;
    }
    theme.background = wanted;
    if (makeOpaque) MakeActiveWindowOpaque();
    Renderer::InvalidateAll();
    Renderer::RepaintAllCachedSurfaces();
    State.requests.framesFor(0.08f);
}

}  // namespace

void bind_app(py::module_& m) {
    py::class_<PyAppConfig>(m, "AppConfig", "应用配置")
        .def(py::init([](const py::object& title, int width, int height, std::string pageId, int fps,
                         bool darkTitleBar, bool escapeCloses, const py::object& onClose) {
                 // The constructor runs the same validators as the title and on_close setters.
                 return PyAppConfig{Utf8Title(title), width, height, std::move(pageId), fps, darkTitleBar,
                                    escapeCloses, CloseHandler(onClose)};
             }),
             py::arg("title") = "KAV-RYN App", py::arg("width") = 960, py::arg("height") = 640,
             py::arg("page_id") = "app", py::arg("fps") = 0, py::arg("dark_title_bar") = true,
             py::arg("escape_closes") = true, py::arg("on_close") = py::none(),
             "Settings of an application window. escape_closes: whether an Escape that nothing else used "
             "(no focused input, no shortcut, no on_key handler that returned True) asks to close the window. "
             "on_close: called with no arguments when the user asks to close the window (its close button, "
             "or Escape); returning False keeps the window open, anything else lets it close, and an "
             "exception is printed and keeps it open. stop_app() is never refused.")
        .def_property(
            "title", [](const PyAppConfig& c) { return c.title; },
            [](PyAppConfig& c, const py::object& title) { c.title = Utf8Title(title); })
        .def_readwrite("width", &PyAppConfig::width)
        .def_readwrite("height", &PyAppConfig::height)
        .def_readwrite("page_id", &PyAppConfig::page_id)
        .def_readwrite("fps", &PyAppConfig::fps)
        .def_readwrite("dark_title_bar", &PyAppConfig::dark_title_bar)
        .def_readwrite("escape_closes", &PyAppConfig::escape_closes)
        .def_property(
            "on_close", [](const PyAppConfig& c) { return c.on_close; },
            [](PyAppConfig& c, const py::object& onClose) { c.on_close = CloseHandler(onClose); })
        .def("__repr__", [](const PyAppConfig& c) {
            // The title is inserted unescaped, giving for example AppConfig(title='Demo', 960x640,
            // fps=0).
            return "AppConfig(title='" + c.title + "', " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                   ", fps=" + std::to_string(c.fps) + ")";
        });

    m.def("run_app", &PyRunApp, "启动 KAV 应用, 阻塞直到窗口关闭. 返回退出码.", py::arg("config"),
          py::arg("compose"));

    m.def(
        "use_dark_theme",
        [](const py::object& background) { ApplyTheme(DarkTheme, Color(0.0f, 0.0f, 0.0f, 1.0f), background); },
        "切换到深色主题", py::arg("background") = py::none());
    m.def(
        "use_light_theme",
        [](const py::object& background) { ApplyTheme(LightTheme, Color(1.0f, 1.0f, 1.0f, 1.0f), background); },
        "切换到浅色主题", py::arg("background") = py::none());

    m.def(
        "open_url",
        [](const std::string& url) { return !url.empty() && OpenExternalUrl(url); },
        "在系统默认浏览器中打开 URL", py::arg("url"));
}

}  // namespace KAVRYN
