// The _reziz.testing submodule: an application driven step by step from a
// test, in the calling thread, with synthetic input, a virtual clock,
// screenshots and snapshot comparison (testing/stepped_app.h does the work: the
// window's frame loop on an offscreen surface and a manual clock).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include <pybind11/pybind11.h>

#include "bindings/bindings.h"
#include "bindings/context_handle.h"
#include "bindings/loop.h"
#include "bindings/run_support.h"
#include "context/node.h"
#include "context/ui_context.h"
#include "host/input_callbacks.h"
#include "host/key_chord.h"
#include "input/state.h"
#include "testing/png_image.h"
#include "testing/stepped_app.h"

namespace py = pybind11;

namespace KAVRYN {
namespace {

// One frame at sixty per second, the step used when a call gives no time, by every input helper
// that steps and by the first frame in enter.
constexpr float kDefaultFrameSeconds = 1.0f / 60.0f;
// Default cap for settle: at the default frame time, 600 steps is ten seconds of virtual time
// before settle gives up.
constexpr int kDefaultMaxSettleSteps = 600;
constexpr const char* kUpdateVariable = "KAVRYN_UPDATE_SNAPSHOTS";
constexpr int kLeftButton = 0;  // GLFW_MOUSE_BUTTON_LEFT
constexpr int kRightButton = 1;

// Raises AssertionError in Python. Setting the Python error and throwing error_already_set lets
// pybind11 pass that exact exception type through, so assert_snapshot failures look like ordinary
// test assertions.
[[noreturn]] void FailAssertion(const std::string& message) {
    PyErr_SetString(PyExc_AssertionError, message.c_str());
    throw py::error_already_set();
}

// "a/b/name.png" -> "a/b/name.<suffix>.png"
std::string BesidePath(const std::string& path, const std::string& suffix) {
    // Only a dot after the last slash starts an extension. For example, "a/b.c/name" has its dot
    // before the slash, so it gives "a/b.c/name.new.png", while "a/b/name.png" gives
    // "a/b/name.new.png".
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + "." + suffix + ".png";
}

void SaveOrRaise(const std::string& path, const Pixels& pixels) {
    // A failed write becomes a RuntimeError in Python, so a snapshot test cannot report a mismatch
    // while its .new or .diff picture silently went missing.
    if (!SavePng(path, pixels)) throw std::runtime_error("cannot write PNG file: " + path);
}

bool UpdateRequested() {
    const char* value = std::getenv(kUpdateVariable);
    // Any non-empty value other than exactly "0" asks for an update. "1", "yes" and even "false"
    // all count; unset, "" and "0" do not.
    return value != nullptr && value[0] != '\0' && std::string(value) != "0";
}

// ---- Image ----

py::buffer_info ImageBuffer(Pixels& image) {
    // The buffer exposes the picture's own bytes, uncopied and marked read-only, with shape
    // (height, width, 4) and strides (width*4, 4, 1). For a 10-pixel-wide image one row is 40
    // bytes, so NumPy indexes [y][x][channel] straight into rgba.
    const auto width = static_cast<py::ssize_t>(image.width);
    return py::buffer_info(image.rgba.data(), 1, py::format_descriptor<std::uint8_t>::format(), 3,
                           {static_cast<py::ssize_t>(image.height), width, py::ssize_t{4}},
                           {width * 4, py::ssize_t{4}, py::ssize_t{1}}, true);
}

// What stands at `path`, for a file about to be read or replaced.
enum class PathKind { Missing, RegularFile, Other };

// Sorts the path into three kinds for the callers and fills `what` with a reason to quote in their
// messages. stat follows symbolic links, so a link to a regular file counts as one.
PathKind KindOf(const std::string& path, std::string& what) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // Only ENOENT counts as missing. Any other stat failure, such as a permission error,
        // becomes Other, so it is never treated as a place to write a first snapshot.
        const bool missing = errno == ENOENT;
        what = missing ? "missing" : std::string("not accessible: ") + std::strerror(errno);
        return missing ? PathKind::Missing : PathKind::Other;
    }
    if (S_ISREG(info.st_mode)) return PathKind::RegularFile;
    // The reason names a directory or a FIFO. Sockets, devices and the like all read "not a
    // regular file".
    what = S_ISDIR(info.st_mode) ? "a directory" : S_ISFIFO(info.st_mode) ? "a FIFO" : "not a regular file";
    return PathKind::Other;
}

