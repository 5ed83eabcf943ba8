// Text state shared with the renderer core.
#pragma once

namespace KAVRYN {

// Releases glyph textures and empties the font sources and measurement
// caches; called by Renderer::Shutdown.
void ShutdownText();

}  // namespace KAVRYN
