/*
 * Hands freed heap memory back to the operating system where glibc provides malloc_trim.
 */
#include <malloc.h>

#include "renderer/freed_memory.h"

namespace KAVRYN {

void ReturnFreedMemory() {
#ifdef __GLIBC__
    // A pad of 0 asks glibc to keep no extra free space at the top of the heap.
    malloc_trim(0);
#endif
}

}  // namespace KAVRYN
