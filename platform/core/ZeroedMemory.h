#pragma once
// Zero-filled sample storage. Allocation never throws: failure gives nullptr, which the data
// objects turn into their error flag. Tests can make the next allocations fail.
#include <cstddef>

namespace platform {

void* AllocateZeroed(size_t bytes);  // nullptr on failure; 0 bytes gives a valid 1-byte block
void FreeZeroed(void* block);

// A large zero-filled block taken from the system as it stands: its pages read as zero and get
// memory of their own only when first written, so nothing is cleared up front and the parts
// never written cost nothing. nullptr on failure; a block goes back with FreeZeroedPages and
// the size it was allocated with. Counts as an allocation for FailAllocationAfter.
void* AllocateZeroedPages(size_t bytes);
void FreeZeroedPages(void* block, size_t bytes);

// Makes allocation number `n` from now fail (1 = the next one); 0 switches it off.
void FailAllocationAfter(int n);

}  // namespace platform
