#pragma once
// Whether a linear-average ring's memory was ever written: its pages come from the system as
// they are first touched, so a ring nothing was stored in has none of them in memory.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "analysis/TSpectralData.h"

namespace testsupport {

// Whether any page of [p, p + bytes) is in memory.
inline bool AnyPageResident(const void* p, size_t bytes) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = uintptr_t(p) & ~(page - 1), end = uintptr_t(p) + bytes;
    std::vector<unsigned char> resident((end - start + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0) return true;
    return std::any_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
}

// The ring's first `slotCount` slots, as the spectrum lays them out: all complex spectra, then all powers.
inline bool RingTouched(const TSpectralData& s, unsigned slotCount) {
    return AnyPageResident(s.m_pRingComplex[0], size_t(slotCount) * 3 * s.m_NumBins * sizeof(float));
}

}  // namespace testsupport
