// The Processing Settings sheet's pure rules: page orders, help topics, the records' defaults,
// the whole-record comparisons, the right channel's copy of the left one, the module range
// choice, and the FFT and I/O Device pages' read-outs and checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/OperatingMode.h"
#include "app/DevicePageRules.h"
#include "app/FftPageRules.h"
#include "app/ProcessingSettingsRules.h"

// The flag adds pages 6 and 7, each straight after its partner: 6 follows 1 and 7 follows 3, in
// both orders. The check order isn't the tab order: page 5 is last among the tabs but is checked
// before page 3. A new page code needs a place in all four lists.
TEST(ProcessingSettingsRules, TabAndCheckOrdersPutTheDevicePageBeforeCalibration) {
    EXPECT_EQ(SettingsPageTabOrder(false), (std::vector<int>{0, 1, 3, 2, 4, 5}));
    EXPECT_EQ(SettingsPageTabOrder(true), (std::vector<int>{0, 1, 6, 3, 7, 2, 4, 5}));
    EXPECT_EQ(SettingsPageCheckOrder(false), (std::vector<int>{0, 1, 5, 3, 2, 4}));
    EXPECT_EQ(SettingsPageCheckOrder(true), (std::vector<int>{0, 1, 6, 5, 3, 7, 2, 4}));
}

// Pages 1 and 6 share topic 360, and pages 3 and 7 share topic 750. Codes on either side of the
// range 0 to 7, here -1 and 8, give 0 instead of a neighbour's topic.
TEST(ProcessingSettingsRules, EachPageHasItsHelpTopic) {
    const struct {
        int code, context;
    } rows[] = {{0, 240}, {1, 360}, {6, 360}, {2, 400}, {3, 750}, {7, 750}, {4, 435}, {5, 410}, {-1, 0}, {8, 0}};
    for (const auto& row : rows) EXPECT_EQ(SettingsPageHelpContext(row.code), row.context) << row.code;
}

// The fields are first filled with values that differ from the defaults, so a field that still
// holds its value after the reset was really left alone and did not merely match its default.
TEST(ProcessingSettingsRules, FftDefaultsKeepTheRightWindowProcessingAndWindowParameters) {
    FftSettings fft;
    fft.Format.Set(96000, 2, 3, false);
    fft.FFTsize = 1024;
    fft.DecimationRatio = 7;
    fft.AverageBlocks = 50;
    fft.AverageMode = 1;
    fft.SmoothingWindow = 2;
    fft.SmoothingWindowR = 9;
    fft.ChannelProcessing = 6;
    fft.KaiserWindowAlpha = 3.0f;
    fft.ForceWindowWidth = 20.0f;
    fft.ExponentialWindowTimeConstant = 4.0f;
    fft.IndependentScalingAndCalibration = 1;
    fft.DelayTimeMsec = 12.5f;

    // The copy is taken before either reset, so both values of the flag start from the same filled
    // record. With true the sample format survives (96000 Hz, 2 channels, 3 bytes); with false it
    // goes back to 48000 Hz, mono, 2 bytes.
    FftSettings locked = fft;
    ResetFftSettingsDefaults(locked, true);
    EXPECT_EQ(locked.Format.SamplingRate, 96000u);
    EXPECT_EQ(locked.Format.NumChannels, 2);
    EXPECT_EQ(locked.Format.BytesPerSample, 3);

    ResetFftSettingsDefaults(fft, false);
    EXPECT_EQ(fft.Format.SamplingRate, 48000u);
    EXPECT_EQ(fft.Format.NumChannels, 1);
    EXPECT_EQ(fft.Format.BytesPerSample, 2);
    EXPECT_EQ(fft.Format.MaxSample, 32767);
    // The 16-bit range is symmetric about the zero level: the lower limit is -32767, not the
    // type's own minimum of -32768.
    EXPECT_EQ(fft.Format.MinSample, -32767);
    EXPECT_EQ(fft.Format.ZeroLevel, 0);
    EXPECT_EQ(fft.FFTsize, 8192);
    EXPECT_EQ(fft.DecimationRatio, 1);
    EXPECT_EQ(fft.ApplyLowPassFilter, 1);
    EXPECT_EQ(fft.AverageBlocks, 4);
    EXPECT_EQ(fft.AverageMode, 0);
    EXPECT_EQ(fft.SmoothingWindow, 4);
    EXPECT_EQ(fft.OverlapPercent, 75);
    EXPECT_EQ(fft.DelayTimeMsec, 0.0f);
    EXPECT_EQ(fft.EnableOverloadDetection, 1);
    EXPECT_EQ(fft.IndependentScalingAndCalibration, 0);
    // From here on the expected values are the ones filled in above, not defaults: the reset must
    // not write these five fields.
    EXPECT_EQ(fft.SmoothingWindowR, 9);
    EXPECT_EQ(fft.ChannelProcessing, 6);
    EXPECT_EQ(fft.KaiserWindowAlpha, 3.0f);
    EXPECT_EQ(fft.ForceWindowWidth, 20.0f);
    EXPECT_EQ(fft.ExponentialWindowTimeConstant, 4.0f);
}

