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
class TWaveFile;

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

    // One step of a filtering pass: frames p … p + count − 1 of the processed channels (channel 0
    // with doLeft, channel 1 with doRight in a stereo format), each output frame centred on its
    // input frame (no delay). The (L − 1) ÷ 2 frames before p come from the channel's history,
    // silence at the start of a pass; those after the step are read from the wave, silence
    // beyond its end. Integer results are truncated toward zero and limited to full scale.
    // False, with the wave unchanged for that channel, without a wave, a design or a count, or
    // when the step's blocks cannot be made or the wave cannot be read or written.
    bool FilterBlock(TWaveFile* wave, unsigned p, int count, bool doLeft, bool doRight);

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
    // Per channel, a step's input frames relative to the zero level, times the gain (that product
    // in single precision), as doubles; owned, made with the step's blocks.
    double* m_pWorkLeft = nullptr;
    double* m_pWorkRight = nullptr;

private:
    // The channel's input, work and output of a step of `count` frames, made again when the
    // step length changes; false when they cannot be made.
    bool PrepareStepBlocks(int channel, int count);
    bool FilterChannel(TWaveFile* wave, unsigned p, int count, int channel);
    // Multiplies the taps by the unnormalised Hanning window of length L.
    bool ApplyHanningWindow();
    void ExportCoefficients() const;

    FirDesignContext m_Context;
    bool m_bDesigned = false;
};

// The tap count actually used for a requested one: limited to 39 … 9999 and made odd.
int FirTapCount(int requested);
