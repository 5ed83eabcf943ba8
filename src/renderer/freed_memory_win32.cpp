#include "renderer/freed_memory.h"

namespace KAVRYN {

// The Windows heap decommits large freed blocks by itself.
void ReturnFreedMemory() {}

}  // namespace KAVRYN
