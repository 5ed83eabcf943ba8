// What the frame loop needs from the language that embeds it.
//
// The loop calls leave() before work that touches none of the embedding
// language's objects (waiting for events, drawing, swapping) and enter()
// after it, so the language's other threads run meanwhile (for Python:
// releasing and taking back the interpreter lock). interrupted() runs the
// signal handlers that became due and says whether the run must end because
// an exception waits to leave it (Ctrl+C). The defaults suit a C++
// application: nothing to release, nothing to interrupt.
#pragma once

namespace KAVRYN {

class LoopEnvironment {
public:
    virtual ~LoopEnvironment() = default;
    virtual void leave() {}
    virtual void enter() {}
    virtual bool interrupted() { return false; }
    // The descriptor that a signal's arrival should write to, to wake the
    // loop; set once the loop can be woken, -1 when the run ends.
    virtual void setSignalWakeDescriptor(int) {}
};

// leave() for the lifetime of the object.
class LeftEnvironment {
public:
    explicit LeftEnvironment(LoopEnvironment& environment) : environment_(environment) { environment_.leave(); }
    ~LeftEnvironment() { environment_.enter(); }
    LeftEnvironment(const LeftEnvironment&) = delete;
    LeftEnvironment& operator=(const LeftEnvironment&) = delete;

private:
    LoopEnvironment& environment_;
};

}  // namespace KAVRYN
