#pragma once
// The signal generator's waveform builder: the output format rule, the length rule of the
// signal buffer and the synthesis of every waveform. The generator does not synthesise in real
// time: a build computes the whole signal of both channels into a new TWaveData, which the
// output then plays, looping or once. Every waveform is computed sample by sample as integer
// values in the buffer's own width, most with a triangular dither of one least significant bit.
//
// Use: on the GUI thread the generator window renews its format (UpdateFormat) and takes a copy
// of everything a build reads (TakeBuildCopy); a WaveformBuilder made from that copy runs the
// build on the build thread (WaveformBuildThread) or, for a caller that waits, on its own. The
// builder touches nothing but the copy, the new buffer and the user-defined files it opens, and
// reports through the BuildControl's abort request and progress callback. The boxes shown while
// it builds (a user file that cannot be opened, no memory for the buffer, a damaged file) are
// collected into the result, in order, for the GUI thread to show.
//
// Arithmetic: double precision unless a step says single; "float(x)" rounds x to single
// precision at that point. Lengths are 64-bit, so no setting wraps them; a signal that no buffer
// can hold gets the insufficient-memory message. Settings that only an edited configuration file
// can hold and that leave a waveform without a defined value (a period under two frames, a sweep,
// dwell or key time of no frames, a tone of 0 Hz among multiple tones) leave that channel silent.
// Silence is the zero level: 127 for 8-bit samples, else 0. 8-bit waveforms centre on it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/GeneratorFormat.h"
#include "audio/GeneratorRandom.h"
#include "audio/GeneratorSettings.h"
#include "audio/PinkNoiseRecording.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/TWaveData.h"
#include "wavedata/TWaveFormat.h"

class TWaveFile;

// What the output format rule reads of the analyzer.
struct AnalyzerOutputSettings {
    TWaveFormat Format;               // the analyzer's sampling format
    int32_t SoundCardDriverMode = 0;  // 0 wave-audio, 1 callback driver
    bool InputIsDaqModule = false;    // the input port exists and is the DAQ module
};

// Everything one build reads, copied on the GUI thread as the build starts.
struct SignalBuildRequest {
    GeneratorSettings Settings;                           // FSVoltage above 0
    GeneratorFormat Format;                               // UpdateFormat's result
    std::shared_ptr<const PinkNoiseRecording> PinkNoise;  // null: pink noise stays silent
    uint32_t BuildNumber = 0;                             // set by the build thread
};

enum class BuildOutcome {
    Built,        // the signal is complete, or silent after the frame where an abort was seen
    Aborted,      // the abort request ended the build before the signal existed: no signal
    OutOfMemory,  // no buffer could be had: no signal, and the previous one is gone too
};

struct SignalBuildResult {
    BuildOutcome Outcome = BuildOutcome::Aborted;
    std::unique_ptr<TWaveData> Signal;  // Built only: valid length and capacity Length, position 0
    uint32_t Length = 0;                // the signal length in frames
    uint32_t BuildNumber = 0;
    // Built only: an abort request ended a waveform loop, so the signal is silent from that frame
    // on (and its later channels are silent).
    bool Interrupted = false;
    std::vector<platform::MessageBoxRequest> Messages;  // to show on the GUI thread, in order

    // Whether the window is told that the build is done (and swaps the new signal in).
    bool DoneNotice() const { return Outcome == BuildOutcome::Built; }
};

// How a build is steered; both are used on the thread that builds.
struct BuildControl {
    const std::atomic<bool>* AbortRequest = nullptr;  // polled before every frame; null: never
    std::function<void(int percent)> Progress;        // 0 to 99, every 1000th frame of each loop
};

class WaveformBuilder {
public:
    static constexpr uint32_t kProgressFrames = 1000;
    static constexpr const char* kNoMemoryMessage =
        "Signal Generator - insufficient memory available to build selected waveform.";
    static constexpr const char* kOpenFailedFormat = "Generator - Failure opening file: %s";

    // --- GUI thread ----------------------------------------------------------------------
    // The generator format: the analyzer's rate, width and channels; the DAQ module on the
    // callback driver raises a rate below 48000 to 48000; then the user-defined files of the
    // channels whose waveform is 13 (each opened as a file-mode wave and closed again): the only
    // file that opens gives rate and width; with both, the left file's rate and width, the right
    // one's when its rate is higher or its width larger, and two channels.
    static GeneratorFormat UpdateFormat(const GeneratorSettings& settings, const AnalyzerOutputSettings& analyzer);
    // The copy a build works on. A full-scale voltage at or below 0 is first set to 1.0 in the
    // record itself.
    static SignalBuildRequest TakeBuildCopy(GeneratorSettings& record, const GeneratorFormat& format,
                                            std::shared_ptr<const PinkNoiseRecording> pinkNoise);

