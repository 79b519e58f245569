// A damaged microphone-compensation or filter response file: read onto the bins of a spectrum
// (every level finite and within the reader's limits), then a custom FIR filter designed from
// it (every tap finite).
#include <cmath>
#include <cstring>
#include <vector>

#include "TextFuzzSupport.h"
#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TFirFilter.h"
#include "analysis/TSpectralData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::Boxes();
    TSpectralData::SetMicCompensationFolder(fuzz_support::Folder().Path().string());
    fuzz_support::WriteInput("input.mic", data, size);

    FftSettings fft;
    fft.Format.Set(48000, 1, 2, false);
    fft.FFTsize = 1024;
    ScalingSettings scaling;
    scaling.AmpScaleType = 1;
    {
        TSpectralData spectrum(fft, scaling, 0, false);
        std::vector<float> levels(spectrum.m_NumBins, 0.0f);
        if (spectrum.ReadCompensationTable("input.mic", levels.data())) {
            for (float level : levels)
                if (!std::isfinite(level) || std::fabs(level) > 240.0f)
                    fuzz_support::Fail("an interpolated level is not finite or beyond 240 dB");
        }
    }

    TWaveFormat format;
    format.Set(48000, 1, 2, false);
    FilterSettings settings{};
    settings.Type = kFilterCustom;
    settings.NumTaps = 39;
    std::strncpy(settings.FilterFilename, "input.mic", sizeof settings.FilterFilename - 1);
    TFirFilter filter(format, settings);
    if (filter.IsDesigned()) {
        for (int i = 0; i < filter.m_NumTaps; ++i)
            if (!std::isfinite(filter.m_pCoefficients[i])) fuzz_support::Fail("a filter tap is not finite");
    }
    fuzz_support::Boxes().Clear();
    return 0;
}
