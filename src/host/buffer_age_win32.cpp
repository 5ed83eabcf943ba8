#include "host/buffer_age.h"

namespace KAVRYN {

// WGL has no buffer-age query: every frame is treated as unknown, and the
// renderer keeps frames in a picture of its own.
int BackBufferAge(GLFWwindow*) { return 0; }

}  // namespace KAVRYN
