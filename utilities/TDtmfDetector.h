#pragma once
// TDtmfDetector: turns a sequence of spectra, one per block and block time, into the DTMF keys
// pressed. Each block's two strongest of the eight tones form the current key when they are a row
// tone and a column tone and both reach the threshold; a key held for at least the minimum tone
// length is accepted when the first block without it arrives, and its character is appended to the
// key text (at most 999 characters: further keys push the oldest out).
//
// One detector a channel, made for one analysis; plain data, no allocation, GUI thread.
#include <cstdint>

#include "analysis/DtmfFrequencies.h"

class TSpectralData;

struct DtmfTone {
    float Frequency;   // Hz
    float Level;       // dB of the latest block
    uint8_t Selected;  // one of the latest block's two strongest tones
};

class TDtmfDetector {
public:
    static constexpr int kToneCount = 8;
    static constexpr int kKeyTextSize = 1000;
    static constexpr float kNoLevel = -999.9f;  // a level at or below this does not count

    // Sets threshold, minimum tone length and minimum gap (ms), clears the times, the current key
    // and the key text, and fills the tone table (rows 697..941 Hz, then columns 1209..1633 Hz).
    void Init(float threshold, int32_t minimumToneLength, int32_t minimumGap);
    // Feeds the newest block's levels at `timeMs`; true when a key was appended. False and
    // nothing done without a spectrum.
    bool ProcessSpectrum(const TSpectralData* spectrum, int32_t timeMs);
    // The same step on the eight levels (dB) in tone-table order.
    bool ProcessLevels(const float* levels, int32_t timeMs);

    const char* KeyText() const { return m_KeyText; }

    float m_Threshold = 0.0f;
    int32_t m_MinimumToneLength = 0;
    int32_t m_MinimumGap = 0;
    int32_t m_ToneStart = 0;   // 0 when no tone runs
    int32_t m_LastKeyEnd = 0;  // time the last key was accepted, 0 after a rejected tone
    int32_t m_GapReference = 0;
    int32_t m_ToneDuration = 0;
    char m_CurrentKey = ' ';  // the key of the latest block, a blank when none
    // The key of the running tone's latest block that had one: what an accepted tone appends, so
    // that a key followed by silence (whose block decodes no key) still adds its own character.
    char m_ToneKey = ' ';
    char m_KeyText[kKeyTextSize] = {};
    DtmfTone m_Tones[kToneCount] = {};

private:
    void SelectStrongestTones();
    void AppendKey(char key);
};