// Reading a FIFO would wait for a writer, and reading a directory fails
// obscurely: only regular files are opened.
Pixels OpenPng(const std::string& path) {
    std::string what;
    // The kind check runs first, so LoadPng never sees a FIFO or directory. Its own failure, a
    // corrupt or non-PNG file, gets the shorter message below.
    if (KindOf(path, what) != PathKind::RegularFile) throw py::value_error("cannot read PNG file " + path + ": " + what);
    Pixels image;
    if (!LoadPng(path, image)) throw py::value_error("cannot read PNG file: " + path);
    return image;
}

// ---- assert_snapshot ----

// A stored snapshot is replaced only on request, and never when something
// other than a file stands in its place; one that exists but cannot be read
// fails on its own, so a damaged reference is not taken for a missing one.
void AssertSnapshot(const Pixels& image, const std::string& path, int tolerance) {
    // The tolerance is checked before anything is read or written, so a bad argument leaves the
    // snapshot directory untouched.
    if (tolerance < 0 || tolerance > 255) throw py::value_error("tolerance must be between 0 and 255");
    const std::string newPath = BesidePath(path, "new");
    const std::string diffPath = BesidePath(path, "diff");
    std::string what;
    // The path is classified once, before the update switch is read. That way a directory or FIFO
    // at `path` fails even when an update is requested, and SaveOrRaise never writes over it.
    const PathKind kind = KindOf(path, what);
    if (kind == PathKind::Other) {
        FailAssertion("stored snapshot " + path + " is " + what + ", not a PNG file; nothing was written");
    }
    if (UpdateRequested()) {
        // In update mode the picture replaces whatever regular file is there, or creates it when
        // missing, and no comparison runs. Any older .new or .diff files are left in place.
        SaveOrRaise(path, image);
        return;
    }
    if (kind == PathKind::Missing) {
        // A first run writes only the .new picture and still fails, so a reference is never
        // created without the update variable.
        SaveOrRaise(newPath, image);
        FailAssertion("no stored snapshot at " + path + "; the new picture is at " + newPath + " (set " +
                      kUpdateVariable + "=1 to store it)");
    }
    Pixels stored;
    // KindOf already said a regular file is here, so a load failure means its contents are
    // unreadable, not that it is absent.
    if (!LoadPng(path, stored)) {
        SaveOrRaise(newPath, image);
        FailAssertion("stored snapshot " + path + " cannot be read as a PNG (corrupt or truncated) and was left " +
                      "as it is; restore it, or replace it with " + kUpdateVariable + "=1 once the new picture at " +
                      newPath + " is right");
    }
    // ComparePixels is given the stored picture first. A size mismatch is checked before the pixel
    // count, since no pixel-by-pixel diff exists for different sizes.
    const PixelComparison comparison = ComparePixels(stored, image, tolerance);
    if (!comparison.sameSize) {
        // Only the new picture is written for a size mismatch; there is no diff image to save.
        SaveOrRaise(newPath, image);
        FailAssertion("snapshot " + path + " is " + std::to_string(stored.width) + "x" +
                      std::to_string(stored.height) + ", the picture " + std::to_string(image.width) + "x" +
                      std::to_string(image.height) + "; the new picture is at " + newPath);
    }
    // Both the new picture and the diff image from ComparePixels are saved before failing, and the
    // message carries the count, the largest channel difference and the tolerance.
    if (comparison.differingPixels > 0) {
        SaveOrRaise(newPath, image);
        SaveOrRaise(diffPath, comparison.diff);
        FailAssertion(std::to_string(comparison.differingPixels) + " pixels differ from snapshot " + path +
                      " (largest channel difference " + std::to_string(comparison.largestDifference) +
                      ", tolerance " + std::to_string(tolerance) + "); new picture " + newPath + ", differences " +
                      diffPath);
    }
    // A passing comparison removes what an earlier failure left.
    std::remove(newPath.c_str());
    // std::remove's result is ignored: a missing file here is the normal case after a passing run
    // with no earlier failure.
    std::remove(diffPath.c_str());
}

