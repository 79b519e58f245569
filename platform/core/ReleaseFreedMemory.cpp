/*
 * Trims glibc's heap with no spare space kept at its top; with other C libraries it does nothing.
 */
#include "platform/core/ReleaseFreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace platform
