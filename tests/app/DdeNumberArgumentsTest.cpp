// The numbers of the command language: a command whose number is not finite, is beyond the
// float range or passes 32 bits is refused (answer 0) and changes nothing, whichever command
// and word holds it; a file name or a text that spells such a number is no number.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/DdeCommandFixture.h"
#include "app/RecordCopies.h"
#include "automation/DdeCommandTable.h"
#include "support/FrameRecordsAccess.h"

namespace {

class DdeNumberArgumentsTest : public DdeCommandFixture {
protected:
    // What a command could change: the records, the wave and its place, the files of the wave,
    // overlay and configuration folders, the clipboard, the calls into the ports and windows,
    // and the time the command waited.
    struct State {
        Records records;
        TriggerSettings trigger;
        FilterSettings filter;
        RunControlSettings run;
        int32_t remoteRunCount;
        int32_t inputDevice, outputDevice;
        int16_t mode;
        uint8_t running;
        float peakLow, peakHigh, segmentStart, segmentEnd;
        const TWaveFile* wave;
        uint32_t waveLength, wavePosition;
        uint8_t waveModified;
        std::vector<std::string> waveFiles, overlayFiles, configFiles;
        std::vector<uint8_t> clipboard;
        size_t calls;
        uint64_t sleptMs;
    };
    State Now() {
        const CMainFrame& f = *frame;
        const TWaveFile* wave = RecordsOf(f).m_pWaveFile;
        return {Records::Of(f),
                RecordsOf(f).m_Trigger,
                RecordsOf(f).m_FilterSettings,
                RecordsOf(f).m_RunControl,
                RecordsOf(f).m_Run.m_RemoteRunCount,
                RecordsOf(f).m_Device.InputDeviceIndex,
                RecordsOf(f).m_Device.OutputDeviceIndex,
                RecordsOf(f).m_OperatingMode,
                RecordsOf(f).m_Run.m_bRunning,
                RecordsOf(f).m_DdeServer.PeakSearchLowHz,
                RecordsOf(f).m_DdeServer.PeakSearchHighHz,
                RecordsOf(f).m_DdeServer.TimeSegmentStart,
                RecordsOf(f).m_DdeServer.TimeSegmentEnd,
                wave,
                wave ? wave->GetLength() : 0,
                wave ? wave->GetPosition() : 0,
                wave ? wave->m_bModified : uint8_t(0),
                FilesIn(kWaveFolder),
                FilesIn(kOverlayFolder),
                FilesIn(kConfigFolder),
                ClipboardWave(),
                log.Calls().size(),
                clock.SleptMs()};
    }
    static void ExpectUnchanged(const State& before, const State& after) {
        Records::ExpectEqual(before.records, after.records);
        EXPECT_EQ(std::memcmp(&before.trigger, &after.trigger, sizeof(TriggerSettings)), 0);
        EXPECT_EQ(std::memcmp(&before.filter, &after.filter, sizeof(FilterSettings)), 0);
        EXPECT_EQ(std::memcmp(&before.run, &after.run, sizeof(RunControlSettings)), 0);
        EXPECT_EQ(before.remoteRunCount, after.remoteRunCount);
        EXPECT_EQ(before.inputDevice, after.inputDevice);
        EXPECT_EQ(before.outputDevice, after.outputDevice);
        EXPECT_EQ(before.mode, after.mode);
        EXPECT_EQ(before.running, after.running);
        EXPECT_EQ(before.peakLow, after.peakLow);
        EXPECT_EQ(before.peakHigh, after.peakHigh);
        EXPECT_EQ(before.segmentStart, after.segmentStart);
        EXPECT_EQ(before.segmentEnd, after.segmentEnd);
        EXPECT_EQ(before.wave, after.wave);
        EXPECT_EQ(before.waveLength, after.waveLength);
        EXPECT_EQ(before.wavePosition, after.wavePosition);
        EXPECT_EQ(before.waveModified, after.waveModified);
        EXPECT_EQ(before.waveFiles, after.waveFiles);
        EXPECT_EQ(before.overlayFiles, after.overlayFiles);
        EXPECT_EQ(before.configFiles, after.configFiles);
        EXPECT_EQ(before.clipboard, after.clipboard);
        EXPECT_EQ(before.calls, after.calls);
        EXPECT_EQ(before.sleptMs, after.sleptMs);
    }

