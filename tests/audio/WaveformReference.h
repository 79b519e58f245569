#pragma once
// A slow, plain reference of the generator's waveforms, written from their formulas frame by
// frame (counters as remainders of the frame index; of the builder it uses only the step count of
// the frequency-step rule, which is tested on its own), with the same random sequence. Arithmetic in double unless a formula says single precision. 8-bit
// waveforms centre on the zero level 127.
#include <cstdint>
#include <vector>

#include "audio/GeneratorSettings.h"
#include "audio/PinkNoiseRecording.h"
#include "audio/WaveformBuilder.h"

namespace waveform_reference {

// Sample values of every channel of a signal of `frames` frames in `request.Format`, as stored
// (clipped to what the sample width holds).
std::vector<std::vector<int64_t>> Signal(const SignalBuildRequest& request, uint64_t frames);

// The channel settings and levels that the generator starts with.
GeneratorChannelSettings DefaultChannel();
GeneratorSettings DefaultSettings();

// The instantaneous frequency (Hz) that the sweep's phase law gives at frame n, with the log
// sweep's slope refined as the builder does; for `frames` n counts from the sweep's start.
struct SweepLaw {
    bool logarithmic = false;
    bool reversed = false;
    int64_t n = 0;       // frames of one sweep
    double start = 0.0;  // f1, or 10 x lo for the log sweep
    double slope = 0.0;
    double FrequencyAt(double frame) const;  // rate / 2pi x d(phase)/dn
};
SweepLaw SweepLawOf(const FreqSweepSettings& sweep, uint32_t rate);

}  // namespace waveform_reference
