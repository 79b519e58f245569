#pragma once
// The largest display value over each range of bins a drawing walks (a column of a trace, a
// row of the 3-D view, a line of the spectrogram), as TSpectralData::GetMaxValue gives it, with
// the display rule made once for the whole walk: making it costs more than a column's bins.
//
// Valid while the spectrum does not change. Threads: as the spectrum's (the GUI thread).
#include "analysis/BinDisplayValues.h"
#include "analysis/TSpectralData.h"

class RangeMaxima {
public:
    explicit RangeMaxima(const TSpectralData& spectrum) : m_Spectrum(spectrum), m_Values(spectrum, false) {}

    float operator()(int a, int b) const {
        // A range of narrowband bins in stored dB is read as one run; the rest as the spectrum
        // answers it (a single bin, octave bands, other forms).
        float largest;
        if (a >= 0 && b >= a && b != a + 1 && !m_Spectrum.IsOctaveMode() &&
            m_Values.LargestStoredDb(unsigned(a), unsigned(b), kNoValue, largest))
            return largest;
        return m_Spectrum.GetMaxValue(m_Values, a, b);
    }

private:
    static constexpr float kNoValue = -999999.0f;  // GetMaxValue's answer for a range without bins

    const TSpectralData& m_Spectrum;
    BinDisplayValues m_Values;
};
