/*
 * Slides a weighted sum over a work buffer that holds carried-over frames followed by the new
 * block, moving the window by the ratio after each output. Prepare must succeed before Process
 * yields anything. m_Have and m_Next keep the state between calls, and Reset returns them to the
 * start.
 */
#include "audio/StreamDecimator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "wavedata/SampleForm.h"
#include "wavedata/SharedUtilities.h"

bool StreamDecimator::Prepare(int ratio, unsigned channels, uint32_t maxFrames) {
    // Cleared first, so that after a failed Prepare Process returns 0.
    m_Ratio = 0;
    m_Taps.clear();
    m_Work.clear();
    if (ratio < 2 || channels == 0 || maxFrames == 0) return false;
    const unsigned length = GetDecimationFilterLength(static_cast<unsigned>(ratio));
    try {
        std::vector<float> taps(length, 0.0f);
        DesignDecimationTaps(taps.data(), length, ratio);
        m_Taps.assign(taps.begin(), taps.end());
        m_Work.assign(size_t(length - 1 + maxFrames) * channels, 0.0);
    } catch (const std::bad_alloc&) {
        m_Taps.clear();
        m_Work.clear();
        return false;
    }
    m_Ratio = ratio;
    m_Channels = channels;
    m_MaxFrames = maxFrames;
    Reset();
    return true;
}

void StreamDecimator::Reset() {
    std::fill(m_Work.begin(), m_Work.end(), 0.0);
    // One frame short of a window, so the first input frame already completes an output.
    m_Have = m_Taps.empty() ? 0 : static_cast<uint32_t>(m_Taps.size() - 1);
    m_Next = 0;
}

uint32_t StreamDecimator::Process(const double* in, uint32_t frames, double* out) {
    if (m_Ratio < 2) return 0;
    frames = std::min(frames, m_MaxFrames);
    const unsigned ch = m_Channels;
    const uint32_t taps = static_cast<uint32_t>(m_Taps.size());
    std::memcpy(&m_Work[size_t(m_Have) * ch], in, sizeof(double) * frames * ch);
    m_Have += frames;

    uint32_t produced = 0;
    // With 5 taps, ratio 3 and 4 silent frames held, a block of 4 gives windows at 0 and 3; the
    // next at 6 would need 11 frames of 8, so 2 are kept.
    while (m_Next + taps <= m_Have) {
        const double* window = &m_Work[size_t(m_Next) * ch];
        for (unsigned c = 0; c < ch; ++c) {
            double sum = 0.0;
            for (uint32_t k = 0; k < taps; ++k) sum += m_Taps[k] * window[size_t(k) * ch + c];
            out[size_t(produced) * ch + c] = sum;
        }
        ++produced;
        m_Next += m_Ratio;
    }
    // Keep the frames from the next window on (fewer than taps), at the front.
    if (m_Next >= m_Have) {
        // The step went past the held frames: with m_Next 10 and m_Have 5, the next 5 input frames
        // are skipped.
        m_Next -= m_Have;
        m_Have = 0;
    } else {
        const uint32_t keep = m_Have - m_Next;
        std::memmove(&m_Work[0], &m_Work[size_t(m_Next) * ch], sizeof(double) * keep * ch);
        m_Have = keep;
        m_Next = 0;
    }
    return produced;
}
