/*
 * Turns averaged power into dB once, clearing the pending pointer so later reads skip the
 * conversion.
 */
#include "analysis/AveragedDbArray.h"

#include "analysis/SpectralKernels.h"

void AveragedDbArray::Form() const {
    if (!m_pPower) return;
    const float* power = m_pPower;
    m_pPower = nullptr;
    SpectralKernels().powersToDb(power, m_pValues, m_Count);
}

void AveragedDbArray::FormFrom(size_t first) {
    if (!m_pPower) return;
    const float* power = m_pPower;
    m_pPower = nullptr;
    // With first at or past m_Count nothing is converted, yet the pending state is gone.
    if (first < m_Count) SpectralKernels().powersToDb(power + first, m_pValues + first, m_Count - first);
}
