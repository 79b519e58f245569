#pragma once
// Gives the memory the program has freed back to the system. The C library keeps freed heap
// memory for reuse, so after a burst (a backlog of messages written at last) the process would
// stay as large as at its peak. It walks the whole heap: for the end of a burst, not for a
// loop. Any thread.
namespace platform {

void ReleaseFreedMemory();

}  // namespace platform
