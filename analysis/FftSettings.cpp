/*
 * Builds the first-start settings record by assigning each field explicitly over the member
 * initialisers, which differ in places: FFTsize starts at 0, which IsFftSize rejects, and becomes
 * 8192 (2^13) here.
 */
#include "analysis/FftSettings.h"

FftSettings FftSettings::Defaults() {
    FftSettings s{};
    s.Format.Set(48000, 1, 2, false);
    s.FFTsize = 8192;
    s.DecimationRatio = 1;
    s.ApplyLowPassFilter = 0;
    s.AverageBlocks = 1;
    s.AverageType = 0;
    s.AverageMode = 0;
    s.AverageSpeed = 1;
    s.SmoothingWindow = 4;
    s.SmoothingWindowR = 4;
    s.OverlapPercent = 50;
    s.ChannelProcessing = 0;
    s.DelayChannel = 0;
    s.DelayTimeMsec = 0.0f;
    s.DelaySamples = 0;
    s.EnableOverloadDetection = 1;
    s.ExcludeOverloadFlag = 0;
    s.SamplingRateCorrectionFactor = 1.0f;
    s.IndependentScalingAndCalibration = 0;
    s.KaiserWindowAlpha = 5.0f;
    s.ForceWindowWidth = 50.0f;
    s.ExponentialWindowTimeConstant = 10.0f;
    return s;
}
