#pragma once
// Zero-filled sample storage. Allocation never throws: failure gives nullptr, which the data
// objects turn into their error flag. Tests can make the next allocations fail.
#include <cstddef>

namespace platform {

void* AllocateZeroed(size_t bytes);  // nullptr on failure; 0 bytes gives a valid 1-byte block
void FreeZeroed(void* block);
// The same on a cache line's start (64 bytes), for arrays that vector loops run through: no
// vector load or store of them then straddles two lines. Goes back with FreeZeroed.
void* AllocateZeroedLineAligned(size_t bytes);

// A large zero-filled block taken from the system as it stands: its pages read as zero and get
// memory of their own only when first written, so nothing is cleared up front and the parts
// never written cost nothing. nullptr on failure; a block goes back with FreeZeroedPages and
// the size it was allocated with. Counts as an allocation for FailAllocationAfter.
// Ordinary pages suit a block written here and there. A block filled from its start in order
// (a ring written slot by slot) can ask for huge pages: one fault then clears 2 MB instead of
// 4 KB, and at most the last huge page of each part it fills is cleared ahead of its use.
enum class PageSize { Ordinary, Huge };
// A huge page; a smaller block asking for them gets ordinary pages.
constexpr size_t kHugePageBytes = size_t(2) << 20;
void* AllocateZeroedPages(size_t bytes, PageSize size = PageSize::Ordinary);
void FreeZeroedPages(void* block, size_t bytes);

// Makes allocation number `n` from now fail (1 = the next one); 0 switches it off.
void FailAllocationAfter(int n);

}  // namespace platform
