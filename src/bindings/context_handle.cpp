#include "bindings/context_handle.h"

#include <stdexcept>

#include "host/app.h"

namespace KAVRYN {
namespace {

constexpr const char* kStaleContextMessage = "UIContext 已失效: 创建它的 run_app 已返回";

// Runs are numbered from 1 and numbers are never reused; 0 means none is in
// progress. Only the thread holding the interpreter lock reads or writes them.
std::uint64_t& LiveRun() {
    static std::uint64_t run = 0;
    return run;
}

std::uint64_t NextRunNumber() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

UIContext& ContextHandle::get() const {
    // The window check covers the end of the run: the host closes the window
    // before it destroys the context, whose nodes may release Python
    // callables and so run Python code while the run is still numbered live.
    const DslWindowState& window = ActiveDslWindowState();
    const bool live = run_ != 0 && run_ == LiveRun() && context_ != nullptr && (window.window || window.offscreen);
    if (!live) throw std::runtime_error(kStaleContextMessage);
    return *context_;
}

bool PythonRunInProgress() { return LiveRun() != 0; }

ScopedPythonRun::ScopedPythonRun() : run_(NextRunNumber()) { LiveRun() = run_; }

ScopedPythonRun::~ScopedPythonRun() { LiveRun() = 0; }

}  // namespace KAVRYN
