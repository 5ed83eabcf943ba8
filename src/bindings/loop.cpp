// call_soon_threadsafe, call_later with its TimerHandle, stop_app, and the
// Python loop environment that run_app hands to the host.
#include "bindings/loop.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "bindings/bindings.h"
#include "bindings/callbacks.h"
#include "bindings/props.h"
#include "host/loop_scheduler.h"

namespace py = pybind11;

namespace KAVRYN {

namespace {

constexpr const char* kNotRunningMessage = "没有正在运行的应用: 只能在 run_app 运行期间调用";
constexpr const char* kStoppingMessage = "应用正在停止: 不再接受新的回调";

// A handle on one call_later timer. Cancelling from any thread is safe; a
// timer that already ran, or one of a finished run, is left alone.
struct TimerHandle {
    TimerId id = 0;

    void cancel() const {
        // Destroyed here, holding the interpreter lock.
        LoopTask cancelled = ActiveLoopScheduler().cancel(id);
    }
};

LoopTask CallbackTask(const py::object& callback) { return PyVoidCallback(parse_callable(callback, "callback")); }

void CallSoonThreadsafe(const py::object& callback) {
    LoopTask task = CallbackTask(callback);
    LoopScheduler& scheduler = ActiveLoopScheduler();
    if (scheduler.post(std::move(task))) return;
    throw std::runtime_error(scheduler.refusesPostsForStop() ? kStoppingMessage : kNotRunningMessage);
}

TimerHandle CallLater(double seconds, const py::object& callback) {
    if (!std::isfinite(seconds)) throw py::value_error("call_later: seconds must be a finite number");
    LoopTask task = CallbackTask(callback);
    const TimerId id = ActiveLoopScheduler().postAfter(seconds, std::move(task));
    if (id == 0) throw std::runtime_error(kNotRunningMessage);
    return TimerHandle{id};
}

void StopApp(int code) {
    if (!ActiveLoopScheduler().requestStop(code)) throw std::runtime_error(kNotRunningMessage);
}

// The environment of the running application, which receives the
// exceptions of its code.
PythonLoopEnvironment* ActiveEnvironment = nullptr;

}  // namespace

bool HandOverToRun(py::error_already_set& error) { return ActiveEnvironment && ActiveEnvironment->keep(error); }

PythonLoopEnvironment::PythonLoopEnvironment(bool keepEveryError)
    : keepEveryError_(keepEveryError), outer_(ActiveEnvironment) {
    ActiveEnvironment = this;
}

PythonLoopEnvironment::~PythonLoopEnvironment() { ActiveEnvironment = outer_; }

void PythonLoopEnvironment::leave() { saved_ = PyEval_SaveThread(); }

void PythonLoopEnvironment::enter() {
    PyEval_RestoreThread(saved_);
    saved_ = nullptr;
}

bool PythonLoopEnvironment::keep(py::error_already_set& error) {
    const bool endsRun =
        keepEveryError_ || error.matches(PyExc_KeyboardInterrupt) || error.matches(PyExc_SystemExit);
    if (!endsRun) return false;
    if (!pending_) pending_.emplace(std::move(error));
    return true;
}

bool PythonLoopEnvironment::interrupted() {
    if (pending_) return true;
    if (PyErr_CheckSignals() != 0) pending_.emplace();  // the handler raised (KeyboardInterrupt by default)
    return pending_.has_value();
}

void PythonLoopEnvironment::setSignalWakeDescriptor(int fd) {
    try {
        py::object setWakeupFd = py::module_::import("signal").attr("set_wakeup_fd");
        if (fd >= 0) {
            previousWakeDescriptor_ = setWakeupFd(fd, py::arg("warn_on_full_buffer") = false);
        } else {
            if (previousWakeDescriptor_) setWakeupFd(*previousWakeDescriptor_);
            previousWakeDescriptor_.reset();
        }
    } catch (py::error_already_set&) {
        // Not the main thread: signals are handled there, not by this loop;
        // it still sees them when it next wakes.
    }
}

void PythonLoopEnvironment::raisePending() {
    if (!pending_) return;
    py::error_already_set error = std::move(*pending_);
    pending_.reset();
    throw error;
}

void bind_loop(py::module_& m) {
    // A testing App left open when the interpreter exits still has its
    // scheduler open: its Python callables must go while the interpreter
    // lives, not with the process-wide scheduler after it is finalised.
    py::module_::import("atexit").attr("register")(
        py::cpp_function([] { ActiveLoopScheduler().close().clear(); }));
    py::class_<TimerHandle>(m, "TimerHandle", "call_later 返回的定时器句柄")
        .def("cancel", &TimerHandle::cancel,
             "取消定时器: 回调不再运行. 可在任意线程调用; 已运行或已取消的定时器不受影响.");

    m.def("call_soon_threadsafe", &CallSoonThreadsafe,
          "可在任意线程调用: callback() 将在界面线程上、下一次组合之前运行, 随后立即组合界面. "
          "被接受的回调都会在 run_app 返回之前运行 (除非运行因异常或显示断开而结束). "
          "stop_app 之后或窗口关闭之后不再接受, 抛出 RuntimeError; 没有正在运行的应用时也抛出 RuntimeError.",
          py::arg("callback"));
    m.def("call_later", &CallLater,
          "可在任意线程调用: seconds 秒后在界面线程上运行 callback(), 随后组合界面. 返回带 cancel() 的 "
          "TimerHandle. 同时到期的回调按到期时间顺序运行. 没有正在运行的应用时抛出 RuntimeError.",
          py::arg("seconds"), py::arg("callback"));
    m.def("stop_app", &StopApp,
          "可在任意线程及 compose 和回调中调用: 当前帧结束后关闭窗口, run_app 返回 code. "
          "没有正在运行的应用时抛出 RuntimeError.",
          py::arg("code") = 0);
}

}  // namespace KAVRYN
