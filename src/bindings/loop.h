// The Python side of the frame loop: the interpreter lock around the loop's
// waits and drawing, and signals.
//
// Ctrl+C: while run_app runs, Python's default SIGINT handler (the one that
// raises KeyboardInterrupt wherever Python happens to be) is replaced by one
// that only notes the interrupt; the signal's byte on the wake-up descriptor
// wakes the loop, which runs the handler on its thread, closes the window and
// raises KeyboardInterrupt out of run_app. So a Ctrl+C during compose or a
// callback cannot be swallowed by the callback error reporting. A handler the
// application installed itself stays and runs on the loop thread.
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
    // it runs and puts the noting SIGINT handler in place of the default one
    // (only possible on the main thread); -1 restores both.
    void setSignalWakeDescriptor(int fd) override;

    // Raises the exception that ended the run, if any.
    void raisePending();

private:
    PyThreadState* saved_ = nullptr;
    bool interruptRequested_ = false;
    std::optional<pybind11::error_already_set> pending_;
    std::optional<pybind11::object> previousWakeDescriptor_;
    pybind11::object installedHandler_;

    void replaceDefaultInterruptHandler();
    void restoreDefaultInterruptHandler();
};

}  // namespace KAVRYN
