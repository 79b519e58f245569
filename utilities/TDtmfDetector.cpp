/*
 * Decodes keys from eight tone levels per block and collects them as text. ProcessSpectrum looks
 * the levels up in the spectrum and passes them to ProcessLevels, which picks the two strongest,
 * finds their key and times how long it lasts. Init must run first, since it fills the tone
 * frequencies used for the lookup. Block times are in milliseconds and should rise.
 */
#include "utilities/TDtmfDetector.h"

#include <cstring>

#include "analysis/TSpectralData.h"

namespace {

// Indexed by row, then column: m_Tones 0 to 3 are the rows and 4 to 7 the columns.
constexpr char kKeys[4][4] = {{'1', '2', '3', 'A'}, {'4', '5', '6', 'B'}, {'7', '8', '9', 'C'}, {'*', '0', '#', 'D'}};

}  // namespace

void TDtmfDetector::Init(float threshold, int32_t minimumToneLength, int32_t minimumGap) {
    m_Threshold = threshold;
    m_MinimumToneLength = minimumToneLength;
    m_MinimumGap = minimumGap;
    m_ToneStart = 0;
    m_LastKeyEnd = 0;
    m_GapReference = 0;
    m_ToneDuration = 0;
    m_CurrentKey = ' ';
    m_ToneKey = ' ';
    std::memset(m_KeyText, 0, sizeof m_KeyText);
    for (int i = 0; i < 4; ++i) {
        m_Tones[i] = {kDtmfRowFrequencies[i], kNoLevel, 0};
        m_Tones[4 + i] = {kDtmfColumnFrequencies[i], kNoLevel, 0};
    }
}

bool TDtmfDetector::ProcessSpectrum(const TSpectralData* spectrum, int32_t timeMs) {
    if (!spectrum) return false;
    // The newest block's levels: the live values where the spectrum forms them (peak hold on),
    // else its average, which over one block (as the analysis averages) is that block.
    const bool live = spectrum->m_PeakHoldMode != 0;
    float levels[kToneCount];
    for (int i = 0; i < kToneCount; ++i)
        levels[i] = spectrum->GetValue(spectrum->FrequencyToBin(m_Tones[i].Frequency), live);
    return ProcessLevels(levels, timeMs);
}

void TDtmfDetector::SelectStrongestTones() {
    // The strongest and the second strongest in one pass: a tie keeps the lower index.
    int best = -1, second = -1;
    for (int i = 0; i < kToneCount; ++i) {
        const float level = m_Tones[i].Level;
        if (level <= kNoLevel) continue;
        // Levels -20, -30, -10 leave index 2 as best and index 0 as second, because the old best
        // moves down when it is beaten.
        if (best < 0 || level > m_Tones[best].Level) {
            second = best;
            best = i;
        } else if (second < 0 || level > m_Tones[second].Level) {
            second = i;
        }
    }
    if (best >= 0) m_Tones[best].Selected = 1;
    if (second >= 0) m_Tones[second].Selected = 1;
}

void TDtmfDetector::AppendKey(char key) {
    const size_t length = std::strlen(m_KeyText);
    if (length < size_t(kKeyTextSize - 1)) {
        m_KeyText[length] = key;
        m_KeyText[length + 1] = '\0';
        return;
    }
    // With the text full at 999 characters, 998 move down one place, the new key goes to index 998
    // and the terminator at 999 stays put.
    std::memmove(m_KeyText, m_KeyText + 1, size_t(kKeyTextSize - 2));
    m_KeyText[kKeyTextSize - 2] = key;
}

bool TDtmfDetector::ProcessLevels(const float* levels, int32_t t) {
    if (m_GapReference < 0) m_GapReference = 0;
    if (t < 0) t = 0;
    if (t < m_GapReference) m_GapReference = t - 100;

    for (int i = 0; i < kToneCount; ++i) {
        m_Tones[i].Level = levels[i];
        m_Tones[i].Selected = 0;
    }
    SelectStrongestTones();

    m_CurrentKey = ' ';
    int row = -1;
    int column = -1;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // At most two tones are selected, so at most one pair matches. Two row tones or two
            // column tones give no key.
            if (m_Tones[r].Selected && m_Tones[4 + c].Selected) {
                m_CurrentKey = kKeys[r][c];
                row = r;
                column = c;
            }
        }
    }
    // The blank test must come first: without a key, row and column are -1 and must not be used as
    // indexes.
    const bool keyPresent =
        m_CurrentKey != ' ' && m_Tones[row].Level >= m_Threshold && m_Tones[4 + column].Level >= m_Threshold;

    if (keyPresent) {
        m_ToneKey = m_CurrentKey;
        if (m_ToneStart != 0) {
            // Measured between block times. Key blocks at 100, 130 and 160 ms give 60, which a
            // silent block at 190 accepts if the minimum is 50.
            m_ToneDuration = t - m_ToneStart;
        } else if (t > m_GapReference + m_MinimumGap) {
            m_ToneStart = t;
            m_ToneDuration = 0;
        }
        return false;
    }
    // A tone seen in a single block has duration 0 and is rejected even when the minimum length is
    // 0.
    if (m_ToneDuration <= 0 || m_ToneDuration < m_MinimumToneLength) {
        m_ToneStart = 0;
        m_LastKeyEnd = 0;
        m_ToneDuration = 0;
        return false;
    }
    m_LastKeyEnd = t;
    // Zeroing the duration keeps a second silent block from appending the same key again.
    m_ToneDuration = 0;
    AppendKey(m_ToneKey);
    return true;
}
