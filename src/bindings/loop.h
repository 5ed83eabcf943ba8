// The Python side of the frame loop: the interpreter lock around the loop's
// waits and drawing, signals, and the exceptions of application code.
//
// Ctrl+C: Python's own SIGINT handler stays. While Python code of the app
// runs (compose, a callback, a timer, a post) the signal raises
// KeyboardInterrupt inside that code, as in plain Python; the exception is
// handed to the loop (HandOverToRun), which ends the run, closes the window
// and raises it out of run_app. While the loop waits or draws, the signal's
// byte on the wake-up descriptor wakes it, and interrupted() runs the handler
// on the loop thread with the same result. SystemExit raised by app code ends
// the run the same way, so `finally` blocks and atexit handlers run.
#pragma once

#include <optional>

#include <pybind11/pybind11.h>

#include "host/loop_environment.h"

namespace KAVRYN {

// Lives for one run_app call, on its stack.
class PythonLoopEnvironment final : public LoopEnvironment {
public:
    // `keepEveryError`: every exception of app code ends the run (the
    // testing kit); otherwise only KeyboardInterrupt and SystemExit do.
    // The environment receives exceptions while it lives.
    explicit PythonLoopEnvironment(bool keepEveryError = false);
    ~PythonLoopEnvironment() override;
    PythonLoopEnvironment(const PythonLoopEnvironment&) = delete;
    PythonLoopEnvironment& operator=(const PythonLoopEnvironment&) = delete;

    void leave() override;
    void enter() override;
    // Whether an exception waits to end the run; runs due signal handlers
    // first (main thread only), whose exception counts too.
    bool interrupted() override;
    // Makes the interpreter's signal wake-up descriptor wake the loop while
    // it runs (only possible on the main thread); -1 restores the previous one.
    void setSignalWakeDescriptor(int fd) override;

    // Takes an exception of app code if it must end the run (the first one
    // is kept; later ones are dropped). False: the caller prints it.
    bool keep(pybind11::error_already_set& error);
    // Raises the exception that ended the run, if any, and forgets it.
    void raisePending();

private:
    bool keepEveryError_;
    PythonLoopEnvironment* outer_;
    PyThreadState* saved_ = nullptr;
    std::optional<pybind11::error_already_set> pending_;
    std::optional<pybind11::object> previousWakeDescriptor_;
};

}  // namespace KAVRYN
