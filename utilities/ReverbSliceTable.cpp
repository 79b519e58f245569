/*
 * Holds at most one block of slices, changing pointer and capacity together; a refused allocation
 * still drops the old table.
 */
#include "utilities/ReverbSliceTable.h"

#include "platform/core/ZeroedMemory.h"

ReverbSliceTable::~ReverbSliceTable() { Free(); }

bool ReverbSliceTable::Allocate(int32_t slices) {
    Free();
    if (slices <= 0) return true;
    auto* block = static_cast<ReverbSlice*>(platform::AllocateZeroed(sizeof(ReverbSlice) * size_t(slices)));
    if (!block) return false;
    // Zeroed levels would read as 0 dB, hence the −999 marks.
    for (int32_t j = 0; j < slices; ++j) ClearReverbSlice(block[j]);
    m_pSlices = block;
    m_Capacity = slices;
    return true;
}

void ReverbSliceTable::Free() {
    platform::FreeZeroed(m_pSlices);
    m_pSlices = nullptr;
    m_Capacity = 0;
}
