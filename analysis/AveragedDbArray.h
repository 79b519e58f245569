#pragma once
// AveragedDbArray: the dB values of a spectrum's averaged power (TSpectralData::m_pAvgDb).
//
// A result that replaces its averaged power at every block (the coherence, the transfer
// magnitude) may leave the conversion of that power to whoever reads the dB values first: most
// blocks' values are never read before the next block replaces them. The array then stands for
// the dB values of the power as it was left, and every use of it as a pointer forms them first,
// so a reader sees the values the conversion at the block would have given. The spectrum forms
// them (or replaces them) before it changes the averaged power itself; a writer of the power
// from outside forms them first with Form().
//
// Ownership: the values are the spectrum's zeroed array (Storage). Threads: as the spectrum's.
#include <cstddef>

class AveragedDbArray {
public:
    AveragedDbArray() = default;
    AveragedDbArray(const AveragedDbArray&) = delete;
    AveragedDbArray& operator=(const AveragedDbArray&) = delete;

    // The values, formed first where they were left to the reader; null without the array.
    operator float*() const {
        if (m_pPower) Form();
        return m_pValues;
    }
    // The array itself, as it stands: for allocating and freeing it, and for a writer that
    // replaces every value (which then calls Replaced).
    float*& Storage() { return m_pValues; }
    bool Exists() const { return m_pValues != nullptr; }

    // The values become the dB values of power[0 … count − 1], formed when first read; the
    // power array must stay as it is until then.
    void LeaveToReader(const float* power, size_t count) {
        m_pPower = m_pValues ? power : nullptr;
        m_Count = count;
    }
    bool LeftToReader() const { return m_pPower != nullptr; }
    // Forms the values left to the reader now.
    void Form() const;
    // Forms only the values from bin `first` on, and drops the rest: a caller replaces bins
    // 0 … first − 1 before anyone reads them.
    void FormFrom(size_t first);
    // Every value was replaced: nothing is left to form.
    void Replaced() { m_pPower = nullptr; }

private:
    float* m_pValues = nullptr;
    mutable const float* m_pPower = nullptr;  // set while the values are left to the reader
    mutable size_t m_Count = 0;
};
