// The Python side of the frame loop: the interpreter lock around the loop's
// waits and drawing, signals, and the exception that ends a run (Ctrl+C).
#pragma once

#include <optional>

#include <pybind11/pybind11.h>

#include "host/loop_environment.h"

namespace KAVRYN {

// Lives for one run_app call, on its stack.
class PythonLoopEnvironment final : public LoopEnvironment {
public:
    PythonLoopEnvironment();
    ~PythonLoopEnvironment() override;
    PythonLoopEnvironment(const PythonLoopEnvironment&) = delete;
    PythonLoopEnvironment& operator=(const PythonLoopEnvironment&) = delete;

    void leave() override;
    void enter() override;
    // Runs due signal handlers (main thread only); an exception they raise
    // ends the run and leaves run_app.
    bool interrupted() override;
    // Makes the interpreter's signal wake-up descriptor wake the loop while
    // it runs (only possible on the main thread) and restores the previous
    // one when the run ends (-1).
    void setSignalWakeDescriptor(int fd) override;

    // Keeps `error` to be raised by run_app once the window is closed.
    void defer(pybind11::error_already_set& error);
    // Raises the kept exception, if any.
    void raisePending();

private:
    PyThreadState* saved_ = nullptr;
    std::optional<pybind11::error_already_set> pending_;
    std::optional<pybind11::object> previousWakeDescriptor_;
};

}  // namespace KAVRYN