    // Each row: a command of the table and an argument with a number it cannot take.
    struct Row {
        const char* command;
        const char* argument;
    };
    // Every command that reads a number, each word that is one in turn, in every way a number
    // can fail: a real that is no number, infinite, or beyond the float range while a double
    // holds it; an integer beyond 32 bits that wraps to a value the command would take.
    static constexpr Row kRows[] = {
        // run, analysis settings
        {"[Run ", "4294967301"},
        {"[Play Segment ", "0 inf"},
        {"[Play Segment ", "nan 1"},
        {"[Go To Sample ", "4294967296"},
        {"[Go To ", "inf"},
        {"[Go To ", "1e39"},
        {"[Average Size ", "99999999999"},
        {"[Set Average Size ", "-4294967288"},
        {"[FFT Overlap ", "4294967346"},
        {"[Set FFT Overlap ", "99999999999999999999999"},
        {"[FFT Size ", "4294967328"},
        {"[Set FFT Size ", "4294971392"},
        {"[Set Sampling Rate ", "4294967296"},
        {"[Set Sampling Precision ", "4294967304"},
        {"[Set Decimation Ratio ", "4294967298"},
        // editing, tool windows
        {"[Copy Time Segment ", "0 inf"},
        {"[Cut Time Segment ", "nan 1"},
        {"[Mute Time Segment ", "0 1e99"},
        {"[Paste Time Segment ", "-inf"},
        {"[Apply Filter ", "0 INF"},
        {"[Set Filter Channel ", "4294967297"},
        {"[Set Peak Search Bandwidth ", "nan 8000"},
        {"[Set Peak Search Bandwidth ", "100 infinity"},
        {"[Set Delay ", "inf"},
        {"[Set Delay ", "nan"},
        // overlays, markers
        {"[Set Overlay Offset ", "3 nan"},
        {"[Set Overlay Offset ", "4294967299 5"},
        {"[Set Left Overlay Offset ", "3 1e39"},
        {"[Set Right Overlay Offset ", "3 -inf"},
        {"[Set Overlay Legend ", "4294967298 Name"},
        {"[Set Left Overlay Legend ", "4294967298 Name"},
        {"[Set Right Overlay Legend ", "4294967298 Name"},
        {"[Set Overlay From Peak Hold ", "4294967297"},
        {"[Set Left Overlay From Peak Hold ", "4294967297"},
        {"[Set Right Overlay From Peak Hold ", "4294967297"},
        {"[Set Overlay ", "4294967297"},
        {"[Set Left Overlay ", "4294967297"},
        {"[Set Right Overlay ", "4294967297"},
        {"[Show Overlay ", "4294967297"},
        {"[Show Left Overlay ", "4294967297"},
        {"[Show Right Overlay ", "4294967297"},
        {"[Hide Overlay ", "4294967297"},
        {"[Hide Left Overlay ", "4294967297"},
        {"[Hide Right Overlay ", "4294967297"},
        {"[Setup Composite Overlay ", "AVG 1 0 4294967296 0 0 1"},
        {"[Setup Left Composite Overlay ", "SUB 4294967300 2"},
        {"[Setup Right Composite Overlay ", "SUB 4 4294967298"},
        {"[Save Left Overlay File ", "4294967297 keep.ovl"},
        {"[Save Right Overlay File ", "4294967297 keep.ovl"},
        {"[Load Left Overlay File ", "4294967297 keep.ovl"},
        {"[Load Right Overlay File ", "4294967297 keep.ovl"},
        {"[Set Marker ", "4294967298 1000"},
        {"[Set Marker ", "2 inf"},
        {"[Show Marker ", "4294967298"},
        {"[Hide Marker ", "4294967298"},
        // files
        {"[File Decimate ", "out.wav 4294967298"},
        // scaling, trigger
        {"[Set Octave ", "4294967299"},
        {"[Set Left Octave ", "4294967299"},
        {"[Set Right Octave ", "4294967299"},
        {"[Trigger Threshold ", "4294967346"},
        // segment computations, scales, spans, the time segment, the 0 dBr reference
        {"[Compute Average Spectrum ", "0 inf"},
        {"[Compute Reverb ", "nan 1"},
        {"[Build Spectrogram ", "0 1e99"},
        {"[Build Surface ", "inf 1"},
        {"[Set Spectrum Plot Top ", "inf"},
        {"[Set Spectrum Plot Range ", "nan"},
        {"[Set Time Series Plot Top ", "1e39"},
        {"[Set Time Series Plot Range ", "-inf"},
        {"[Set Phase Plot Top ", "nan"},
        {"[Set Phase Plot Range ", "inf"},
        {"[Set Spectrogram Plot Top ", "nan"},
        {"[Set Spectrogram Plot Range ", "inf"},
        {"[Set Surface Plot Top ", "nan"},
        {"[Set Surface Plot Range ", "-1e40"},
        {"[Spectrum Freq Span ", "100 4294967396"},
        {"[Phase Freq Span ", "4294967396 8000"},
        {"[Spectrogram Freq Span ", "100 4294967396"},
        {"[Surface Freq Span ", "100 4294967396"},
        {"[Set Time Segment ", "0 inf"},
        {"[Set Time Segment ", "nan 2"},
        {"[Calibrate to Zero dBr ", "right inf"},
        // the generator
        {"[Set Generator Tone ", "right 2000 nan"},
        {"[Set Generator Tone ", "left 1e39 -6"},
        {"[Set Generator Level ", "left nan"},
        {"[Set Generator Level ", "right inf"},
    };