// ---- App ----

RectFrame IntersectRects(const RectFrame& a, const RectFrame& b) {
    // Standard rectangle intersection on x, y, width, height. For disjoint rects such as
    // {0,0,10,10} and {20,0,5,5}, left is 20 and right is 10, so the width clamps to 0 rather than
    // going negative.
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(right - left, 0.0f), std::max(bottom - top, 0.0f)};
}

// The part of the node's frame that shows: inside the clip of the scroll
// areas around it and inside the window.
RectFrame ShownPart(const UINode& node, const RectFrame& window) {
    // An invisible node shows nothing, whatever its frame. The clip rectangle is only applied when
    // the primitive says a clip is active.
    if (!node.primitive.visible) return {};
    RectFrame shown = IntersectRects(PrimitiveFrame(node.primitive), window);
    if (node.primitive.clip.active) shown = IntersectRects(shown, node.primitive.clip.rect);
    return shown;
}

// Why ShownPart is empty.
std::string HiddenReason(const UINode& node) {
    // The checks run in the same order as ShownPart: visibility, then the clip, then the window as
    // the remaining cause.
    if (!node.primitive.visible) return "not visible";
    if (node.primitive.clip.active) return "clipped out of view by the scroll area around it";
    return "outside the window";
}

std::string LocalId(const UIContext& context, const UINode& node) {
    // fullId("") gives the prefix the context puts before every id. Stripping it turns the full id
    // of a covering node back into the id a test would pass. An id without that prefix is returned
    // whole.
    const std::string prefix = context.fullId("");
    return node.id.compare(0, prefix.size(), prefix) == 0 ? node.id.substr(prefix.size()) : node.id;
}

