#pragma once
// Requests, builds and buffer reads shared by the generator tests.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "WaveformReference.h"
#include "audio/PinkNoiseRecording.h"
#include "audio/WaveformBuilder.h"
#include "wavedata/TWaveData.h"
#include "wavedata/WaveFileLayout.h"

namespace generator_test {

// The recording, held for the whole test program so that it is made once.
inline std::shared_ptr<const PinkNoiseRecording> Pink() {
    static const std::shared_ptr<const PinkNoiseRecording> held = PinkNoiseRecording::Load();
    return held;
}

inline SignalBuildRequest MakeRequest(const GeneratorSettings& settings, uint32_t rate, uint32_t bits,
                                      uint32_t channels) {
    SignalBuildRequest request;
    request.Settings = settings;
    request.Format = {rate, bits, channels};
    request.PinkNoise = Pink();
    return request;
}

// One channel's waveform with the defaults, at 16 bits mono unless said.
inline SignalBuildRequest MakeRequest(int32_t code, uint32_t rate, uint32_t bits = 16, uint32_t channels = 1) {
    GeneratorSettings settings = waveform_reference::DefaultSettings();
    settings.Left.SigType = code;
    settings.Right.SigType = code;
    return MakeRequest(settings, rate, bits, channels);
}

// A build on the calling thread, without abort or progress.
inline SignalBuildResult Build(const SignalBuildRequest& request) {
    BuildControl control;
    return WaveformBuilder(request, control).BuildWaveform();
}

// The raw values of one channel of a buffer.
inline std::vector<double> ChannelOf(const TWaveData& data, int channel) {
    std::vector<double> out(data.m_FrameCapacity);
    for (uint32_t i = 0; i < data.m_FrameCapacity; ++i) out[i] = data.ReadSample(i, channel, false);
    return out;
}

// The normalised values (fractions of full scale) of one channel.
inline std::vector<double> Normalised(const TWaveData& data, int channel) {
    std::vector<double> out(data.m_FrameCapacity);
    const TWaveFormat f = data.GetFormat();
    for (uint32_t i = 0; i < data.m_FrameCapacity; ++i)
        out[i] = (data.ReadSample(i, channel, false) - f.ZeroLevel) / double(f.MaxSample - f.ZeroLevel);
    return out;
}

// Writes a wave file of interleaved raw frames in `format`.
inline bool WriteWaveFile(const std::string& path, const TWaveFormat& format, const void* frames, uint32_t count) {
    const std::vector<uint8_t> image = wavefile::BuildWaveImage(format, frames, count);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return bool(out);
}

inline bool WriteWaveFile(const std::string& path, const TWaveData& data) {
    return WriteWaveFile(path, data.GetFormat(), data.m_pData, data.m_FrameCapacity);
}

}  // namespace generator_test
