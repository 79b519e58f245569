#pragma once
// The slice table of a reverberation-time measurement: one zeroed block of ReverbSlice records,
// sized once for the most slices a measurement can fill. It owns the block and frees it when it
// is freed again or destroyed; it cannot be copied. GUI thread only.
#include <cstdint>

#include "utilities/ReverbSlice.h"

class ReverbSliceTable {
public:
    ReverbSliceTable() = default;
    ~ReverbSliceTable();
    ReverbSliceTable(const ReverbSliceTable&) = delete;
    ReverbSliceTable& operator=(const ReverbSliceTable&) = delete;

    // Frees the block and allocates one of `slices` records, each cleared (ClearReverbSlice).
    // False, with no table left, when the memory cannot be had; `slices` ≤ 0 leaves no table and
    // answers true.
    bool Allocate(int32_t slices);
    void Free();

    bool Exists() const { return m_pSlices != nullptr; }
    int32_t Capacity() const { return m_Capacity; }
    ReverbSlice* Data() { return m_pSlices; }
    const ReverbSlice* Data() const { return m_pSlices; }
    ReverbSlice& operator[](int32_t j) { return m_pSlices[j]; }
    const ReverbSlice& operator[](int32_t j) const { return m_pSlices[j]; }

private:
    ReverbSlice* m_pSlices = nullptr;
    int32_t m_Capacity = 0;
};
