#pragma once
// A calibrator's 1 kHz tone for the test ALSA capture device: `left` and `right` of full scale,
// stereo samples of `format`'s rate and width written to INPUT.raw, more frames than the device
// can read while a calibration capture (one second and 32768 frames) takes its frames, since it
// is not paced. Header only.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "support/TestAlsaDevices.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TWaveFormat.h"

inline void WriteCalibratorTone(const TWaveFormat& format, double left, double right) {
    constexpr double kPi = 3.14159265358979323846;
    const uint32_t frames = format.SamplingRate + 32768 + 60 * 8192;
    const size_t width = format.BytesPerSample;
    std::vector<uint8_t> bytes(size_t(frames) * 2 * width);
    for (uint32_t k = 0; k < frames; ++k) {
        const double s = std::sin(2.0 * kPi * 1000.0 * k / format.SamplingRate) * format.GetHalfRange();
        EncodeSampleClipped(&bytes[2 * width * k], format, std::round(left * s));
        EncodeSampleClipped(&bytes[2 * width * k + width], format, std::round(right * s));
    }
    std::ofstream out(testing_support::TestAlsaCaptureFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