TEST(ProcessingSettingsRules, TriggerAndRunControlDefaults) {
    TriggerSettings t;
    t.Enable = 1;
    t.Channel = 2;
    t.Threshold = 70.0f;
    t.DelayMsec = 100.0f;
    t.StartSigGenOnTrigger = 1;
    t.bPromptUserToAccept = 1;
    ResetTriggerDefaults(t);
    EXPECT_EQ(t.Enable, 0);
    EXPECT_EQ(t.Channel, 0);
    EXPECT_EQ(t.Threshold, 25.0f);
    EXPECT_EQ(t.DelayMsec, 5.0f);
    EXPECT_EQ(t.DelayPctFFT, 25.0f);
    // The two flags set above stay at 1, as the reset leaves them alone. The run control reset
    // below differs: it clears its flags along with the mode.
    EXPECT_EQ(t.StartSigGenOnTrigger, 1);
    EXPECT_EQ(t.bPromptUserToAccept, 1);

    RunControlSettings r;
    r.Mode = 2;
    r.bEnableSpacebar = 1;
    r.bStartMultipleInstances = 1;
    ResetRunControlDefaults(r);
    EXPECT_EQ(r.Mode, 0);
    EXPECT_EQ(r.LimitFFT, 100);
    EXPECT_EQ(r.LimitSeconds, 10.0f);
    EXPECT_EQ(r.RunDelaySeconds, 2.0f);
    EXPECT_EQ(r.UpdateIntervalMilliseconds, 100);
    EXPECT_EQ(r.bStartMultipleInstances, 0);
    EXPECT_EQ(r.bEnableSpacebar, 0);
}

TEST(ProcessingSettingsRules, AnyFieldOfAnyRecordOrDeviceChoiceCountsAsAChange) {
    const ProcessingSettingsCopy base;
    EXPECT_FALSE(ProcessingSettingsDiffer(base, base));
    using Change = void (*)(ProcessingSettingsCopy&);
    // Each change must move a field away from its default, or the row would prove nothing; the
    // power down row writes 0 and so relies on a default other than 0. The file name row sets the
    // byte at index 259 of an otherwise unchanged name, which a comparison stopping at the
    // string's end would miss. The lambdas capture nothing, which lets them convert to the plain
    // function pointer.
    const struct {
        const char* what;
        Change change;
    } rows[] = {
        {"fft", [](ProcessingSettingsCopy& c) { c.fft.ExponentialWindowTimeConstant = 1.0f; }},
        {"right scaling file", [](ProcessingSettingsCopy& c) { c.scaling[1].MicCompFilename[259] = 'x'; }},
        {"right calibration spare byte", [](ProcessingSettingsCopy& c) { c.calibration[1].Reserved2[153] = 1; }},
        {"trigger prompt", [](ProcessingSettingsCopy& c) { c.trigger.bPromptUserToAccept = 1; }},
        {"run control spacebar", [](ProcessingSettingsCopy& c) { c.runControl.bEnableSpacebar = 1; }},
        {"input device", [](ProcessingSettingsCopy& c) { c.device.InputDeviceIndex = 2; }},
        {"output device", [](ProcessingSettingsCopy& c) { c.device.OutputDeviceIndex = 1; }},
        {"driver", [](ProcessingSettingsCopy& c) { c.device.SoundCardDriverMode = 1; }},
        {"monitor", [](ProcessingSettingsCopy& c) { c.device.EnableInputMonitor = true; }},
        {"gain", [](ProcessingSettingsCopy& c) { c.device.DaqInput.DAQ_InputGain = 16; }},
        {"right IEPE", [](ProcessingSettingsCopy& c) { c.device.DaqInput.DAQ_IEPE_Right = 1; }},
        {"power down", [](ProcessingSettingsCopy& c) { c.device.DAQ_PowerDownFlag = 0; }},
    };
    for (const auto& row : rows) {
        ProcessingSettingsCopy changed;
        row.change(changed);
        EXPECT_TRUE(ProcessingSettingsDiffer(base, changed)) << row.what;
    }
}

