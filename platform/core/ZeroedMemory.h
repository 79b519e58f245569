#pragma once
// Zero-filled sample storage. Allocation never throws: failure gives nullptr, which the data
// objects turn into their error flag. Tests can make the next allocations fail.
#include <cstddef>

namespace platform {

void* AllocateZeroed(size_t bytes);   // nullptr on failure; 0 bytes gives a valid 1-byte block
void FreeZeroed(void* block);

// Makes allocation number `n` from now fail (1 = the next one); 0 switches it off.
void FailAllocationAfter(int n);

}  // namespace platform
