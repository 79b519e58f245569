#pragma once
// Data for the time-series view's rules: 16-bit display blocks and memory-mode wave files filled
// with chosen samples, uncalibrated unless told otherwise.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace series_test {

inline std::unique_ptr<TSampleBlock> MakeBlock(const std::vector<int16_t>& samples, uint32_t rate = 48000) {
    auto block = std::make_unique<TSampleBlock>(uint32_t(samples.size()), TWaveFormat(rate, 1, 2), 1, false);
    block->SetCalibration(nullptr);
    if (!samples.empty()) std::memcpy(block->m_pSamples, samples.data(), samples.size() * sizeof(int16_t));
    return block;
}

// A wave of `frames` frames, each channel's samples given by `left` and `right` (repeated or cut
// to length).
inline std::unique_ptr<TWaveFile> MakeWave(uint32_t frames, unsigned channels, uint32_t rate,
                                           const std::vector<int16_t>& left = {},
                                           const std::vector<int16_t>& right = {}) {
    auto wave = std::make_unique<TWaveFile>(frames, TWaveFormat(rate, channels, 2), std::string());
    auto* data = reinterpret_cast<int16_t*>(wave->m_pData);
    for (uint32_t i = 0; data && i < frames; ++i) {
        data[i * channels] = left.empty() ? int16_t(0) : left[i % left.size()];
        if (channels == 2) data[i * channels + 1] = right.empty() ? int16_t(0) : right[i % right.size()];
    }
    wave->m_Length = frames;
    return wave;
}

}  // namespace series_test