std::string FormatNumber(float value) {
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so 60.0f prints as "60" and 12.5f
    // as "12.5" in click_on's error messages.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Python's testing.App. It builds nothing until __enter__. Every later call goes through app(),
// which raises while the app is closed. exit() drops the stepped app, then the loop environment,
// then the run guard, so the same object can be entered again after it closes.
class TestApp {
public:
    TestApp(const PyAppConfig& config, py::function compose) : config_(config), compose_(std::move(compose)) {}

    TestApp& enter() {
        // A second __enter__ on an open App is refused before anything is created, so the running
        // app's state is never replaced.
        if (stepped_) throw std::runtime_error("this testing App is already open");
        // Sizes are clamped as run_app clamps them where no screen is known.
        DslAppConfig host = config_.toHost();
        host.width = ClampWindowSide(host.width, 0);
        host.height = ClampWindowSide(host.height, 0);
        // The process-wide check comes after the config conversion but before any resource exists,
        // so refusing here leaves nothing to clean up.
        if (PythonRunInProgress()) throw std::runtime_error("another application is running in this process");
        run_ = std::make_unique<ScopedPythonRun>();
        // The Python object holding the context handle is moved into the compose adapter together
        // with the raw pointer taken from it, and that object keeps the handle alive for as long
        // as the adapter lives.
        py::object pyContext = py::cast(run_->NewHandle());
        auto* handle = pyContext.cast<ContextHandle*>();
        environment_ = std::make_unique<PythonLoopEnvironment>(true);
        stepped_ = std::make_unique<SteppedApp>();
        std::string error;
        // On failure, exit() releases the environment and run guard already made, so a later App
        // or run_app in the process is not blocked.
        if (!stepped_->open(host, ComposeAdapter{compose_, std::move(pyContext), handle}, *environment_, error)) {
            exit();
            throw std::runtime_error("testing App could not open: " + error);
        }
        try {
            stepOnce();  // the first frame, so ids have frames right away
        } catch (...) {
            exit();  // no with block runs: nothing would close the application
            throw;
        }
        return *this;
    }

    void exit() {
        if (stepped_) stepped_->close();
        stepped_.reset();
        environment_.reset();
        run_.reset();
    }

    bool step(float seconds) {
        // CheckedSeconds rejects bad times before the app is touched. Errors raised during the
        // step surface only after it returns, so the step itself always finishes.
        const bool drawn = app().step(CheckedSeconds(seconds));
        raisePendingError();
        return drawn;
    }

    int settle(float seconds, int maxSteps) {
        if (maxSteps < 0) throw py::value_error("max_steps must not be negative");
        // SteppedApp::settle reports hitting the cap as a negative count. Pending app errors are
        // raised first, so an exception in compose is reported instead of the step limit.
        const int steps = app().settle(CheckedSeconds(seconds), maxSteps);
        raisePendingError();
        if (steps < 0) {
            throw std::runtime_error("the application still wants frames after " + std::to_string(maxSteps) +
                                     " steps");
        }
        return steps;
    }

    void move(float x, float y) {
        // Moving only records the pointer position. No step runs, so hover effects appear at the
        // next step.
        if (!std::isfinite(x) || !std::isfinite(y)) throw py::value_error("coordinates must be finite");
        app().move(x, y);
    }

    void click(float x, float y, const std::string& button, bool perStep) {
        // The button name is checked before the pointer moves, so a bad name raises without
        // leaving any input queued.
        const int code = ButtonCode(button);
        move(x, y);
        // With per_step the click takes three steps, one after the move, the press and the
        // release. Without it all three events reach the same next step.
        stepIf(perStep);  // hovered first, as a real pointer arrives before it clicks
        RecordMouseButton(code, true);
        stepIf(perStep);
        RecordMouseButton(code, false);
        stepIf(perStep);
    }

    // Half a click, for drags: the button goes down (or up) where the pointer
    // is; one step.
    void setButton(const std::string& button, bool down) {
        // Unlike click, this always steps once, whatever per_step settings other calls used.
        RecordMouseButton(ButtonCode(button), down);
        stepOnce();
    }

    // Clicks the centre of the part of the node that shows; raises when
    // none of it shows or another node would take the click there.
    void clickOn(const std::string& id, const std::string& button) {
        UIContext& context = app().context();
        const UINode& node = declaredNode(id);
        // The window rectangle comes from the input state's current screen size, so a resize is
        // taken into account once its step has run.
        const RectFrame shown = ShownPart(node, RectFrame{0.0f, 0.0f, State.screenWidth, State.screenHeight});
        if (shown.width <= 0.0f || shown.height <= 0.0f) {
            throw std::runtime_error("cannot click '" + id + "': it is " + HiddenReason(node));
        }
        // Aims at the middle of the visible part, not of the whole frame. For example, a shown
        // part {10, 20, 100, 40} is clicked at (60, 40), even if the node extends past a scroll
        // area's clip.
        const float x = shown.x + shown.width * 0.5f, y = shown.y + shown.height * 0.5f;
        // The context's own hit test must return this very node, compared by address. A null hit
        // means nothing at that point takes the pointer.
        const UINode* hit = context.nodeAt(x, y);
        if (hit != &node) {
            throw std::runtime_error("cannot click '" + id + "' at (" + FormatNumber(x) + ", " + FormatNumber(y) +
                                     "): " + (hit != nullptr ? "it is covered by '" + LocalId(context, *hit) + "'"
                                                             : std::string("it does not take the pointer "
                                                                           "(disabled, or below a popup)")));
        }
        // Always clicks step by step, so the hover, press and release each get their own frame, as
        // for a real pointer.
        click(x, y, button, true);
    }

    void press(const std::string& keys, bool perStep) {
        KeyChord chord;
        std::string error;
        // A chord that does not parse raises ValueError before any key goes down.
        if (!ParseKeyChord(keys, chord, error)) throw py::value_error(error);
        // All keys of the chord go down together and come up together. With per_step the press and
        // the release each get a step.
        app().pressKeys(chord);
        stepIf(perStep);
        app().releaseKeys(chord);
        stepIf(perStep);
    }

    void type(const std::string& text, bool perStep) {
        // Stepping per character is done inside SteppedApp::type, so errors from those steps are
        // raised only once the whole text has been typed.
        app().type(text, perStep);
        raisePendingError();
    }

    void scroll(float dy, float dx, bool perStep) {
        if (!std::isfinite(dx) || !std::isfinite(dy)) throw py::value_error("scroll amounts must be finite");
        // Python's signature puts dy first, since vertical scrolling is the usual case, but
        // RecordScroll takes dx first.
        RecordScroll(dx, dy);
        stepIf(perStep);
    }

    void resize(int width, int height) {
        // Sizes below 1 are rejected here. Larger ones are clamped like the config size in enter,
        // not refused.
        if (width < 1 || height < 1) throw py::value_error("width and height must be positive");
        // A false result from SteppedApp::resize becomes a RuntimeError, and the step below does
        // not run.
        if (!app().resize(ClampWindowSide(width, 0), ClampWindowSide(height, 0))) {
            throw std::runtime_error("the context refused the new size");
        }
        stepOnce();
    }

    // The frame is the laid-out one, whether or not the node is visible, clipped or inside the
    // window.
    RectFrame frameOf(const std::string& id) { return PrimitiveFrame(declaredNode(id).primitive); }

    // Returns the pixels of the last drawn frame, read back without stepping.
    Pixels screenshot() { return app().readPixels(); }
    const char* backend() { return app().backend(); }
    bool closeRequested() { return app().closeRequested(); }
    // None while the application runs; the code stop_app gave once it stopped.
    py::object exitCode() {
        SteppedApp& stepped = app();
        return stepped.end() == RunEnd::None ? py::none() : py::object(py::int_(stepped.exitCode()));
    }
    bool requestClose() {
        // The application's on_close may refuse, in which case this returns false and the app
        // keeps running.
        const bool closed = app().requestClose();
        raisePendingError();
        return closed;
    }
    std::string clipboard() { return app().clipboard(); }
    // Writes straight into the string that clipboard() returns a reference to, so the application
    // sees the new text at its next read.
    void setClipboard(const std::string& text) { app().clipboard() = text; }

private:
    const UINode& declaredNode(const std::string& id) {
        UIContext& context = app().context();
        const UINode* node = context.findNode(context.fullId(id));
        // A node kept from an earlier composition but not declared in the latest build counts as
        // absent. Tests cannot click or measure a widget that is no longer on screen.
        if (node == nullptr || node->lastSeenBuild != context.currentBuild()) {
            throw py::key_error("no node with id '" + id + "' in the last composition");
        }
        return *node;
    }

    void stepOnce() {
        // The bool returned by step is dropped: the helpers that step care only about input being
        // delivered, not about whether a frame was drawn.
        app().step(kDefaultFrameSeconds);
        raisePendingError();
    }

    // Input of a per_step=False call waits in the queue for the next step.
    void stepIf(bool perStep) {
        if (perStep) stepOnce();
    }

    // An exception of the app's code (compose, a widget callback, a timer, a
    // posted callback) fails the test at the call that ran it; the
    // application stays usable.
    void raisePendingError() {
        // Does nothing before enter and after exit, when no environment exists.
        if (environment_) environment_->raisePending();
    }

    SteppedApp& app() {
        // Every public call except enter and exit goes through here, so use before __enter__ or
        // after close raises the same message.
        if (!stepped_) throw std::runtime_error("the testing App is not open: use it in a with statement");
        return *stepped_;
    }

    static float CheckedSeconds(float seconds) {
        // NaN, infinities, zero and negative times are all rejected, so the virtual clock only
        // moves forward by finite amounts.
        if (!std::isfinite(seconds) || seconds <= 0.0f) throw py::value_error("seconds must be a positive number");
        return seconds;
    }

    static int ButtonCode(const std::string& button) {
        if (button == "left") return kLeftButton;
        if (button == "right") return kRightButton;
        // Only two buttons are exposed; any other name, including "middle", raises ValueError.
        throw py::value_error("button must be 'left' or 'right'");
    }

    // Kept as given, so each enter converts and clamps it afresh.
    PyAppConfig config_;
    py::function compose_;
    // Held for the whole time the app is open, so PythonRunInProgress stops another application
    // from starting in this process.
    std::unique_ptr<ScopedPythonRun> run_;
    std::unique_ptr<PythonLoopEnvironment> environment_;
    std::unique_ptr<SteppedApp> stepped_;
};

}  // namespace

