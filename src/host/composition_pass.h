// One composition pass of the frame loop, exposed for benchmarks.
#pragma once

#include <string>

#include "host/app.h"

namespace KAVRYN {

// begin -> compose -> end -> update; keeps frames coming while a node
// animates; declares once more (without another update) when a node asked.
void RunCompositionPass(UIContext& context, const std::string& pageId, const ComposeFunction& compose);

// Input arrived, a repaint was requested or a repaint timer runs.
bool CompositionWanted();

// The drawing half of one loop iteration: composes when input, a repaint
// request or a timer asks, and renders into the current framebuffer when the
// renderer wants a frame. Returns whether a frame was drawn (to be presented).
bool ComposeAndRender(UIContext& context, const std::string& pageId, const ComposeFunction& compose);

}  // namespace KAVRYN
