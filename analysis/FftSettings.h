#pragma once
// The analyzer's sampling format and how blocks are transformed and averaged. The frame owns
// one and the settings sheet edits a copy; the engine reads it whenever it builds the processing
// chain and when spectrum objects are created. A plain value record: copied and compared whole.
#include <cstdint>
#include <tuple>

#include "wavedata/TWaveFormat.h"

// The ranges of the two settings that size every sample block (DecimationRatio × FFTsize).
inline constexpr int32_t kFftSizeMin = 32;
inline constexpr int32_t kFftSizeMax = 1048576;
inline constexpr uint16_t kDecimationRatioMax = 50;

// The FFT sizes the analyzer offers: the powers of two from kFftSizeMin to kFftSizeMax. Every
// route that takes a size from outside (a command, an automation call, a configuration file)
// asks this.
constexpr bool IsFftSize(int64_t size) {
    return size >= kFftSizeMin && size <= kFftSizeMax && (size & (size - 1)) == 0;
}

// The sampling rates the analyzer offers, in the order its lists show them; each list keeps
// those the input device accepts.
inline constexpr int kSamplingRateCount = 20;
inline constexpr int32_t kSamplingRates[kSamplingRateCount] = {4000,  5512,  6000,   8000,   11025,  12000, 16000,
                                                               22050, 24000, 32000,  44100,  48000,  50000, 64000,
                                                               88200, 96000, 100000, 176400, 192000, 200000};

struct FftSettings {
    TWaveFormat Format;                            // channels, rate and bytes per sample of the analyzer
    int32_t FFTsize = 0;                           // points per FFT, a power of two from 32 to 1048576
    uint16_t DecimationRatio = 1;                  // blocks of DecimationRatio × FFTsize samples, 1 to 50
    uint8_t ApplyLowPassFilter = 0;                // decimate through the anti-alias filter (else drop)
    int32_t AverageBlocks = 1;                     // blocks averaged; 100000 means "Infinite"
    uint16_t AverageType = 0;                      // 0 Exponential, 1 Linear, 2 Vector
    uint16_t AverageMode = 0;                      // 0 free run (blocks), 1 sound level meter
    uint16_t AverageSpeed = 0;                     // sound level meter: 0 Off, 1 Fast, 2 Medium, 3 Slow, 4 Forever
    uint16_t SmoothingWindow = 0;                  // window type of the left channel, 0 to 11
    uint16_t SmoothingWindowR = 0;                 // window type of the right channel
    uint16_t OverlapPercent = 0;                   // overlap of successive blocks from stored data
    uint16_t ChannelProcessing = 0;                // channel-processing mode 0 to 13
    uint16_t DelayChannel = 0;                     // channel that is delayed: 0 left, 1 right
    float DelayTimeMsec = 0.0f;                    // processing delay of that channel in milliseconds
    int32_t DelaySamples = 0;                      // the delay in samples, set when acquisition starts
    uint8_t EnableOverloadDetection = 0;           // watch the input for overload
    uint8_t ExcludeOverloadFlag = 0;               // leave overloaded blocks out
    float SamplingRateCorrectionFactor = 1.0f;     // multiplier of the nominal rate on every frequency axis
    uint8_t IndependentScalingAndCalibration = 0;  // the right channel has its own scaling and window
    float KaiserWindowAlpha = 5.0f;                // α of the Kaiser window
    float ForceWindowWidth = 50.0f;                // width of the Force window in percent
    float ExponentialWindowTimeConstant = 10.0f;   // decay constant of the Exponential window

    // The first-start values.
    static FftSettings Defaults();

    // Whole-record comparison; the format compares by its given values (the derived ones follow).
    bool operator==(const FftSettings& o) const;

private:
    auto Fields() const {
        return std::tie(Format.NumChannels, Format.SamplingRate, Format.BytesPerSample, Format.IsFloat, FFTsize,
                        DecimationRatio, ApplyLowPassFilter, AverageBlocks, AverageType, AverageMode, AverageSpeed,
                        SmoothingWindow, SmoothingWindowR, OverlapPercent, ChannelProcessing, DelayChannel,
                        DelayTimeMsec, DelaySamples, EnableOverloadDetection, ExcludeOverloadFlag,
                        SamplingRateCorrectionFactor, IndependentScalingAndCalibration, KaiserWindowAlpha,
                        ForceWindowWidth, ExponentialWindowTimeConstant);
    }
};

inline bool FftSettings::operator==(const FftSettings& o) const { return Fields() == o.Fields(); }
