// What a Python UIContext object holds, and the bookkeeping of the
// application run that handed it out.
//
// The host destroys its context when run_app returns, and a later run may
// build its new one at the same address. So a Python object never refers to
// the context by address alone: it carries the number of its run, and is
// usable only while that very run is in progress.
#pragma once

#include <cstdint>

#include "context/ui_context.h"

namespace KAVRYN {

class ContextHandle {
public:
    explicit ContextHandle(std::uint64_t run) : run_(run) {}

    // Called by the compose adapter before each pass hands the object out.
    void attach(UIContext& context) { context_ = &context; }

    // The context, while its run is in progress and its window is up;
    // otherwise raises RuntimeError (std::runtime_error) and touches nothing.
    UIContext& get() const;

private:
    UIContext* context_ = nullptr;
    std::uint64_t run_;
};

// Whether an application started by run_app is in progress.
bool PythonRunInProgress();

// Numbers an application run started from Python for its lifetime; handles
// made for it are usable until it ends, including when it ends by exception.
class ScopedPythonRun {
public:
    ScopedPythonRun();
    ~ScopedPythonRun();
    ScopedPythonRun(const ScopedPythonRun&) = delete;
    ScopedPythonRun& operator=(const ScopedPythonRun&) = delete;

    ContextHandle NewHandle() const { return ContextHandle(run_); }

private:
    std::uint64_t run_;
};

}  // namespace KAVRYN
