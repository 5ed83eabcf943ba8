// Adapters that let a widget's std::function call a Python callable.
//
// Each adapter owns one strong reference to the callable; copying the
// std::function copies the py::object and so takes another. They do not take
// the interpreter lock: widgets call them from update() on the frame-loop
// thread, which holds it whenever it updates widgets. A Python exception is
// printed with its traceback only (PyErr_Print) and never reaches the widget.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

namespace KAVRYN {

// Reports a Python exception that must not cross into the framework: an
// optional line through Python's print (sys.stdout), then the exception with
// the interpreter's standard printer (traceback to sys.stderr; it also clears
// the error, and ends the process for SystemExit).
inline void ReportPythonError(pybind11::error_already_set& error, const char* line = nullptr) {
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
