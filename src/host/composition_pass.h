// One composition pass of the frame loop, exposed for benchmarks.
#pragma once

#include <string>

#include "host/app.h"

namespace KAVRYN {

// begin -> compose -> end -> update; keeps frames coming while a node
// animates; declares once more (without another update) when a node asked.
void RunCompositionPass(UIContext& context, const std::string& pageId, const ComposeFunction& compose);

}  // namespace KAVRYN
