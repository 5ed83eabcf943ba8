// What the coming passes and frames are asked to do, in one record.
//
// Anything that runs on the frame-loop thread may ask: a node in update() (an
// animation, a caret blink), the context after a declaration changed the
// picture, the renderer when a layer was invalidated, the loop's own tasks.
// Only the frame loop reads the record to decide whether to compose and draw,
// and only the loop clears what a pass or a frame used. A node asks for a new
// picture of its own surface with markDirty(); the context turns that into a
// frame here.
#pragma once

namespace KAVRYN {

constexpr double kNoPassRequested = 1e300;

class FrameRequests {
public:
    // ---- asking ----

    // The next frame is drawn.
    void frameNow() { frameNow_ = true; }
    // Frames are drawn for the next `seconds` of frame time (an animation);
    // a shorter request does not cut a running one short. The first frame
    // is drawn as by frameNow().
    void framesFor(float seconds);
    // A pass runs at the next chance (work that ran outside a pass, such as
    // a posted callback, may have changed what compose declares).
    void passNow() { passNow_ = true; }
    // A pass runs once the frame time reaches `time`, even if nothing else
    // happens; the earliest request wins.
    void passAt(double time);

    // ---- the frame loop's side ----

    bool frameWanted() const { return frameNow_ || framesLeft_ > 0.0f; }
    // Whether a pass asked for is due at frame time `time`.
    bool passDue(double time) const { return passNow_ || time >= passAt_; }
    // The frame time a pass was asked for (kNoPassRequested when none).
    double nextPassTime() const { return passAt_; }
    // A frame was drawn `frameTime` seconds after the last: it used the
    // request for one frame, or that much of the timed frames.
    void frameDrawn(float frameTime);
    // A pass ran at frame time `time`: the request for the next pass and a
    // timed one that fell due are used (the node asks again when it is
    // updated); a later one stays, as its node may not be updated this pass.
    void passRan(double time);
    // Forgets the pass requests (a new run starts with none); frames asked
    // for stay.
    void forgetPasses();
    // Forgets every request: nothing is drawn or composed until asked.
    void clear();

private:
    bool frameNow_ = true;  // the first frame is always drawn
    float framesLeft_ = 0.0f;
    bool passNow_ = false;
    double passAt_ = kNoPassRequested;
};

}  // namespace KAVRYN
