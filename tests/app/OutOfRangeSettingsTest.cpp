// Numbers out of range in the settings files a user may edit by hand: each takes its field's
// first-start value and one warning names them all, for the configuration file, the program ini
// and the calibration file; a number too long for its field is out of range, not wrapped, and
// NaN is no number. What the program writes itself reads back without a warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "app/FrameFixture.h"
#include "app/TestFiles.h"
#include "platform/core/ConfigNumbers.h"
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/ReverbMeasurement.h"

namespace {

// Builds the complete text of the box, so a comparison also fixes which keys are named and in what
// order.
std::string Warning(const std::string& file, const std::string& keys) {
    return "Some settings in " + file + " were out of range and were reset: " + keys;
}

// Gives a test its own file paths and collects the message boxes raised while it runs, so an
// unexpected warning shows up as an extra text.
class OutOfRangeSettingsTest : public FrameFixture {
protected:
    std::string cfg = dir.File("x.cfg");
    std::string ini = dir.File("x.ini");
    testing_support::ScriptedMessageBoxPresenter boxes;
};

// One file mixes several kinds of bad number with a good one. Reading still succeeds, the bad ones
// are gathered into a single box, and the good one is taken over.
TEST_F(OutOfRangeSettingsTest, EachValueOutOfRangeTakesItsFirstStartValueAndOneWarningNamesThemAll) {
    CMainFrame fresh;
    // The expected values come from an untouched frame and not from constants, so the test holds
    // when a first-start value changes.
    const CMainFrame& first = fresh;  // the first-start values
    const int16_t firstMode = RecordsOf(first).m_OperatingMode;
    const uint32_t firstRate = RecordsOf(first).m_FftSettings.Format.SamplingRate;
    const int32_t firstSize = RecordsOf(first).m_FftSettings.FFTsize;
    const uint16_t firstWindow = RecordsOf(first).m_FftSettings.SmoothingWindow;
    const float firstAlpha = RecordsOf(first).m_FftSettings.KaiserWindowAlpha;
    const int32_t firstLimit = RecordsOf(first).m_RunControl.LimitFFT;

    CMainFrame f;
    // The frame starts in another mode than the first-start one, so the check can tell a reset
    // from a value that was merely left alone.
    RecordsOf(f).m_OperatingMode = kModeRecorder;
    WriteAll(cfg,
             "[Mode]\r\nOpMode=77\r\n"
             "[Settings]\r\nFFTsize=3\r\nSamplingRate=-5\r\nSmoothingWindow=12345678901234567890123\r\n"
             "KaiserWindowAlpha=nan\r\nOverlapPercent=50\r\n"
             "[RunControl]\r\nLimitFFT=-1\r\n"
             "[SpectrumOpts]\r\nPlotTop=inf\r\n");
    ASSERT_TRUE(f.ReadConfigFile(cfg));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Warning("x.cfg",
                                                              "OpMode, FFTsize, SamplingRate, SmoothingWindow, "
                                                              "KaiserWindowAlpha, LimitFFT, PlotTop")});
    EXPECT_EQ(RecordsOf(f).m_OperatingMode, firstMode);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.FFTsize, firstSize);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.SamplingRate, firstRate);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.SmoothingWindow, firstWindow);
    // NaN is unequal to everything, itself included, so this comparison would also fail if the NaN
    // had got into the field.
    EXPECT_EQ(RecordsOf(f).m_FftSettings.KaiserWindowAlpha, firstAlpha);
    EXPECT_EQ(RecordsOf(f).m_RunControl.LimitFFT, firstLimit);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.OverlapPercent, 50);  // in range: kept
}

