// Handing memory the process has freed back to the system.
#pragma once

namespace KAVRYN {

// The C library keeps freed blocks for reuse, and after large blocks are
// freed it serves later ones of that size from its heap, where freed pages
// stay resident: a cache that drops decoded pictures calls this so that what
// it dropped leaves the process. No effect where the library does not keep them.
void ReturnFreedMemory();

}  // namespace KAVRYN
