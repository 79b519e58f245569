#pragma once
// TFirFilter: a linear-phase FIR filter for one filtering pass over a wave file. It turns the
// frame's FilterSettings into L odd taps (39 to 9999): low pass, high pass, band pass and notch
// by the window method (two modulated sinc branches under a Hanning window), a custom response
// by frequency sampling of a response text file on a 32768-point spectrum. An overall gain in
// dB (limited to ±90) scales the output.
//
// Built on the stack of one pass and destroyed at its end; owns its coefficient, history and
// work arrays and its sample blocks. GUI thread only. A custom design whose response file cannot
// be read shows the reader's message and leaves the filter undesigned (IsDesigned() false), so
// the pass changes no sample; a failed allocation and a type outside 0 … 4 do the same.
#include <string>

#include "wavedata/FilterSettings.h"
#include "wavedata/TWaveFormat.h"

class TSampleBlock;

// Where the custom design finds what it needs beyond the settings: the program ini file, whose
// [Filter] ExportCoefficients = 1 asks for the coefficients to be written to a text file after
// each custom design. Empty: no export.
struct FirDesignContext {
    std::string programIniPath;
};

class TFirFilter {
public:
    static constexpr int kMinTaps = 39;
    static constexpr int kMaxTaps = 9999;
    static constexpr int kDesignFftSize = 32768;

    TFirFilter(TWaveFormat format, FilterSettings settings, const FirDesignContext& context = {});
    ~TFirFilter();
    TFirFilter(const TFirFilter&) = delete;
    TFirFilter& operator=(const TFirFilter&) = delete;

    // Gain limited to −90 … +90 dB (NaN counts as 0 dB); m_Gain = 10^(dB/20).
    void SetGain(float db);
    // Window-method design for types 0 to 3; nothing for the custom type or without taps.
    void DesignWindowed();
    // Frequency-sampling design of the custom type from FilterFilename; false (and the filter
    // left undesigned) when the file is refused or memory runs out.
    bool DesignFromResponse();

    // True when coefficients exist and the design succeeded: the pass may filter.
    bool IsDesigned() const { return m_pCoefficients != nullptr && m_bDesigned; }

    TWaveFormat m_Format;
    FilterSettings m_Settings;
    int m_NumTaps = 0;
    float m_GainDb = 0.0f;
    float m_Gain = 1.0f;
    float* m_pCoefficients = nullptr;
    float* m_pHistoryLeft = nullptr;
    float* m_pHistoryRight = nullptr;
    TSampleBlock* m_pInputLeft = nullptr;
    TSampleBlock* m_pInputRight = nullptr;
    TSampleBlock* m_pOutputLeft = nullptr;
    TSampleBlock* m_pOutputRight = nullptr;
    float* m_pWorkLeft = nullptr;
    float* m_pWorkRight = nullptr;

private:
    // Multiplies the taps by the unnormalised Hanning window of length L.
    bool ApplyHanningWindow();
    void ExportCoefficients() const;

    FirDesignContext m_Context;
    bool m_bDesigned = false;
};

// The tap count actually used for a requested one: limited to 39 … 9999 and made odd.
int FirTapCount(int requested);
