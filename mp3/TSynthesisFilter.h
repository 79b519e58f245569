#pragma once
// The polyphase synthesis filterbank of MPEG audio: each call turns one time slot of 32
// subband samples into 32 PCM samples, scales them, clips them to 16 bits and puts them into
// the output sink under the filter's output channel. A playback run has one filter per output
// channel; a filter belongs to the playback thread that decodes into it. Nothing allocates.
//
// The V history of the standard is kept as two halves of 16 columns of 32 values. A slot's new
// V values go to the write column, its first half (V0..V31) into the current half and its
// second half (V32..V63) into the other one, and the current half changes every slot. So the
// 16 values that output sample j sums are entry j of the 16 columns of the current half, the
// column k slots old being the write column plus k (mod 16). The window table is stored 16
// coefficients per output sample with the signs of the V symmetry folded in; the windowing
// reads a copy of it by age, 32 outputs at a time, so that a column multiplies a run of
// coefficients and all 32 sums grow in vectors.
#include <cstdint>

class TAudioSink;
struct Mp3Kernels;

class TSynthesisFilter {
public:
    static constexpr float kDefaultScale = 32768.0f;

    TSynthesisFilter(int outputChannel, float scale = kDefaultScale);

    // Clears the history and the inputs (after a seek).
    void Reset();

    // The subband samples of the next slot; they start at zero and are cleared by Synthesise.
    void InputSample(int subband, float value) { m_Input[subband] = value; }
    void InputSlot(const float* samples);

    // Matrixing, windowing and output of 32 samples into `sink`; then the next slot.
    void Synthesise(TAudioSink& sink);
    // The same for `count` slots of 32 subband samples in turn, as InputSlot and Synthesise for
    // each would, with the matrixing of several slots side by side.
    void SynthesiseSlots(const float (*slots)[32], int count, TAudioSink& sink);

    int OutputChannel() const { return m_OutputChannel; }
    float Scale() const { return m_Scale; }

    // The window coefficients in reading order: entry 16 j + k weighs the history value of
    // output sample j that is k slots old.
    static const float* Window();

private:
    // Stores a matrixed slot's 64 history values (the columns of the current and the other
    // half) at the write position, windows it, puts the samples out and moves on to the next slot.
    void Emit(const float* columns, const Mp3Kernels& kernels, TAudioSink& sink);

    alignas(16) float m_History[2][16][32];  // [half][column][output sample]
    int m_Half = 0;                          // the half in current use
    int m_WritePosition = 15;                // column of the next slot, counting down
    float m_Input[32];
    int m_OutputChannel;
    float m_Scale;
};