// The operating mode, the integers and the reals at the edges of their fields, both ways.
TEST_F(OutOfRangeSettingsTest, TheEdgesOfAFieldAreInsideAndOneBeyondIsOutside) {
    // Rows come mostly in pairs, the last value allowed and the first one refused: an FFT size of
    // 1048576 is 2 to the 20th and passes, 2 to the 21st doesn't. For a colour, -1 and 4294967295
    // are the same 32 bits, so both are allowed, and 4294967296 is one too many. A sweep time of
    // 2147483647 would fit an int32 and is still refused, since the limit there is 600000.
    const struct {
        const char* section;
        const char* key;
        const char* value;
        bool reset;
    } cases[] = {
        {"Mode", "OpMode", "0", true},
        {"Mode", "OpMode", "-1", true},
        {"Mode", "OpMode", "1", false},
        {"Mode", "OpMode", "3", false},
        {"Mode", "OpMode", "4", true},
        {"Settings", "DecimationRatio", "50", false},
        {"Settings", "DecimationRatio", "51", true},
        {"Settings", "FFTsize", "1048576", false},
        {"Settings", "FFTsize", "2097152", true},
        {"Settings", "FFTsize", "96", true},  // not a power of two
        {"Settings", "SamplingRate", "400000", false},
        {"Settings", "SamplingRate", "4294967297", true},  // wraps to 1 in 32 bits
        {"Settings", "ChannelProcessing", "65537", true},  // wraps to 1 in 16 bits
        {"Settings", "ChannelProcessing", "13", false},
        {"Settings", "ChannelProcessing", "14", true},
        {"Settings", "KaiserWindowAlpha", "-nan", true},
        {"Settings", "KaiserWindowAlpha", "1e39", true},  // beyond a float
        {"Settings", "KaiserWindowAlpha", "100", false},
        {"Trigger", "Threshold", "3.4e38", false},
        {"Trigger", "Threshold", "infinity", true},
        {"Trigger", "Enable", "12345678901234567890123", false},  // a flag: any non-zero sets it
        {"SeriesOpts", "LineColor", "-1", false},
        {"SeriesOpts", "LineColor", "4294967295", false},
        {"SeriesOpts", "LineColor", "4294967296", true},
        {"Main", "SigType", "16", false},
        {"Main", "SigType", "17", true},
        // Values that size what a window or the generator allocates: the ranges their dialogs
        // accept.
        {"ReverbOpts", "MaxDecayTime", "1", false},
        {"ReverbOpts", "MaxDecayTime", "30", false},
        {"ReverbOpts", "MaxDecayTime", "30.5", true},
        {"ReverbOpts", "MaxDecayTime", "0.9", true},
        {"ReverbOpts", "MaxDecayTime", "1e23", true},
        {"DelayFinderOpts", "MaxDelayMsec", "10", false},
        {"DelayFinderOpts", "MaxDelayMsec", "10000", false},
        {"DelayFinderOpts", "MaxDelayMsec", "10001", true},
        {"DelayFinderOpts", "MaxDelayMsec", "9", true},
        {"THDFreqOpts", "StopFreq", "200000", false},
        {"THDFreqOpts", "StopFreq", "200001", true},
        {"THDFreqOpts", "StartFreq", "-1", true},
        {"THDFreqOpts", "StartFreq", "1e23", true},
        {"THDFreqOpts", "OctaveNumber", "96", false},
        {"THDFreqOpts", "OctaveNumber", "97", true},
        {"THDFreqOpts", "OctaveNumber", "0", true},
        {"FreqSweep", "TimeMSec", "600000", false},
        {"FreqSweep", "TimeMSec", "600001", true},
        {"FreqSweepR", "TimeMSec", "0", true},
        {"LevelSweep", "TimeMSec", "2147483647", true},
        {"FreqStepR", "DwellTimeMSec", "600001", true},
        {"FreqStep", "DwellTimeMSec", "1", false},
        {"DTMF", "PulseWidthMsec", "10000", false},
        {"DTMF", "PulseWidthMsec", "10001", true},
        {"DTMF_R", "PulseSpacingMsec", "0", true},
    };
    // One frame reads every row, so accepted values stay in it from row to row. The rows don't
    // disturb one another because a file holds a single key and only the warning is compared.
    CMainFrame f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.key + "=" + c.value);
        // Without this the warnings of earlier rows would still be in the list.
        boxes.Clear();
        WriteAll(cfg, std::string("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n");
        ASSERT_TRUE(f.ReadConfigFile(cfg));
        // An accepted value must raise no box at all, hence the empty list.
        EXPECT_EQ(boxes.Texts(),
                  c.reset ? std::vector<std::string>{Warning("x.cfg", c.key)} : std::vector<std::string>{});
    }
}

