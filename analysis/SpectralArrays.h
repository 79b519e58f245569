#pragma once
// The zero-filled arrays of a spectrum object: allocated from platform/core so that a failed
// allocation is reported (and can be provoked in tests) instead of throwing.
#include <cstddef>
#include <cstdint>

#include "platform/core/FixedText.h"
#include "platform/core/ZeroedMemory.h"

// Frees `array` (when set) and allocates `count` zeroed elements, starting on a cache line so
// that the kernels' vectors never straddle two; false on failure or overflow.
template <class T>
bool AllocateArray(T*& array, size_t count) {
    if (array) platform::FreeZeroed(array);
    array = nullptr;
    if (count > SIZE_MAX / sizeof(T)) return false;
    array = static_cast<T*>(platform::AllocateZeroedLineAligned(count * sizeof(T)));
    return array != nullptr;
}

template <class T>
void FreeArray(T*& array) {
    if (array) platform::FreeZeroed(array);
    array = nullptr;
}

template <class T>
void FillArray(T* array, size_t count, const T& value) {
    for (size_t i = 0; i < count; ++i) array[i] = value;
}

// What a spectrum object shows when one of its arrays cannot be allocated.
inline constexpr const char* kSpectralWorkingMemoryMessage =
    "SpectralData - Insufficient memory available for working memory";