TEST(ProcessingSettingsRules, RightChannelFollowsTheLeftButKeepsItsLevelRatioNameAndFile) {
    FftSettings fft;
    fft.SmoothingWindow = 3;
    fft.SmoothingWindowR = 8;
    ScalingSettings scaling[2] = {};
    // The values go in by the order of the struct's members, so reordering the members changes
    // what this line sets. The closing empty braces clear the file name, which is filled next.
    scaling[0] = {1, 2, 24, 1, 1, 2, 3, 1, {}};
    std::strcpy(scaling[0].MicCompFilename, "left.mic");
    std::strcpy(scaling[1].MicCompFilename, "right.mic");
    CalibrationSettings cal[2] = {};
    cal[0].IsEnabled = 1;
    cal[0].RefLevel = 94.0f;
    cal[0].RefType = 1;
    cal[0].RefUnits = 2;
    std::strcpy(cal[0].LabelLinear, "Pa");
    std::strcpy(cal[0].LabelLog, "dB SPL");
    cal[0].LabelType = 1;
    cal[0].ConversionType = 3;
    cal[0].IntegrationType = 1;
    cal[0].DAQVoltageRange = 2.5f;
    cal[0].CalCreateMode = 2;
    cal[0].TransducerSensitivityVolts = 0.05f;
    cal[0].CalVersion = 5100;
    cal[0].PctFullScale = 0.3f;
    cal[0].CalRatio = 12.0f;
    std::strcpy(cal[0].ChannelName, "Mic L");
    // The right channel gets its own values for just the fields it must keep. Everything else in
    // its record stays zero, so a field that the copy misses shows up as a difference from the
    // left.
    cal[1].PctFullScale = 0.6f;
    cal[1].CalRatio = 7.0f;
    std::strcpy(cal[1].ChannelName, "Mic R");

    CopyLeftChannelToRight(fft, scaling, cal);
    EXPECT_EQ(fft.SmoothingWindowR, 3);
    ScalingSettings expectedScaling = scaling[0];
    std::strcpy(expectedScaling.MicCompFilename, "right.mic");
    EXPECT_EQ(scaling[1], expectedScaling);
    // The expected record is built as the rule states it: the whole left record, then the three
    // kept fields put back.
    CalibrationSettings expected = cal[0];
    expected.PctFullScale = 0.6f;
    expected.CalRatio = 7.0f;
    // The whole name array is cleared before the right name goes in, so that no bytes of the left
    // name can remain behind the terminator and upset a comparison of the full record.
    std::memset(expected.ChannelName, 0, sizeof expected.ChannelName);
    std::strcpy(expected.ChannelName, "Mic R");
    EXPECT_TRUE(SameCalibrationSettings(cal[1], expected));
    EXPECT_STREQ(cal[0].ChannelName, "Mic L");
}

// The first argument, 4, is the gain in use. The recording's gain replaces it, with setRanges
// false, when a wave is open, its gain differs and the mode is not real time: an open file at 16
// gives 16 in post-processing but 4 in real time. With no wave open, a file gain of 16 is ignored.
TEST(ProcessingSettingsRules, ARecordingKeepsTheRangeItWasCalibratedAt) {
    const struct {
        bool waveOpen;
        int fileGain;
        int16_t mode;
        bool setRanges;
        uint16_t gain;
    } rows[] = {
        {false, 0, kModeRealTime, true, 4},   {false, 16, kModePostProcess, true, 4},
        {true, 4, kModePostProcess, true, 4}, {true, 16, kModePostProcess, false, 16},
        {true, 64, kModeRecorder, false, 64}, {true, 16, kModeRealTime, true, 4},
    };
    for (const auto& row : rows) {
        const DaqRangeChoice choice = ChooseDaqRange(4, row.waveOpen, row.fileGain, row.mode);
        EXPECT_EQ(choice.setRanges, row.setRanges) << row.fileGain << " " << row.mode;
        EXPECT_EQ(choice.gain, row.gain) << row.fileGain << " " << row.mode;
    }
}

TEST(FftPageRules, ReadOutsFollowRateSizeDecimationAndOverlap) {
    const struct {
        int rate, size, decimation, overlap;
        const char *line, *limit, *time;
    } rows[] = {
        {48000, 8192, 1, 0, "5.859 Hz", "24000.000 Hz", "170.67 (msecs)"},
        {0, 8192, 1, 0, "5.859 Hz", "24000.000 Hz", "170.67 (msecs)"},  // no rate counts as 48000
        {44100, 1024, 2, 50, "21.533 Hz", "11025.000 Hz", "23.22 (msecs)"},
        {192000, 32, 50, 99, "120.000 Hz", "1920.000 Hz", " 0.08 (msecs)"},
    };
    for (const auto& row : rows) {
        ResolutionTexts texts;
        ASSERT_TRUE(ComputeResolutionTexts(row.rate, row.size, row.decimation, row.overlap, &texts));
        EXPECT_EQ(texts.lineResolution, row.line) << row.rate;
        EXPECT_EQ(texts.frequencyLimit, row.limit) << row.rate;
        EXPECT_EQ(texts.timeResolution, row.time) << row.rate;
    }
    ResolutionTexts untouched{"a", "b", "c"};
    // A size or decimation of zero would mean dividing by zero, so the function returns false and
    // leaves the caller's texts as they were.
    EXPECT_FALSE(ComputeResolutionTexts(48000, 0, 1, 0, &untouched));
    EXPECT_FALSE(ComputeResolutionTexts(48000, 1024, 0, 0, &untouched));
    EXPECT_EQ(untouched.lineResolution, "a");
    // The step is one sample period: 1000 / 8000 = 0.125 ms. A rate of 0 counts as 48000 here too.
    EXPECT_FLOAT_EQ(DelayStepMilliseconds(0), 1000.0f / 48000.0f);
    EXPECT_FLOAT_EQ(DelayStepMilliseconds(8000), 0.125f);
}