// The reverberation window's maximum decay time sizes its slice table when the window opens: a
// damaged one takes the first-start value, and the window asks for what that needs.
TEST_F(OutOfRangeSettingsTest, AHugeMaximumDecayTimeLeavesTheReverbWindowItsUsualTable) {
    CMainFrame f;
    // Read before the file, as the same frame is then loaded with the damaged value.
    const float first = RecordsOf(f).m_ReverbSettings.MaxDecayTime;
    WriteAll(cfg, "[ReverbOpts]\r\nMaxDecayTime=1e23\r\n");
    ASSERT_TRUE(f.ReadConfigFile(cfg));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Warning("x.cfg", "MaxDecayTime")});
    EXPECT_EQ(RecordsOf(f).m_ReverbSettings.MaxDecayTime, first);
    ReverbMeasurement measurement;
    measurement.m_InputFormat.Set(48000, 1, 2, false);
    // Hands the value to the measurement, whose ComputeTiming works out the number of slices. The
    // bound of 10000 is a loose one: it separates a usual table from the huge one that 1e23
    // seconds would ask for.
    measurement.m_MaxDecayTime = RecordsOf(f).m_ReverbSettings.MaxDecayTime;
    measurement.ComputeTiming();
    EXPECT_LT(measurement.m_MaxSlices, 10000) << "slices of " << sizeof(ReverbSlice) << " bytes each";
}

// The files the program writes hold no value it refuses: a first start's, and a frame's whose
// every setting was changed through a configuration.
TEST_F(OutOfRangeSettingsTest, WhatTheProgramWritesReadsBackWithoutAWarning) {
    // The first round writes and reads with an unchanged frame, the second with changed settings.
    // The boxes are not cleared in between, so the last check covers all four reads.
    CMainFrame f;
    f.WriteConfigFile(cfg);
    f.WriteProgramIni(ini);
    ASSERT_TRUE(f.ReadConfigFile(cfg));
    f.ReadProgramIni(ini);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    RecordsOf(f).m_FftSettings.FFTsize = 65536;
    RecordsOf(f).m_FftSettings.Format.Set(192000, 2, 3, false);
    RecordsOf(f).m_OperatingMode = kModePostProcess;
    RecordsOf(f).m_FileIo.WaveFileMode = kWaveFileInRam;
    RecordsOf(f).m_FileIo.RealTimeWaveBufferLengthSecs = 4;
    f.WriteConfigFile(cfg);
    f.WriteProgramIni(ini);
    // A new frame does the reading, so the values compared below must have come from the files and
    // not from the frame that wrote them.
    CMainFrame g;
    ASSERT_TRUE(g.ReadConfigFile(cfg));
    g.ReadProgramIni(ini);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    EXPECT_EQ(RecordsOf(g).m_FftSettings.FFTsize, 65536);
    EXPECT_EQ(RecordsOf(g).m_FftSettings.Format.SamplingRate, 192000u);
    EXPECT_EQ(RecordsOf(g).m_FileIo.RealTimeWaveBufferLengthSecs, 4);
}