void bind_testing(py::module_& m) {
    // Everything in the submodule is registered once, here, when the extension module is bound.
    py::module_ testing = m.def_submodule(
        "testing",
        "Drives an application step by step from a test: synthetic input, a virtual clock, screenshots "
        "and snapshot comparison, without a visible window.");
    // `import _reziz.testing` finds it as well as `from _reziz import testing`.
    py::module_::import("sys").attr("modules")["_reziz.testing"] = testing;

    // Image wraps Pixels directly, so pictures from screenshot and open share one type and compare
    // with ==.
    py::class_<Pixels>(testing, "Image", py::buffer_protocol(),
                       "An RGBA picture, rows top first: height x width x 4 bytes through the buffer protocol "
                       "(numpy.asarray(image) works).")
        .def_buffer(&ImageBuffer)
        .def_readonly("width", &Pixels::width)
        .def_readonly("height", &Pixels::height)
        .def_static("open", &OpenPng, "Reads a PNG file.", py::arg("path"))
        .def(
            "save_png", [](const Pixels& image, const std::string& path) { SaveOrRaise(path, image); },
            "Writes the picture as a PNG file.", py::arg("path"))
        .def("pixel",
             [](const Pixels& image, int x, int y) {
                 // Negative and too-large coordinates both raise IndexError. No wrap-around from
                 // the end, as a Python sequence would do.
                 if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
                     throw py::index_error("pixel outside the picture");
                 }
                 // The row times width is computed in size_t to avoid int overflow. For width 10,
                 // x 3 and y 2 the offset is (2*10+3)*4 = 92.
                 const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
                 return py::make_tuple(p[0], p[1], p[2], p[3]);
             },
             "The (r, g, b, a) bytes at x, y.", py::arg("x"), py::arg("y"))
        .def("__eq__", [](const Pixels& a, const Pixels& b) {
            // Exact byte equality of size and contents; tolerance applies only in assert_snapshot.
            return a.width == b.width && a.height == b.height && a.rgba == b.rgba;
        })
        .def("__repr__", [](const Pixels& image) {
            // Only the size is shown, never the pixel data.
            return "Image(" + std::to_string(image.width) + "x" + std::to_string(image.height) + ")";
        });

    // __enter__ hands back the same object by reference, so `as app` names this App. __exit__
    // ignores the exception arguments and returns None, so errors inside the block still propagate
    // after the app is closed.
    py::class_<TestApp>(testing, "App",
                        "with testing.App(config, compose) as app: opens the application offscreen (or in a "
                        "hidden window), draws its first frame and closes it at the end of the block. The config's size "
                        "is clamped to 1..16384 a side, as run_app clamps it without a screen. It runs "
                        "the window's frame loop on a virtual clock: call_later fires on it, callbacks of "
                        "call_soon_threadsafe run at the next step, stop_app ends the app (exit_code). An "
                        "exception of the compose function, a widget callback, a timer or a posted callback "
                        "is raised by the call that ran it.")
        .def(py::init<const PyAppConfig&, py::function>(), py::arg("config"), py::arg("compose"))
        .def("__enter__", &TestApp::enter, py::return_value_policy::reference)
        .def("__exit__", [](TestApp& app, const py::args&) { app.exit(); })
        .def("close", &TestApp::exit, "Closes the application (what leaving the with block does).")
        .def("step", &TestApp::step,
             "Runs one loop iteration with this frame time: the virtual clock advances, due timers and posted "
             "callbacks run, then the frame; returns whether a frame was drawn. Does nothing once the app "
             "stopped.",
             py::arg("seconds") = kDefaultFrameSeconds)
        .def("settle", &TestApp::settle,
             "Steps until nothing wants frames; returns the number of steps. RuntimeError after max_steps.",
             py::arg("seconds") = kDefaultFrameSeconds, py::arg("max_steps") = kDefaultMaxSettleSteps)
        .def("move", &TestApp::move, "Moves the pointer (logical pixels); the next step sees it.", py::arg("x"),
             py::arg("y"))
        .def("click", &TestApp::click,
             "Moves there, then presses and releases the button: three steps. per_step=False only queues the "
             "three events for the next step, as a burst arriving within one frame.",
             py::arg("x"), py::arg("y"), py::arg("button") = "left", py::arg("per_step") = true)
        .def(
            "mouse_down", [](TestApp& app, const std::string& button) { app.setButton(button, true); },
            "Presses the button where the pointer is (a drag starts); one step.", py::arg("button") = "left")
        .def(
            "mouse_up", [](TestApp& app, const std::string& button) { app.setButton(button, false); },
            "Releases the button; one step.", py::arg("button") = "left")
        .def("click_on", &TestApp::clickOn,
             "Clicks the centre of the part of the node with this id that shows. Raises RuntimeError, saying "
             "why, when none of it shows (hidden, clipped out by a scroll area, outside the window) or another "
             "node would take the click there (covered, disabled, below a popup).",
             py::arg("id"),
             py::arg("button") = "left")
        .def("press", &TestApp::press,
             "Presses and releases a key combination such as 'ctrl+a', 'shift+left' or 'enter': two steps. "
             "per_step=False only queues the events for the next step.",
             py::arg("keys"), py::arg("per_step") = true)
        .def("type", &TestApp::type,
             "Types the text, one character per step. per_step=False only queues the characters for the next "
             "step, as a burst arriving within one frame.",
             py::arg("text"), py::arg("per_step") = true)
        .def("scroll", &TestApp::scroll,
             "Turns the wheel (positive dy scrolls up); one step. per_step=False only queues the turn for the "
             "next step.",
             py::arg("dy"), py::arg("dx") = 0.0f, py::arg("per_step") = true)
        .def("resize", &TestApp::resize,
             "Resizes the window (at most 16384 a side, as run_app without a screen); one step.", py::arg("width"),
             py::arg("height"))
        .def("frame_of", &TestApp::frameOf, "The laid-out rectangle of the node with this id (KeyError if none).",
             py::arg("id"))
        .def("screenshot", &TestApp::screenshot, "The last drawn frame as an Image.")
        .def_property_readonly("backend", &TestApp::backend,
                               "'egl' (offscreen, no display needed) or 'window' (hidden window).")
        .def_property_readonly("close_requested", &TestApp::closeRequested,
                               "The user asked to close (Escape or request_close) and on_close did not refuse: "
                               "a real window would have closed (later steps do nothing).")
        .def("request_close", &TestApp::requestClose,
             "What the window's close button does: asks AppConfig.on_close; returns close_requested.")
        .def_property_readonly("exit_code", &TestApp::exitCode,
                               "None while the application runs; after stop_app(code), that code, and 0 after a "
                               "close (later steps do nothing).")
        .def_property("clipboard", &TestApp::clipboard, &TestApp::setClipboard,
                      "The application's clipboard (its own, not the desktop's).");

    // Registered as a module-level function, taking any Image, such as a screenshot or a picture
    // from Image.open, together with the reference path.
    testing.def("assert_snapshot", &AssertSnapshot,
                "Compares the image with the PNG at path. On a mismatch, or when there is no PNG yet, writes "
                "<name>.new.png (and <name>.diff.png with differing pixels in red) beside it and raises "
                "AssertionError; with KAVRYN_UPDATE_SNAPSHOTS=1 it stores the image at path instead. A stored "
                "PNG that cannot be read (corrupt, truncated) fails with its own message and is left as it is; "
                "a directory or FIFO at path fails and is never written to. A channel "
                "difference up to tolerance (0..255) counts as equal.",
                py::arg("image"), py::arg("path"), py::arg("tolerance") = 0);
}

}  // namespace KAVRYN