TEST(FftPageRules, ChecksAcceptTheirRangesInclusiveAndRejectTheRest) {
    const std::string decimation = "The Decimation Ratio must be between 1 and 50";
    const std::string delay = "The Delay Time must be between 0 and 1000 milliseconds";
    for (long ok : {1L, 50L}) EXPECT_EQ(CheckDecimationRatio(ok), "") << ok;
    for (long bad : {0L, -1L, 51L}) EXPECT_EQ(CheckDecimationRatio(bad), decimation) << bad;
    // 0.0208333 ms is about one sample at 48000 Hz, the smallest step above zero at that rate.
    for (double ok : {0.0, 1000.0, 0.0208333}) EXPECT_EQ(CheckDelayTime(ok), "") << ok;
    // NaN compares false with both limits, so a check that only looked for values below 0 or above
    // 1000 would let it through.
    for (double bad : {-0.001, 1000.001}) EXPECT_EQ(CheckDelayTime(bad), delay) << bad;
    // A typed "nan" or "inf" is no time either.
    EXPECT_EQ(CheckDelayTime(LeadingDecimal("nan")), delay);
    EXPECT_EQ(CheckDelayTime(LeadingDecimal("inf")), delay);
    // Overlap is clamped, not refused. The top is 99 because 100 percent would leave no step
    // between blocks.
    EXPECT_EQ(LimitOverlapPercent(-5), 0);
    EXPECT_EQ(LimitOverlapPercent(150), 99);
    // Reading stops at the first character that is not part of the number. Empty text reads as 0,
    // which CheckDecimationRatio then refuses.
    EXPECT_EQ(LeadingInteger("12abc"), 12);
    EXPECT_EQ(LeadingInteger(""), 0);
}

TEST(FftPageRules, BitButtonsAndFormats) {
    EXPECT_EQ(BytesPerSampleFromButtons(true, false, false), 1u);
    EXPECT_EQ(BytesPerSampleFromButtons(false, true, false), 2u);
    EXPECT_EQ(BytesPerSampleFromButtons(false, false, true), 3u);
    EXPECT_EQ(BytesPerSampleFromButtons(false, false, false), 2u);  // a 32-bit format saves as 16 bits
    // A 32-bit format matches no button and gives 0. With no button pressed, the size read back is
    // the 2 bytes expected above.
    EXPECT_EQ(BitButtonOfFormat(32), 0);
    EXPECT_EQ(BitButtonOfFormat(24), 24);
}

TEST(DevicePageRules, SelectionSerialAndControlTestTexts) {
    EXPECT_EQ(DeviceIndexToSelect(2, 3), 2);
    // Valid indexes run from 0 to the count less one, so 3 of 3 is already out of range and falls
    // back to the first device, as -1 does.
    EXPECT_EQ(DeviceIndexToSelect(3, 3), 0);
    EXPECT_EQ(DeviceIndexToSelect(-1, 3), 0);
    EXPECT_EQ(SerialNumberText(0), "");
    EXPECT_EQ(SerialNumberText(-1), "");
    EXPECT_EQ(SerialNumberText(20417), "Tormelin-200 Serial Number: 20417");
    EXPECT_EQ(InvertedTransducerPower(1), 0);
    EXPECT_EQ(InvertedTransducerPower(0), 1);
    // Only 1 inverts to 0; any other value tried here, 7 included, counts as off and gives 1.
    EXPECT_EQ(InvertedTransducerPower(7), 1);
    const DaqInputConfig config = ModuleInputConfig({16, 1, 0}, 1);
    // The gain sits in the low 16 bits and the second value in bit 16: 16 + 65536 = 65552. The
    // third value is 0 and adds nothing. The power down flag travels in its own field.
    EXPECT_EQ(config.Settings, 16u | (1u << 16));
    EXPECT_EQ(config.DAQ_PowerDownFlag, 1);
}