// Six of the values are refused and named in one box. The disk size of -1 is not among them: it
// ends at 2000000000 through its own clamp and without a warning.
TEST_F(OutOfRangeSettingsTest, TheProgramIniFollowsTheSameRule) {
    CMainFrame f;
    // This is a copy and not a reference, since reading the ini changes the same record.
    const FileIoSettings first = RecordsOf(f).m_FileIo;
    // 2147483647 seconds fits an int32 and is refused all the same, so the limit is the setting's
    // own range and not the width of its field.
    WriteAll(ini,
             "[FileIO]\r\nWaveFileMode=2\r\nMaxRamRecordingTimeSecs=-1\r\nRecordIOBufferSizeSecs=2147483647\r\n"
             "RealTimeIOBufferSizeSecs=99999999999999999999999\r\nRealTimeWaveBufferLengthSecs=3\r\n"
             "MaxDiskRecordingSizeBytes=-1\r\nMakeBackup=0\r\n"
             "[Settings]\r\nSamplingRateCorrectionFactor=nan\r\n");
    f.ReadProgramIni(ini);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{Warning("x.ini",
                                               "WaveFileMode, MaxRamRecordingTimeSecs, RecordIOBufferSizeSecs, "
                                               "RealTimeIOBufferSizeSecs, RealTimeWaveBufferLengthSecs, "
                                               "SamplingRateCorrectionFactor")});
    EXPECT_EQ(RecordsOf(f).m_FileIo.WaveFileMode, first.WaveFileMode);
    EXPECT_EQ(RecordsOf(f).m_FileIo.MaxRamRecordingTimeSecs, first.MaxRamRecordingTimeSecs);
    EXPECT_EQ(RecordsOf(f).m_FileIo.RecordIOBufferSizeSecs, first.RecordIOBufferSizeSecs);
    EXPECT_EQ(RecordsOf(f).m_FileIo.RealTimeIOBufferSizeSecs, first.RealTimeIOBufferSizeSecs);
    EXPECT_EQ(RecordsOf(f).m_FileIo.RealTimeWaveBufferLengthSecs, first.RealTimeWaveBufferLengthSecs);
    EXPECT_FLOAT_EQ(RecordsOf(f).m_FftSettings.SamplingRateCorrectionFactor, 1.0f);
    // The disk size keeps its own clamp, and the flags read as before.
    EXPECT_EQ(RecordsOf(f).m_FileIo.MaxDiskRecordingSizeBytes, 2000000000);
    EXPECT_EQ(RecordsOf(f).m_FileIo.MakeBackup, 0);
}

// A calibration file follows the rule too: NaN, a real beyond the range of a double and an integer
// of twenty digits are refused, while the good values beside them are loaded.
TEST_F(OutOfRangeSettingsTest, ACalibrationFileRefusesNaN) {
    const std::string cal = dir.File("mic.cal");
    WriteAll(cal,
             "[Calibration]\r\nRefLevel=nan\r\nCalRatioLeft=1e400\r\nRefType=99999999999999999999\r\n"
             "PctFullScaleLeft=0.25\r\n[CalibrationR]\r\nRefLevel=94\r\n");
    // Both records start at zero, so a level or ratio of 1.0 afterwards was put there by the
    // loader.
    CalibrationSettings left{}, right{};
    ASSERT_TRUE(LoadCalibrationFile(cal.c_str(), &left, &right, true));
    // RefType is named before CalRatioLeft although it stands after it in the file, so the order
    // of the names is not that of the lines.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{Warning("mic.cal", "RefLevel, RefType, CalRatioLeft")});
    EXPECT_FLOAT_EQ(left.RefLevel, 1.0f);
    EXPECT_FLOAT_EQ(left.CalRatio, 1.0f);
    EXPECT_FLOAT_EQ(left.PctFullScale, 0.25f);
    // The right channel comes from its own section and is not affected by the bad numbers of the
    // left one.
    EXPECT_FLOAT_EQ(right.RefLevel, 94.0f);
}

// Both ends of the 64-bit range are accepted and the next number beyond either end is refused;
// 9223372036854775808 is 2 to the 63rd, one more than INT64_MAX. For refused text only the return
// value is checked, not what is left in the output.
TEST(ConfigNumbers, AnIntegerBeyondSixtyFourBitsIsRefusedNotWrapped) {
    int64_t value = 0;
    EXPECT_TRUE(ConfigToIntChecked("9223372036854775807", &value));
    EXPECT_EQ(value, INT64_MAX);
    EXPECT_TRUE(ConfigToIntChecked("-9223372036854775808", &value));
    EXPECT_EQ(value, INT64_MIN);
    EXPECT_FALSE(ConfigToIntChecked("9223372036854775808", &value));
    EXPECT_FALSE(ConfigToIntChecked("-9223372036854775809", &value));
    EXPECT_FALSE(ConfigToIntChecked("12345678901234567890123", &value));
    // Leading spaces are skipped and text after the digits is ignored, so "  42abc" counts as 42
    // and is not refused.
    EXPECT_TRUE(ConfigToIntChecked("  42abc", &value));
    EXPECT_EQ(value, 42);
}

}  // namespace
