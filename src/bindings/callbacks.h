// Adapters that let a widget's std::function call a Python callable.
//
// Each adapter owns one strong reference to the callable; copying the
// std::function copies the py::object and so takes another. They do not take
// the interpreter lock: widgets call them from update() on the frame-loop
// thread, which holds it whenever it updates widgets. A Python exception never
// reaches the widget: one that must end the run (KeyboardInterrupt,
// SystemExit; in the testing kit every exception) goes to the running loop,
// which raises it once the window is closed; others are printed with their
// traceback (PyErr_Print).
#pragma once

#include <exception>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

#include "input/key_names.h"

namespace KAVRYN {

// Hands an exception of application code to the running loop when it must
// end the run; false when it is to be printed (defined in bindings/loop.cpp).
bool HandOverToRun(pybind11::error_already_set& error);

// Reports a Python exception that must not cross into the framework: to the
// running loop (HandOverToRun), or an optional line through Python's print
// (sys.stdout), then the exception with the interpreter's standard printer
// (traceback to sys.stderr; it also clears the error).
inline void ReportPythonError(pybind11::error_already_set& error, const char* line = nullptr) {
    if (HandOverToRun(error)) return;
    if (line != nullptr) {
        try {
            pybind11::print(line);
        } catch (pybind11::error_already_set&) {
            // A broken sys.stdout must not hide the exception being reported.
        }
    }
    error.restore();
    PyErr_Print();
}

// A C++ exception escaping a Python call (not expected) is reported the same
// way, as a RuntimeError, instead of unwinding into the framework.
inline void ReportPythonError(const std::exception& error, const char* line = nullptr) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
    pybind11::error_already_set pending;
    ReportPythonError(pending, line);
}

// Runs `call` (argument conversion and the Python call), reporting any
// exception with its traceback only. The conversion runs inside the guard, so
// a failing one (invalid UTF-8) is reported the same way and the callable is
// not called.
template <class Call>
void GuardedCall(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (pybind11::error_already_set& error) {
        ReportPythonError(error);
    } catch (const std::exception& error) {
        ReportPythonError(error);
    }
}

// Calls a layout's `content`; an exception inside it is reported and
// swallowed, so the caller always closes what it opened.
inline void RunLayoutContent(PyObject* content) {
    PyObject* result = PyObject_CallNoArgs(content);
    if (result == nullptr) {
        pybind11::error_already_set error;
        ReportPythonError(error, "PyKAV 布局 content 回调异常:");
    }
    Py_XDECREF(result);
}

struct PyCallbackBase {
    explicit PyCallbackBase(pybind11::function f) : callable(std::move(f)) {}
    pybind11::function callable;
};

// f()
struct PyVoidCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    void operator()() const {
        GuardedCall([&] { callable(); });
    }
};

// f(True / False)
struct PyBoolCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    void operator()(bool checked) const {
        GuardedCall([&] { callable(pybind11::bool_(checked)); });
    }
};

// f(float)
struct PyFloatCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    void operator()(float value) const {
        GuardedCall([&] { callable(pybind11::float_(static_cast<double>(value))); });
    }
};

// f(int)
struct PyIntCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    void operator()(int index) const {
        GuardedCall([&] { callable(pybind11::int_(index)); });
    }
};

// f((x, y))
struct PyOffsetCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    void operator()(double x, double y) const {
        GuardedCall([&] { callable(pybind11::make_tuple(x, y)); });
    }
};

// f(key, modifiers, text) -> handled: the key's name, the names of the
// modifiers held ("ctrl", "shift", "alt", "super", in that order) and the
// text it typed. A true result says the application handled the key; an
// exception is reported and counts as not handled.
struct PyKeyCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    bool operator()(int key, unsigned modifiers, const std::string& text) const {
        bool handled = false;
        GuardedCall([&] {
            pybind11::list names;
            for (unsigned bit : {Modifier::Ctrl, Modifier::Shift, Modifier::Alt, Modifier::Super}) {
                if (modifiers & bit) names.append(ModifierName(bit));
            }
            pybind11::object decoded = pybind11::reinterpret_steal<pybind11::object>(
                PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
            if (!decoded) throw pybind11::error_already_set();
            const pybind11::object result = callable(KeyName(key), pybind11::tuple(names), decoded);
            handled = pybind11::bool_(result);
        });
        return handled;
    }
};

// f() -> allowed: asked before the window closes. Only False refuses; an
// exception is reported and refuses too, so that a failing check cannot
// lose what it was meant to protect.
struct PyCloseCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    bool operator()() const {
        bool allowed = false;
        GuardedCall([&] { allowed = callable().ptr() != Py_False; });
        return allowed;
    }
};

// f(str): the widget's UTF-8 bytes decoded; invalid UTF-8 raises
// UnicodeDecodeError, which is reported and the callable is not called.
struct PyStringCallback : PyCallbackBase {
    using PyCallbackBase::PyCallbackBase;
    void operator()(const std::string& text) const {
        GuardedCall([&] {
            pybind11::object decoded = pybind11::reinterpret_steal<pybind11::object>(
                PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr));
            if (!decoded) throw pybind11::error_already_set();
            callable(decoded);
        });
    }
};

}  // namespace KAVRYN
