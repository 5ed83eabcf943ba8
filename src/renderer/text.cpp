#include "renderer/text_internal.h"

namespace KAVRYN {

void ShutdownText() {}

}  // namespace KAVRYN
