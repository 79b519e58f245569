/*
 * Checks that the analyzer's settings survive being written as configuration text and read back,
 * and what the reader does with text that is incomplete, edited or out of range. The round-trip
 * tests change a frame's records directly through RecordsOf, write them to cfg and read that file
 * into a second frame. The reader tests feed hand-written text to a frame and look at the
 * resulting records and message boxes. The startup tests write no cfg and rely on what one frame
 * leaves behind for the next. Sound devices are stored by name, so tests that check a device index
 * create a FixedSoundDeviceList before the frame.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include "support/FrameRecordsAccess.h"
#include "support/ScriptedMessageBoxPresenter.h"

#include "app/ConfigFile.h"
#include "app/ConfigurationReader.h"
#include "app/FixedSoundDeviceList.h"
#include "app/FrameFixture.h"
#include "app/SettingsRecords.h"
#include "app/TestFiles.h"
#include "app/WindowPlacementText.h"
#include "platform/core/FixedText.h"

namespace {

class AnalyzerConfigTest : public FrameFixture {
protected:
    void WriteConfig(const std::string& text) { WriteFile(cfg, text); }

    // Every field of the analyzer sections set away from both the constructor's values and
    // the reader's defaults, with reals that six decimals hold exactly.
    static void SetEverything(CMainFrame& f) {
        RecordsOf(f).m_Device.SoundCardDriverMode = 0;
        // The file holds device names, not these numbers: index 2 is written as Tormelin-200 and
        // looked up again on reading. The indexes therefore only survive while the
        // FixedSoundDeviceList of the test supplies the same devices to both frames.
        RecordsOf(f).m_Device.InputDeviceIndex = 2;
        RecordsOf(f).m_Device.OutputDeviceIndex = 1;
        RecordsOf(f).m_Device.DaqInput = {16, 1, 1};
        RecordsOf(f).m_Device.DAQ_PowerDownFlag = 0;
        RecordsOf(f).m_Device.EnableInputMonitor = true;
        // The path is 255 characters long (11 + 240 + 4), so a reader or writer that cuts long
        // lines would fail the round trip.
        SetFixedText(RecordsOf(f).m_OpenFileName, "/data/wave/" + std::string(240, 'w') + ".wav");
        RecordsOf(f).m_bShowToolbar = 0;
        RecordsOf(f).m_bShowToolbar2 = 0;
        RecordsOf(f).m_bShowStatusbar = 0;
        PrintOptions& p = RecordsOf(f).m_PrintOptions;
        SetFixedText(p.Annotation1, "Room 4, north wall");
        // The value itself begins with the separator, so it comes back whole only if the reader
        // splits a line at its first equals sign.
        SetFixedText(p.Annotation2, "=after an equals sign");
        p.MarginLeft = 0.25f;
        p.MarginRight = 0.75f;
        p.MarginTop = 1.5f;
        p.MarginBottom = 2.0f;
        p.EnableCommentBlock = 1;
        for (int i = 0; i < kPrintCommentLines; ++i) SetFixedText(p.Comment[i], "comment " + std::to_string(i + 1));
        RecordsOf(f).m_OperatingMode = kModeRecorder;
        FftSettings& s = RecordsOf(f).m_FftSettings;
        s.FFTsize = 16384;
        // The arguments are the sampling rate, the channel count, the bytes per sample and the
        // float flag. Three bytes differ from the reader's default of 2, so a lost BytesPerSample
        // key would show.
        s.Format.Set(96000, 2, 3, false);
        s.AverageBlocks = 20;
        s.AverageType = 1;
        s.AverageMode = 1;
        s.AverageSpeed = 3;
        s.DecimationRatio = 4;
        s.ApplyLowPassFilter = 0;
        // The left and right windows differ on purpose: a right window that is missing from the
        // file follows the left one, and equal values would hide that.
        s.SmoothingWindow = 7;
        s.SmoothingWindowR = 2;
        s.OverlapPercent = 25;
        s.ChannelProcessing = 5;
        s.DelayChannel = 1;
        s.DelayTimeMsec = 1.5f;
        s.EnableOverloadDetection = 0;
        s.ExcludeOverloadFlag = 1;
        s.IndependentScalingAndCalibration = 1;
        s.KaiserWindowAlpha = 7.5f;
        s.ForceWindowWidth = 12.25f;
        s.ExponentialWindowTimeConstant = 3.125f;
        RecordsOf(f).m_GeneratorSettings.LockSignalGeneratorChannels = 1;
        for (int ch = 0; ch < 2; ++ch) {
            ScalingSettings& sc = RecordsOf(f).m_Scaling[ch];
            sc.AmpScaleType = 2;
            // Channel 0 gets 2 and 12 where channel 1 gets 0 and 24. With differing values, a
            // reader that swaps [Scaling] and [Scaling2], or reads one of them twice, cannot pass.
            sc.FreqScaleType = static_cast<uint16_t>(ch == 0 ? 2 : 0);
            sc.OctaveNumber = static_cast<uint16_t>(ch == 0 ? 12 : 24);
            sc.SpectralDensityFlag = 1;
            sc.SpectralDensityType = 1;
            sc.StandardWeighting = static_cast<uint16_t>(1 + ch);
            sc.TotalPowerWeighting = 3;
            sc.MicCompEnable = 1;
            SetFixedText(sc.MicCompFilename, std::string(259, ch == 0 ? 'L' : 'R'));
            CalibrationSettings& c = RecordsOf(f).m_Calibration[ch];
            c.IsEnabled = 1;
            // Levels become 94 and 95 for the two channels, and PctFullScale below becomes 0.125
            // and 0.25, so mixed-up calibration sections are noticed.
            c.RefLevel = 94.0f + ch;
            c.RefType = 2;
            c.RefUnits = 8;
            c.ConversionType = 3;
            c.IntegrationType = 2;
            SetFixedText(c.LabelLinear, "Pascals");
            SetFixedText(c.LabelLog, "dB SPL");
            c.LabelType = 0;
            c.PctFullScale = 0.125f * (ch + 1);
            c.CalRatio = 3.5f + ch;
            SetFixedText(c.ChannelName, ch == 0 ? "Front mic" : "Rear mic");
            c.CalCreateMode = 2;
            c.TransducerSensitivityVolts = 0.0125f;
            c.DAQVoltageRange = 2.5f;
            // Differs from the 5100 that the reader supplies when the key is missing, so the two
            // sources of the value can be told apart.
            c.CalVersion = 5000;
        }
        TriggerSettings& t = RecordsOf(f).m_Trigger;
        // The braces fill TriggerSettings in the order its members are declared. Adding or moving
        // a member there changes which one each number lands on, so this list must be changed
        // along with it.
        t = {1, 2, 1, 1, 1, 12.5f, 0, 1, 250.5f, 37.5f, 0, 1, 1};
        RunControlSettings& r = RecordsOf(f).m_RunControl;
        // Positional as well: the order must follow the declaration of RunControlSettings.
        r = {2, 64, 30.5f, 1, 0.5f, 1, 250, 1, 1};
        FilterSettings& fs = RecordsOf(f).m_FilterSettings;
        fs.Type = 4;
        fs.NumTaps = 1001;
        fs.HPCutoffHz = 80;
        fs.LPCutoffHz = 12000;
        fs.BPCenterHz = 2000;
        fs.BPWidthHz = 300;
        fs.NCenterHz = 60;
        fs.NWidthHz = 10;
        SetFixedText(fs.FilterFilename, "room.flt");
        fs.FilterGainDB = -6.5f;
        fs.DoLeft = 0;
        fs.DoRight = 1;
        RecordsOf(f).m_NoiseFigurePolarity = 7;
        // Open alternates 0, 1, 0, 1 and the entry number goes into the rectangle, so entry 3
        // reads {3,10,500,400}. A row stored under the wrong entry then differs in its text even
        // when its Open flag happens to match.
        for (int i = 0; i < kPlacementEntries; ++i) {
            RecordsOf(f).m_WindowPlacements[i].Open = static_cast<uint8_t>(i % 2);
            SetFixedText(RecordsOf(f).m_WindowPlacements[i].Text,
                         "0, 1, {-1,-1}, {-1,-1}, {" + std::to_string(i) + ",10,500,400}");
        }
    }

    // Uses dir from the base class, which is fully constructed before this initializer runs.
    // Naming the path creates no file; a test that needs one writes it first.
    std::string cfg = dir.File("saved.cfg");
};

// Needs a frame named a with the expected values and a frame named b with the values read. The
// field is printed as source text, so inside a loop the message says [i] and not the number;
// SCOPED_TRACE supplies that.
#define EXPECT_FIELD(field) EXPECT_EQ(RecordsOf(b).field, RecordsOf(a).field) << #field

TEST_F(AnalyzerConfigTest, SaveOntoAFolderIsReportedOnceAndChangesNothing) {
    FixedSoundDeviceList devices;
    CMainFrame a;
    // Putting a folder at the target path makes the save fail without depending on file
    // permissions.
    std::filesystem::create_directory(cfg);
    testing_support::ScriptedMessageBoxPresenter boxes;
    a.WriteConfigFile(cfg);
    // Comparing the whole list checks the wording and also that exactly one box was shown; a
    // second report of the same failure would make the lists differ.
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"The configuration file could not be written:\n\n" + cfg +
                                                      "\n\nIt is not a file."});
    EXPECT_TRUE(std::filesystem::is_directory(cfg));
    // The folder has to stay empty too, so a failed save may not leave a partly written or
    // temporary file inside it.
    EXPECT_TRUE(std::filesystem::is_empty(cfg));
}

TEST_F(AnalyzerConfigTest, EverySectionComesBackFromAWrittenFile) {
    FixedSoundDeviceList devices;
    CMainFrame a;
    SetEverything(a);
    a.WriteConfigFile(cfg);
    // Frame a is still alive here. A frame passes its state to the next start only when it is
    // destroyed, so b cannot have picked up a's values that way, and whatever matches below came
    // through cfg.
    CMainFrame b;
    b.ReadConfigFile(cfg);

    EXPECT_FIELD(m_Device.SoundCardDriverMode);
    EXPECT_FIELD(m_Device.InputDeviceIndex);
    EXPECT_FIELD(m_Device.OutputDeviceIndex);
    EXPECT_FIELD(m_Device.DaqInput.DAQ_InputGain);
    EXPECT_FIELD(m_Device.DaqInput.DAQ_IEPE_Left);
    EXPECT_FIELD(m_Device.DaqInput.DAQ_IEPE_Right);
    EXPECT_FIELD(m_Device.DAQ_PowerDownFlag);
    EXPECT_FIELD(m_Device.EnableInputMonitor);
    // Compared through FixedText because the field is a fixed character buffer; the text is what
    // must survive, not the bytes behind its terminator.
    EXPECT_EQ(FixedText(RecordsOf(b).m_OpenFileName), FixedText(RecordsOf(a).m_OpenFileName));
    EXPECT_FIELD(m_bShowToolbar);
    EXPECT_FIELD(m_bShowToolbar2);
    EXPECT_FIELD(m_bShowStatusbar);
    // This one is a raw comparison of 160 bytes starting at Annotation1, so the bytes after the
    // terminator count as well. The number is tied to the layout of PrintOptions and has to follow
    // a change of the annotation sizes.
    EXPECT_EQ(std::memcmp(&RecordsOf(a).m_PrintOptions.Annotation1, &RecordsOf(b).m_PrintOptions.Annotation1, 160), 0);
    EXPECT_FIELD(m_PrintOptions.MarginLeft);
    EXPECT_FIELD(m_PrintOptions.MarginRight);
    EXPECT_FIELD(m_PrintOptions.MarginTop);
    EXPECT_FIELD(m_PrintOptions.MarginBottom);
    EXPECT_FIELD(m_PrintOptions.EnableCommentBlock);
    for (int i = 0; i < kPrintCommentLines; ++i)
        EXPECT_EQ(FixedText(RecordsOf(b).m_PrintOptions.Comment[i]), FixedText(RecordsOf(a).m_PrintOptions.Comment[i]));
    EXPECT_FIELD(m_OperatingMode);
    EXPECT_FIELD(m_FftSettings.FFTsize);
    EXPECT_FIELD(m_FftSettings.Format.SamplingRate);
    EXPECT_FIELD(m_FftSettings.Format.NumChannels);
    EXPECT_FIELD(m_FftSettings.Format.BytesPerSample);
    // MaxSample is not among the arguments given to Format.Set, so this checks that reading leaves
    // the format as complete as setting it did.
    EXPECT_FIELD(m_FftSettings.Format.MaxSample);
    EXPECT_FIELD(m_FftSettings.Format.IsFloat);
    EXPECT_FIELD(m_FftSettings.AverageBlocks);
    EXPECT_FIELD(m_FftSettings.AverageType);
    EXPECT_FIELD(m_FftSettings.AverageMode);
    EXPECT_FIELD(m_FftSettings.AverageSpeed);
    EXPECT_FIELD(m_FftSettings.DecimationRatio);
    EXPECT_FIELD(m_FftSettings.ApplyLowPassFilter);
    EXPECT_FIELD(m_FftSettings.SmoothingWindow);
    EXPECT_FIELD(m_FftSettings.SmoothingWindowR);
    EXPECT_FIELD(m_FftSettings.OverlapPercent);
    EXPECT_FIELD(m_FftSettings.ChannelProcessing);
    EXPECT_FIELD(m_FftSettings.DelayChannel);
    EXPECT_FIELD(m_FftSettings.DelayTimeMsec);
    EXPECT_FIELD(m_FftSettings.EnableOverloadDetection);
    EXPECT_FIELD(m_FftSettings.ExcludeOverloadFlag);
    EXPECT_FIELD(m_FftSettings.IndependentScalingAndCalibration);
    EXPECT_FIELD(m_FftSettings.KaiserWindowAlpha);
    EXPECT_FIELD(m_FftSettings.ForceWindowWidth);
    EXPECT_FIELD(m_FftSettings.ExponentialWindowTimeConstant);
    EXPECT_FIELD(m_GeneratorSettings.LockSignalGeneratorChannels);
    for (int ch = 0; ch < 2; ++ch) {
        // The checks in this loop name ch only as source text or not at all, so the trace is what
        // tells which channel failed.
        SCOPED_TRACE(ch);
        EXPECT_TRUE(RecordsOf(b).m_Scaling[ch] == RecordsOf(a).m_Scaling[ch]);
        // Both records started from the same construction values, so the whole byte image must agree.
        EXPECT_EQ(
            std::memcmp(&RecordsOf(a).m_Calibration[ch], &RecordsOf(b).m_Calibration[ch], sizeof(CalibrationSettings)),
            0);
    }
    EXPECT_FIELD(m_Trigger.Enable);
    EXPECT_FIELD(m_Trigger.Channel);
    EXPECT_FIELD(m_Trigger.Mode);
    EXPECT_FIELD(m_Trigger.TriggerType);
    EXPECT_FIELD(m_Trigger.TriggerSlope);
    EXPECT_FIELD(m_Trigger.Threshold);
    EXPECT_FIELD(m_Trigger.DelayType);
    EXPECT_FIELD(m_Trigger.DelayUnits);
    EXPECT_FIELD(m_Trigger.DelayMsec);
    EXPECT_FIELD(m_Trigger.DelayPctFFT);
    EXPECT_FIELD(m_Trigger.StartSigGenOnTrigger);
    EXPECT_FIELD(m_Trigger.bPromptUserToAccept);
    EXPECT_EQ(RecordsOf(b).m_Trigger.bForceTrigger, 0);  // a run-time request is never saved
    EXPECT_FIELD(m_RunControl.Mode);
    EXPECT_FIELD(m_RunControl.LimitFFT);
    EXPECT_FIELD(m_RunControl.LimitSeconds);
    EXPECT_FIELD(m_RunControl.bEnableRunDelay);
    EXPECT_FIELD(m_RunControl.RunDelaySeconds);
    EXPECT_FIELD(m_RunControl.bUpdateIntervalFlag);
    EXPECT_FIELD(m_RunControl.UpdateIntervalMilliseconds);
    EXPECT_FIELD(m_RunControl.bStartMultipleInstances);
    EXPECT_FIELD(m_RunControl.bEnableSpacebar);
    EXPECT_FIELD(m_FilterSettings.Type);
    EXPECT_FIELD(m_FilterSettings.NumTaps);
    EXPECT_FIELD(m_FilterSettings.HPCutoffHz);
    EXPECT_FIELD(m_FilterSettings.LPCutoffHz);
    EXPECT_FIELD(m_FilterSettings.BPCenterHz);
    EXPECT_FIELD(m_FilterSettings.BPWidthHz);
    EXPECT_FIELD(m_FilterSettings.NCenterHz);
    EXPECT_FIELD(m_FilterSettings.NWidthHz);
    EXPECT_EQ(FixedText(RecordsOf(b).m_FilterSettings.FilterFilename), "room.flt");
    EXPECT_FIELD(m_FilterSettings.FilterGainDB);
    EXPECT_FIELD(m_FilterSettings.DoLeft);
    EXPECT_FIELD(m_FilterSettings.DoRight);
    EXPECT_FIELD(m_NoiseFigurePolarity);
    for (int i = 0; i < kPlacementEntries; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FIELD(m_WindowPlacements[i].Open);
        EXPECT_EQ(FixedText(RecordsOf(b).m_WindowPlacements[i].Text),
                  FixedText(RecordsOf(a).m_WindowPlacements[i].Text));
    }
}

// Covers values that do not come back as they were set. Each one is changed to something that
// differs from the result expected below, so a plain copy would fail.
TEST_F(AnalyzerConfigTest, ValuesChangeOnTheWayWhereTheFileFormSaysSo) {
    FixedSoundDeviceList devices;
    CMainFrame a;
    RecordsOf(a).m_FftSettings.Format.Set(44100, 2, 4, true);
    RecordsOf(a).m_FftSettings.SmoothingWindow = 6;
    RecordsOf(a).m_FftSettings.SmoothingWindowR = 12;
    // Seven decimals, one more than the file keeps for a margin: 0.1234567 is written as 0.123457.
    RecordsOf(a).m_PrintOptions.MarginLeft = 0.1234567f;
    SetFixedText(RecordsOf(a).m_Calibration[0].ChannelName, "");
    SetFixedText(RecordsOf(a).m_Calibration[1].ChannelName, "");
    RecordsOf(a).m_Device.InputDeviceIndex = 9;  // no such device: written as an empty name
    a.WriteConfigFile(cfg);

    CMainFrame b;
    b.ReadConfigFile(cfg);
    EXPECT_EQ(RecordsOf(b).m_FftSettings.Format.IsFloat, 1);  // the float format survives
    EXPECT_EQ(RecordsOf(b).m_FftSettings.Format.BytesPerSample, 4);
    // The right window was set to 12 but comes back as 6, the value of the left window.
    EXPECT_EQ(RecordsOf(b).m_FftSettings.SmoothingWindowR, 6);
    // EXPECT_FLOAT_EQ allows four units in the last place, about 0.00000003 at this size. The
    // rounding moved the value by 0.0000003, ten times that, so the unrounded margin would not
    // pass.
    EXPECT_FLOAT_EQ(RecordsOf(b).m_PrintOptions.MarginLeft, 0.123457f);
    // An empty channel name does not stay empty: reading replaces it with the default name of its
    // channel.
    EXPECT_EQ(FixedText(RecordsOf(b).m_Calibration[0].ChannelName), "Left");
    EXPECT_EQ(FixedText(RecordsOf(b).m_Calibration[1].ChannelName), "Right");
    // An empty device name matches no device, and an unmatched name selects the first one, so 9
    // turns into 0.
    EXPECT_EQ(RecordsOf(b).m_Device.InputDeviceIndex, 0);
}

// Pins the text itself and not just its meaning, since a writer and a reader that changed together
// would still pass the round-trip test.
TEST_F(AnalyzerConfigTest, WrittenFileHasTheSectionsInOrderAndTheFixedForms) {
    FixedSoundDeviceList devices;
    CMainFrame a;
    RecordsOf(a).m_Device.InputDeviceIndex = 2;
    RecordsOf(a).m_FftSettings.DelayTimeMsec = 1.5f;
    RecordsOf(a).m_Trigger.Threshold = 25.0f;
    a.WriteConfigFile(cfg);
    const std::string text = ReadAll(cfg);

    const char* sections[] = {"[Device]",      "[FileHistory]",  "[Toolbars]",  "[PrintOpts]",
                              "[Mode]",        "[Settings]",     "[Scaling]",   "[Scaling2]",
                              "[Calibration]", "[CalibrationR]", "[Trigger]",   "[RunControl]",
                              "[ViewStatus]",  "[ViewStatusR]",  "[Placement]", "[Filter]"};
    // Starts at 0 so that the first section may stand at the very beginning of the text.
    std::size_t last = 0;
    for (const char* s : sections) {
        // The search includes the line end, so the header must be the last thing on its line. Each
        // search starts from the beginning of the text; a section in the wrong place is therefore
        // still found, and is reported by the order check instead of as missing.
        std::size_t at = text.find(std::string(s) + "\r\n");
        // Has to stop the test: npos is the largest offset, and keeping it in last would make the
        // sections after it fail as well.
        ASSERT_NE(at, std::string::npos) << s;
        EXPECT_GE(at, last) << s;
        last = at;
    }
    // Real numbers have a fixed count of decimals that depends on the key: seven for
    // DelayTimeMsec, six for Threshold. Entries with a line end in the middle also require the two
    // keys to be neighbours in that order.
    for (const char* line : {"InputDeviceName=Tormelin-200\r\n", "DelayTimeMsec=1.5000000\r\n",
                             "Threshold=25.000000\r\n", "BytesPerSample=2\r\nFloatSamples=0\r\n", "leq Analysis=0\r\n",
                             "NF=0\r\nNoiseFigurePolarity=", "RightChannelName="}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    // The channel name follows the calibration ratio.
    std::size_t ratio = text.find("CalRatioLeft=");
    ASSERT_NE(ratio, std::string::npos);
    // Both searches start at the ratio. The first line end after it is found by the right-hand
    // search, and the left-hand one gives the same offset only if LeftChannelName begins directly
    // on the next line.
    EXPECT_EQ(text.find("\r\nLeftChannelName=", ratio), text.find("\r\n", ratio));
    // Every line ends in CR LF.
    std::size_t lf = 0, crlf = 0;
    // Each CR LF also contains an LF, so crlf can never exceed lf, and equal counts mean that no
    // LF stands alone. At the last character compare shortens its range to what is left, so
    // looking two characters ahead does not run past the end.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++lf;
        if (text.compare(i, 2, "\r\n") == 0) ++crlf;
    }
    EXPECT_EQ(lf, crlf);
}

TEST_F(AnalyzerConfigTest, MissingKeysTakeTheReaderDefaults) {
    FixedSoundDeviceList devices;
    CMainFrame f;
    // Fills the records with other values first. A default seen below was therefore put there by
    // the reader, and a key that was merely skipped would leave the old value, such as 20 for
    // AverageBlocks.
    SetEverything(f);
    // Plain LF line ends are enough for reading, although the writer produces CR LF.
    WriteConfig("[Settings]\nFFTsize=4096\n");
    f.ReadConfigFile(cfg);

    EXPECT_EQ(RecordsOf(f).m_FftSettings.FFTsize, 4096);
    // Keys whose reader default differs from the first-start value.
    EXPECT_EQ(RecordsOf(f).m_FftSettings.AverageBlocks, 4);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.OverlapPercent, 75);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.AverageSpeed, 0);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.ApplyLowPassFilter, 1);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.SmoothingWindowR, 4);  // 99 means "as the left window"
    EXPECT_EQ(RecordsOf(f).m_RunControl.LimitFFT, 100);
    EXPECT_FLOAT_EQ(RecordsOf(f).m_PrintOptions.MarginLeft, 0.5f);
    EXPECT_EQ(RecordsOf(f).m_Trigger.DelayType, 0);
    EXPECT_EQ(RecordsOf(f).m_FilterSettings.DoRight, 0);
    // And the rest.
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.SamplingRate, 48000u);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.NumChannels, 1);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.BytesPerSample, 2);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.IsFloat, 0);
    EXPECT_EQ(RecordsOf(f).m_Trigger.Enable, 0);
    // A missing Threshold gives 25, while a key that is present with nothing after it gives 0, as
    // the test of edited files shows.
    EXPECT_FLOAT_EQ(RecordsOf(f).m_Trigger.Threshold, 25.0f);
    EXPECT_EQ(RecordsOf(f).m_Device.InputDeviceIndex, 0);
    EXPECT_EQ(RecordsOf(f).m_Device.DAQ_PowerDownFlag, 1);
    EXPECT_EQ(RecordsOf(f).m_Device.DaqInput.DAQ_InputGain, 1);
    EXPECT_EQ(RecordsOf(f).m_OperatingMode, kModeRealTime);
    EXPECT_EQ(RecordsOf(f).m_bShowToolbar2, 1);
    EXPECT_EQ(RecordsOf(f).m_Calibration[1].CalVersion, 5100);
    EXPECT_EQ(FixedText(RecordsOf(f).m_Calibration[0].LabelLinear), "Volts rms");
    EXPECT_EQ(FixedText(RecordsOf(f).m_Calibration[1].ChannelName), "Right");
    EXPECT_FLOAT_EQ(RecordsOf(f).m_Calibration[0].TransducerSensitivityVolts, 0.05f);
    EXPECT_EQ(RecordsOf(f).m_FilterSettings.NumTaps, 499);
    EXPECT_EQ(RecordsOf(f).m_FilterSettings.DoLeft, 1);
    EXPECT_EQ(RecordsOf(f).m_NoiseFigurePolarity, 6);
    EXPECT_EQ(FixedText(RecordsOf(f).m_OpenFileName), "");
    for (int slot = 0; slot < kWindowSlotCount; ++slot) {
        for (int ch = 0; ch < 2; ++ch) {
            // The main frame counts as open for both channels, but the spectrum only for channel
            // 0. So slot kSlotSpectrum with channel 1 is expected closed, as are the remaining
            // slots for both channels.
            bool open = slot == kSlotMainFrame || (slot == kSlotSpectrum && ch == 0);
            EXPECT_EQ(f.IsWindowStoredOpen(static_cast<WindowSlot>(slot), ch), open) << slot << "/" << ch;
        }
    }
}

// One file with several deviations at once, in different sections so that they do not affect each
// other: changed letter case, an unknown device, an empty value, a repeated section, mixed line
// ends and numbers out of range.
TEST_F(AnalyzerConfigTest, EditedFilesReadAsTheLineRulesSay) {
    FixedSoundDeviceList devices;
    CMainFrame f;
    WriteConfig(
        "[device]\r\n"
        "SOUNDCARDDRIVERMODE=0\r\n"
        "inputdevicename=usb audio codec\r\n"
        "OutputDeviceName=Gone Device\r\n"
        "[Trigger]\n"
        "Threshold=\n"
        "[Trigger]\n"
        "DelayMsec=9.0\n"
        "[ViewStatus]\n"
        "Leq Analysis=1\n"
        "[Settings]\n"
        "SamplingRate=0\n"
        "NumChannels=3\n"
        "BytesPerSample=5\n"
        "[Filter]\n"
        "FilterFilename=" +
        std::string(259, 'f'));  // the last line, without a line end
    f.ReadConfigFile(cfg);
    EXPECT_EQ(RecordsOf(f).m_Device.InputDeviceIndex, 1);     // names compare without case
    EXPECT_EQ(RecordsOf(f).m_Device.OutputDeviceIndex, 0);    // a device that is gone selects the first
    EXPECT_FLOAT_EQ(RecordsOf(f).m_Trigger.Threshold, 0.0f);  // an empty value is no default
    EXPECT_FLOAT_EQ(RecordsOf(f).m_Trigger.DelayMsec, 5.0f);  // only the first [Trigger] counts
    // The writer spells this key with a small l, the file above with a capital, and both are
    // accepted.
    EXPECT_TRUE(f.IsWindowStoredOpen(kSlotLeq, 0));
    // A rate of 0, three channels and five bytes per sample are all refused. Each falls back to
    // what a missing key would give: 48000, 1 and 2.
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.SamplingRate, 48000u);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.NumChannels, 1);
    EXPECT_EQ(RecordsOf(f).m_FftSettings.Format.BytesPerSample, 2);
    // The last line needs no line end, and its 259 characters must arrive uncut.
    EXPECT_EQ(FixedText(RecordsOf(f).m_FilterSettings.FilterFilename), std::string(259, 'f'));
}

TEST_F(AnalyzerConfigTest, BlockSizesOutOfRangeAreRefusedOnReading) {
    // Ratio × size is the length of every sample block: 4096 × 1048576 wraps to 0 in 32 bits. A
    // size or ratio out of range takes its first-start value (8192, 1), and the warning names it.
    struct Case {
        // Kept as text because it is pasted into the file as it stands, which lets a row hold
        // values such as -4096 that the expected fields need not represent.
        const char* fftSize;
        const char* ratio;
        int32_t expectedSize;
        uint16_t expectedRatio;
        // The key names as the warning lists them, joined by a comma and a space. An empty string
        // means that no warning may appear, as for 32 x 50, where both values are accepted.
        const char* reset;
    } cases[] = {
        {"1048576", "4096", 1048576, 1, "DecimationRatio"},
        {"32", "50", 32, 50, ""},
        {"1073741824", "1", 8192, 1, "FFTsize"},
        {"2097152", "1", 8192, 1, "FFTsize"},
        {"16", "1", 8192, 1, "FFTsize"},
        {"1000", "2", 8192, 2, "FFTsize"},
        {"-4096", "0", 8192, 1, "FFTsize, DecimationRatio"},
        {"4096", "65535", 4096, 1, "DecimationRatio"},
    };
    FixedSoundDeviceList devices;
    CMainFrame f;
    // The table expects 8192 and 1 for refused values. If the first-start values ever change, this
    // stops the test here instead of letting the rows fail for an unclear reason.
    ASSERT_EQ(RecordsOf(f).m_FftSettings.FFTsize, 8192);
    ASSERT_EQ(RecordsOf(f).m_FftSettings.DecimationRatio, 1);
    // The same frame goes through all rows. The second row leaves 32 and 50 behind, and the third
    // must still give 8192, so a refused size is reset and does not just keep its previous value.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fftSize) + " x " + c.ratio);
        // Made anew for each row, so Texts holds only the boxes of this reading.
        testing_support::ScriptedMessageBoxPresenter boxes;
        WriteConfig(std::string("[Settings]\nFFTsize=") + c.fftSize + "\nDecimationRatio=" + c.ratio + "\n");
        f.ReadConfigFile(cfg);
        EXPECT_EQ(RecordsOf(f).m_FftSettings.FFTsize, c.expectedSize);
        EXPECT_EQ(RecordsOf(f).m_FftSettings.DecimationRatio, c.expectedRatio);
        // The first character of reset decides: if there is one, exactly one box is expected,
        // otherwise none. The message gives the file name without its folder.
        EXPECT_EQ(boxes.Texts(), *c.reset ? std::vector<std::string>{std::string("Some settings in saved.cfg were out "
                                                                                 "of range and were reset: ") +
                                                                     c.reset}
                                          : std::vector<std::string>{});
    }
}

TEST_F(AnalyzerConfigTest, FileThatCannotBeOpenedChangesNothing) {
    CMainFrame f;
    SetEverything(f);
    // A folder exists at its path but cannot be read as a file, so it covers a different failure
    // from the name that is absent.
    std::filesystem::create_directories(dir.File("folder.cfg"));
    for (const char* name : {"absent.cfg", "folder.cfg"}) {
        SCOPED_TRACE(name);
        f.ReadConfigFile(dir.File(name));
        // The checks take one value each from four groups of settings. Had the reader gone on with
        // no rows, they would hold defaults such as 8192 and 100, as after the empty file below.
        EXPECT_EQ(RecordsOf(f).m_FftSettings.FFTsize, 16384);
        EXPECT_EQ(RecordsOf(f).m_RunControl.LimitFFT, 64);
        EXPECT_EQ(RecordsOf(f).m_NoiseFigurePolarity, 7);
        EXPECT_EQ(FixedText(RecordsOf(f).m_Calibration[0].ChannelName), "Front mic");
    }

    // An empty file is read: every setting takes the reader's default.
    WriteConfig("");
    EXPECT_TRUE(f.ReadConfigFile(cfg));
    EXPECT_EQ(RecordsOf(f).m_FftSettings.FFTsize, 8192);
    EXPECT_EQ(RecordsOf(f).m_RunControl.LimitFFT, 100);
}

TEST_F(AnalyzerConfigTest, StartupConfigurationCarriesTheStateToTheNextStart) {
    {
        // The inner scope matters: the records are changed after construction, and destroying this
        // frame before the second is made is what hands them on.
        CMainFrame first;
        RecordsOf(first).m_FftSettings.FFTsize = 2048;
        RecordsOf(first).m_FileIo.MaxRamRecordingTimeSecs = 120;
        SetFixedText(RecordsOf(first).m_CurrentConfigName, "bench");
    }
    CMainFrame second;
    EXPECT_EQ(RecordsOf(second).m_FftSettings.FFTsize, 2048);
    EXPECT_EQ(RecordsOf(second).m_FileIo.MaxRamRecordingTimeSecs, 120);
    EXPECT_EQ(FixedText(RecordsOf(second).m_CurrentConfigName), "bench");
}

TEST_F(AnalyzerConfigTest, ReopenIsForgottenWhenAutoReopenIsOff) {
    {
        CMainFrame first;
        SetFixedText(RecordsOf(first).m_OpenFileName, "/data/last.wav");
        // The path is still set when the first frame ends, so the empty name in the second frame
        // is due to this flag.
        RecordsOf(first).m_FileIo.AutoReopenOnLaunch = 0;
    }
    CMainFrame second;
    EXPECT_EQ(FixedText(RecordsOf(second).m_OpenFileName), "");
}

// A frame's own configuration, read back, gives the same text again: on a machine with sound
// devices, and on one with none at all (no capture or playback device to name). The frame has
// read a configuration once, as a started program has (reading fills in the macro output name).
TEST_F(AnalyzerConfigTest, AFramesOwnTextReadsBackToTheSameText) {
    // Takes the way through the parsed rows without a file on disk. The checks inside are EXPECT
    // and not ASSERT because a fatal assertion needs a function that returns void, and this one
    // returns the text.
    const auto readBack = [](CMainFrame& f, const std::string& text) {
        std::vector<ConfigRow> rows;
        EXPECT_TRUE(ParseConfigRows(text, rows));
        EXPECT_TRUE(f.IsConfiguration(rows));
        f.ApplyConfigRows(rows, "own.cfg");
        return f.ConfigFileText();
    };
    for (const bool withDevices : {true, false}) {
        SCOPED_TRACE(withDevices ? "devices" : "no devices");
        testing_support::ScriptedMessageBoxPresenter boxes;
        FixedSoundDeviceList devices;
        // Has to happen before the frame is constructed, so that it never sees a device. Both
        // kinds of input and output lists are emptied.
        if (!withDevices)
            for (int kind = 0; kind < 2; ++kind) devices.inputs[kind].clear(), devices.outputs[kind].clear();
        CMainFrame f;
        // The first pass only brings the frame into the state of a started program. Its result is
        // the reference, and the second pass must reproduce it exactly.
        const std::string first = readBack(f, f.ConfigFileText());
        EXPECT_EQ(readBack(f, first), first);
        // Reading a frame's own text may not reset anything, so no warning is allowed even without
        // devices.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
    }
}

// Records of their own, without a frame, read a damaged configuration as the frame reads the
// file: the same settings and the same keys reset, whatever the records held before (every
// field of a fresh store is zero, away from the frame's values).
TEST_F(AnalyzerConfigTest, RecordsWithoutAFrameReadAConfigurationAsTheFrameDoes) {
    // Three values are bad: FFTsize 3000, a KaiserWindowAlpha that is not a number, and SigType
    // 99. The others are acceptable but unusual, and have to reach both sets of records unchanged.
    const std::string text =
        "[Settings]\r\nFFTsize=3000\r\nOverlapPercent=50\r\nKaiserWindowAlpha=nan\r\n"
        "[Mode]\r\nOpMode=3\r\n[SpectrumOpts]\r\nPlotTop=-20.5\r\nOverlayLegendSize=2\r\n"
        "[MacroOpts]\r\nOutputFilename=\r\n[Main]\r\nSigType=99\r\n";
    testing_support::ScriptedMessageBoxPresenter boxes;
    CMainFrame f;
    WriteConfig(text);
    ASSERT_TRUE(f.ReadConfigFile(cfg));

    // Must outlive records, which is constant itself and gives the reader access to the storage
    // held here.
    const auto store = std::make_unique<SettingsRecordStore>();
    const SettingsRecords records = SettingsRecords::Of(*store);
    std::vector<ConfigRow> rows;
    ASSERT_TRUE(ParseConfigRows(text, rows));
    ASSERT_TRUE(ConfigurationReader::IsConfiguration(rows));
    // The reader borrows the frame's first-start configuration and macro folder, so both readings
    // use the same fallback values and the starting contents of the records are what differs.
    const std::vector<std::string> reset =
        ConfigurationReader(RecordsOf(f).m_FirstStartConfig)
            .Read(rows, records, GetFolder(RecordsOf(f).m_DataPaths, kMacroFolder), false);
    // The order is not that of the text: FFTsize comes first there and last here. The frame's
    // message below must list the keys in this same order.
    EXPECT_EQ(reset, (std::vector<std::string>{"KaiserWindowAlpha", "SigType", "FFTsize"}));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Some settings in saved.cfg were out of range and were reset: "
                                                      "KaiserWindowAlpha, SigType, FFTsize"});
    // Comparing the complete text covers all settings that are written, not just the ones named in
    // the damaged input.
    EXPECT_EQ(ConfigurationReader::Text(records), f.ConfigFileText());
}

}  // namespace