    // --- Length rules (any thread) -----------------------------------------------------------
    // The frames one channel's waveform needs at `format`'s rate; a user-defined file is opened
    // (file mode) for its frame count, 0 when it cannot be. Pink noise without a recording
    // needs one second.
    static int64_t GetChannelLength(const GeneratorChannelSettings& channel, const TWaveFormat& format,
                                    const PinkNoiseRecording* pinkNoise);
    // The smallest whole number of repetitions of `frames` that passes one second (frames itself
    // from one second on); 0 or less gives one second.
    static int64_t FitLengthToRate(int64_t frames, uint32_t rate);
    // The length of whole cycles of `frequency` (Hz) nearest below `frames`, at least one cycle,
    // rounded up to even; `frames` itself when that is no shorter, or for 0.1 Hz or less.
    static int64_t FitLengthToCycles(double frequency, int64_t frames, uint32_t rate);
    // The number of steps of the frequency-step waveform (at least 1) and, in octave mode, the
    // band index of its first step in *startIndex (-1 otherwise or below the first band).
    static int64_t CountFrequencySteps(const FreqStepSettings& step, int64_t* startIndex);

    // --- The build (the thread that builds) --------------------------------------------------
    WaveformBuilder(const SignalBuildRequest& request, const BuildControl& control);
    WaveformBuilder(const WaveformBuilder&) = delete;
    WaveformBuilder& operator=(const WaveformBuilder&) = delete;

    SignalBuildResult BuildWaveform();

private:
    // One channel's sample form: full-scale limits, the zero level and what the storage holds.
    struct Form {
        int64_t max, min, zero;
        int64_t lowest, highest;
        double range() const { return double(max - zero); }
    };

    bool ShouldAbort();
    // Polls the abort request before frame `i` of a loop of `count` frames and reports progress
    // every 1000th frame; false (and every later loop skipped) once the request is seen.
    bool NextFrame(uint64_t i, uint64_t count);
    float Dither();
    // float value + dither (when asked), rounded half away from zero.
    int64_t Rounded(float value, bool dither);
    void Put(uint64_t frame, int64_t value);
    void PutZero(uint64_t frame) { Put(frame, m_Form.zero); }
    // Dithered tone value float(x x range x (a x gain) + zero), rounded.
    int64_t ToneValue(double x, double gain);

    void BuildChannel(const GeneratorChannelSettings& channel);
    void BuildWhiteNoise();
    void BuildPinkNoise();
    void BuildNoiseBurst(const NoiseBurstSettings& burst);
    void BuildTone1kHz();
    void BuildMultipleTones(const MultitoneSettings& tones);
    void BuildToneBurst(const ToneBurstSettings& burst);
    void BuildImdTones(const ImdSettings& imd);
    void BuildFreqSweep(const FreqSweepSettings& sweep);
    // Raises the logarithmic sweep's slope until its end frequency reaches the stop frequency;
    // false when an abort ended the waveform.
    bool RefineLogSweepSlope(int64_t n, double lo, double hi, double* slope);
    void BuildLevelSweep(const LevelSweepSettings& sweep);
    void BuildSawtooth(const SawtoothSettings& saw);
    void BuildTriangular(const TriangularSettings& triangle);
    void BuildPulse(const PulseSettings& pulse);
    void BuildSquare(const SquareSettings& square);
    void BuildUserDefined(const UserDefinedSettings& user);
    void BuildDtmf(const DtmfSettings& dtmf);
    void BuildDigitalZero();
    void BuildFreqStep(const FreqStepSettings& step);
    // Copies frames [0, period) of the channel again and again up to the buffer's end, when the
    // buffer holds at least two whole periods.
    void RepeatPeriod(uint64_t period);
    void CopyLeftToRight();

    // Pink noise: the recording's sample k and the count after which k wraps (0: none).
    int16_t PinkSample(uint64_t k) const;
    uint64_t PinkCount() const;
    double WhiteValue(int r) const;
    double PinkValue(int16_t s) const;
    int64_t FromLevel(double value) const;  // zero - trunc(value), for the noise forms

    const SignalBuildRequest& m_Request;
    const BuildControl& m_Control;
    std::unique_ptr<TWaveData> m_pSignal;
    uint64_t m_Frames = 0;
    uint32_t m_Rate = 0;
    Form m_Form{};
    GeneratorRandom m_Random;
    int m_Channel = 0;
    float m_Amplitude = 1.0f;
    bool m_Aborted = false;
};