    // Each row's text reaches its own command, and is refused without a change.
    void ExpectEveryRowRefused() {
        for (const Row& row : kRows) {
            const std::string text = std::string(row.command) + row.argument + "]";
            SCOPED_TRACE(text);
            const DdeCommand* matched = FindDdeCommand(MatchDdeCommand(text));
            ASSERT_NE(matched, nullptr);
            EXPECT_STREQ(matched->text, row.command);
            const State before = Now();
            EXPECT_EQ(Execute(text), 0u);
            ExpectUnchanged(before, Now());
        }
    }
};

TEST_F(DdeNumberArgumentsTest, ANumberACommandCannotTakeRefusesItWithoutAChangeInRealTimeMode) {
    // The input port made, the generator window open: the settings and generator commands act.
    ASSERT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    ASSERT_NE(OpenGenerator(), nullptr);
    ExpectEveryRowRefused();
}

TEST_F(DdeNumberArgumentsTest, ANumberACommandCannotTakeRefusesItWithoutAChangeWithAWaveOpen) {
    // A stereo wave in Post Process mode: the wave, segment and file commands act.
    OpenInPostProcess(WriteWave(WavePath("stereo.wav"), wavetest::Format(48000, 2, 2), 4 * 48000));
    RecordsOf(*frame).m_pWaveFile->SetPosition(48000);
    ExpectEveryRowRefused();
}

TEST_F(DdeNumberArgumentsTest, TheLargestNumbersOfTheirTypesAndTextsThatSpellNumbersAreTaken) {
    OpenInPostProcess(WriteWave(WavePath("stereo.wav"), wavetest::Format(48000, 2, 2), 4 * 48000));
    // The ends of the 32-bit range and of the float range are numbers; a tiny real is 0.
    EXPECT_EQ(Execute("[Run 2147483647]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_RemoteRunCount, 2147483647);
    frame->OnStop();
    EXPECT_EQ(Execute("[Average Size -2147483648]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.AverageBlocks, 0);
    EXPECT_EQ(Execute("[Set Spectrum Plot Top 3.4028234e38]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].PlotTop, 3.4028234e38f);
    EXPECT_EQ(Execute("[Set Spectrum Plot Range -1e-99]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PlotRange, 0.0f);
    // An integer is read up to its first other character: "1e99" is 1, "nan" holds no digit.
    EXPECT_EQ(Execute("[Trigger Threshold 1e99]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Trigger.Threshold, 1.0f);
    EXPECT_EQ(Execute("[FFT Overlap nan]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.OverlapPercent, 0);

    // Names and texts are no numbers.
    EXPECT_EQ(Execute("[File Save inf.wav]"), kAck);
    EXPECT_TRUE(std::filesystem::exists(WavePath("inf.wav")));
    EXPECT_EQ(Execute("[Save Config nan.cfg]"), kAck);
    EXPECT_TRUE(std::filesystem::exists(Folder(kConfigFolder) + "/nan.cfg"));
    EXPECT_EQ(Execute("[Set Comment Line1 inf]"), kAck);
    EXPECT_STREQ(RecordsOf(*frame).m_PrintOptions.Comment[0], "inf");
    EXPECT_EQ(Execute("[Pass String 1e99]"), kAck);
    EXPECT_STREQ(RecordsOf(*frame).m_DdeServer.PassStringText, "1e99");
}

}  // namespace
