// The wave editing and tool-window commands through the frame's command language: segment edits
// of the current wave and their waits, the paste that makes the clipboard's wave the current one,
// the filter, the peak-search band and the processing delay, and the tool windows' open and close
// commands with their waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/DdeCommandFixture.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"

namespace {

// Drives the frame's command language in process and checks three things for a command: the answer
// code, the wait counted on the test's clock, and the state left in the frame's records, the wave
// or the clipboard. Command gives code and wait together, while Execute gives the code alone where
// the wait is not of interest. Steps within a test build on each other: a cut fills the clipboard
// for the next paste, and a window opened by one row is still open for the next. Expected audio is
// worked out from a byte snapshot taken before the edits.
class DdeEditCommandsTest : public DdeCommandFixture {
protected:
    // A wave made by sox (0.5 s of 1 kHz at 44.1 kHz, 16-bit mono) put on the clipboard as a whole
    // wave file image; its bytes.
    std::vector<uint8_t> SoxWaveOnClipboard() {
        const std::string path = dir.File("sox.wav");
        // The checks in this helper are EXPECT because a gtest ASSERT can't leave a function that
        // returns a value. A failed sox run is therefore reported here and the caller goes on.
        EXPECT_EQ(testing_support::RunProgram(
                      {QUORVEX_SOX, "-n", "-r", "44100", "-c", "1", "-b", "16", path, "synth", "0.5", "sine", "1000"}),
                  0);
        std::vector<uint8_t> bytes = wavetest::ReadBytes(path);
        platform::ClipboardSession clipboard;
        // The && keeps SetData from being reached through a session that did not open.
        EXPECT_TRUE(clipboard.IsOpen() && clipboard->SetData(platform::kClipboardWave, bytes));
        return bytes;
    }
};

TEST_F(DdeEditCommandsTest, SegmentEditsChangeTheWaveAndWaitAndNeedBothTimes) {
    // 2 s at 48 kHz mono 16-bit is 96000 frames of 2 bytes, so a time t starts at byte t * 48000 *
    // 2.
    OpenMonoWave(2.0);
    TWaveFile& wave = *RecordsOf(*frame).m_pWaveFile;
    // The snapshot the later edits are compared with; it must be taken before the first of them.
    const std::vector<uint8_t> before = wavetest::AllFrames(wave);

    Answer answer = Command("[Copy Time Segment 1.5]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 0u);
    // SetUp emptied the clipboard, so finding it still empty shows that the command with one time
    // copied nothing, though it was acknowledged.
    EXPECT_TRUE(ClipboardWave().empty());

    answer = Command("[Copy Time Segment 0.5 1.0]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 100u);
    const std::vector<uint8_t> copied = ClipboardWave();
    // A 44-byte header and half a second: 24000 frames of 2 bytes, 48044 bytes in all. This is an
    // ASSERT because the comparison below steps 44 bytes into the data.
    ASSERT_EQ(copied.size(), 44u + 24000u * 2u);
    EXPECT_TRUE(std::equal(copied.begin() + 44, copied.end(), before.begin() + 24000 * 2));

    answer = Command("[Mute Time Segment 0 0.25]");
    EXPECT_EQ(answer.waitedMs, 100u);
    const std::vector<uint8_t> muted = wavetest::AllFrames(wave);
    // 0.25 s is 12000 frames or 24000 bytes, and silence in 16-bit samples is zero. The next check
    // holds the rest of the wave to the snapshot, so a mute running one frame too far would show
    // unless that frame was silent already.
    EXPECT_TRUE(std::all_of(muted.begin(), muted.begin() + 12000 * 2, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(muted.begin() + 12000 * 2, muted.end(), before.begin() + 12000 * 2));

    answer = Command("[Cut Time Segment 1.0 1.5]");
    EXPECT_EQ(answer.waitedMs, 100u);
    // The cut takes frames 48000 to 71999 and closes the gap, leaving 72000.
    EXPECT_EQ(wave.GetLength(), 96000u - 24000u);

    // The clipboard (the cut half second) goes in at 0.5 s, after a wait of its own.
    answer = Command("[Paste Time Segment 0.5]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 200u);
    EXPECT_EQ(wave.GetLength(), 96000u);
    const std::vector<uint8_t> pasted = wavetest::AllFrames(wave);
    // Frames 24000 to 47999 now hold what was cut, the original frames 48000 to 71999. The
    // snapshot still serves for them because the mute reached only the first 12000 frames.
    EXPECT_TRUE(std::equal(pasted.begin() + 24000 * 2, pasted.begin() + 48000 * 2, before.begin() + 48000 * 2));

    // Without a wave the edits find nothing to change and still take their time.
    frame->CloseWaveFile(true);
    // The reference `wave` was taken through this pointer, so nothing below may use it.
    ASSERT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(Command("[Mute Time Segment 0 1]").waitedMs, 100u);
    EXPECT_EQ(Command("[Apply Filter 0 1]").waitedMs, 500u);
    // With one time the filter is not attempted and there is no wait, as with the copy above; with
    // both times the wait comes even when no wave is open.
    EXPECT_EQ(Command("[Apply Filter 0]").waitedMs, 0u);
}

TEST_F(DdeEditCommandsTest, PasteWithoutAWaveMakesTheClipboardsWaveTheCurrentOneOrRefuses) {
    // Real Time mode has no wave to paste into: refused.
    SoxWaveOnClipboard();
    // The clipboard holds a good wave here, so the refusal comes from the mode and not from a lack
    // of data. A refusal is the code 0 in place of kAck.
    EXPECT_EQ(Execute("[Paste Time Segment 2.0]"), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);

    // Post Process mode: the clipboard's frames, unnamed and changed, in the analyzer's format.
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    const std::vector<uint8_t> sox = SoxWaveOnClipboard();
    const Answer answer = Command("[Paste Time Segment 2.0]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 200u);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    const TWaveFile& wave = *RecordsOf(*frame).m_pWaveFile;
    EXPECT_EQ(wave.m_bUnnamed, 1);
    EXPECT_EQ(wave.m_bModified, 1);
    EXPECT_EQ(wave.GetPosition(), 0u);
    // 0.5 s at 44.1 kHz is 22050 frames. The 2.0 in the command lies beyond them and adds nothing:
    // the new wave is just the clipboard's frames.
    EXPECT_EQ(wave.GetLength(), 22050u);
    const std::vector<uint8_t> frames = wavetest::AllFrames(wave);
    // Compared from the end of the file image, the last 44100 bytes, so the check doesn't depend
    // on the length of the header sox wrote.
    EXPECT_TRUE(std::equal(frames.begin(), frames.end(), sox.end() - long(frames.size())));
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.SamplingRate, 44100u);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, 1);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.BytesPerSample, 2);

    // An empty clipboard, or one that cannot be opened, gives nothing: refused, no wave.
    RecordsOf(*frame).m_pWaveFile->m_bModified = 0;
    // The wave pasted above has to go first, as a paste with a wave open goes into that wave
    // instead of making a new one.
    frame->CloseWaveFile(true);
    ClearClipboard();
    EXPECT_EQ(Execute("[Paste Time Segment 2.0]"), 0u);
    // The clipboard is filled before opening is made to fail, since the helper has to open it too.
    // The refusal below then can't be put down to an empty clipboard.
    SoxWaveOnClipboard();
    platform::DefaultClipboard().SetOpenFails(true);
    EXPECT_EQ(Execute("[Paste Time Segment 2.0]"), 0u);
    // TearDown empties the clipboard only through a session that opens, so opening has to work
    // again before the test ends.
    platform::DefaultClipboard().SetOpenFails(false);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(DdeEditCommandsTest, TheFilterRunsOverTheSegmentOfTheChannelsChosen) {
    OpenInPostProcess(WriteWave(WavePath("stereo.wav"), wavetest::Format(48000, 2, 2), 48000));
    FilterSettings& filter = RecordsOf(*frame).m_FilterSettings;
    filter.DoLeft = filter.DoRight = 1;
    // Each row starts from the flags the row before left. Row 2 must turn the left channel back on
    // after row 1 turned it off, while 3, the empty number and -1 start with both on and must end
    // so.
    const struct {
        const char* text;
        int left, right;
    } channels[] = {{"[Set Filter Channel 3]", 1, 1}, {"[Set Filter Channel ]", 1, 1},
                    {"[Set Filter Channel 0]", 1, 0}, {"[Set Filter Channel 1]", 0, 1},
                    {"[Set Filter Channel 2]", 1, 1}, {"[Set Filter Channel -1]", 1, 1}};
    for (const auto& c : channels) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Execute(c.text), kAck);
        EXPECT_EQ(filter.DoLeft, c.left);
        EXPECT_EQ(filter.DoRight, c.right);
    }
    // Only the right channel is filtered below, which leaves the left as a control.
    EXPECT_EQ(Execute("[Set Filter Channel 1]"), kAck);
    filter.Type = kFilterLowPass;
    filter.NumTaps = 63;
    filter.LPCutoffHz = 1000;
    TWaveFile& wave = *RecordsOf(*frame).m_pWaveFile;
    const std::vector<uint8_t> before = wavetest::AllFrames(wave);
    const Answer answer = Command("[Apply Filter 0.25 0.5]");
    EXPECT_EQ(answer.code, kAck);
    EXPECT_EQ(answer.waitedMs, 500u);
    const std::vector<uint8_t> after = wavetest::AllFrames(wave);
    // The loop below indexes both buffers by frame, so they must be equally long.
    ASSERT_EQ(after.size(), before.size());
    // Frames before 0.25 s and after 0.5 s, and the left channel, are as they were.
    const auto sample = [](const std::vector<uint8_t>& f, uint32_t frame, int channel) {
        // Joins two little-endian bytes of a 4-byte stereo frame, left sample first. The cast
        // restores the sign: FF FF gives 65535, which becomes -1. The parameter `frame` hides the
        // fixture's member of that name inside the lambda.
        return int16_t(f[frame * 4 + channel * 2] | f[frame * 4 + channel * 2 + 1] << 8);
    };
    bool rightChanged = false;
    for (uint32_t i = 0; i < 48000; ++i) {
        EXPECT_EQ(sample(after, i, 0), sample(before, i, 0));
        // 0.25 s to 0.5 s is frames 12000 to 23999; the end is exclusive, so frame 24000 must be
        // unchanged.
        if (i < 12000 || i >= 24000) {
            EXPECT_EQ(sample(after, i, 1), sample(before, i, 1)) << i;
        } else if (sample(after, i, 1) != sample(before, i, 1)) {
            // One changed sample is enough, because filtering may leave single samples at their
            // old value.
            rightChanged = true;
        }
    }
    EXPECT_TRUE(rightChanged);
}

TEST_F(DdeEditCommandsTest, PeakSearchBandAndProcessingDelayAreHeldToTheirRanges) {
    // A negative low end is raised to 0, and a high end not above the low one becomes 9999999,
    // equal values included. A single number is not taken as the low end: 300 alone gives the full
    // band.
    const struct {
        const char* text;
        float low, high;
    } bands[] = {{"[Set Peak Search Bandwidth 500 100]", 500.0f, 9999999.0f},
                 {"[Set Peak Search Bandwidth -20 8000]", 0.0f, 8000.0f},
                 {"[Set Peak Search Bandwidth 100 100]", 100.0f, 9999999.0f},
                 {"[Set Peak Search Bandwidth 20.5 2000.5]", 20.5f, 2000.5f},
                 {"[Set Peak Search Bandwidth 300]", 0.0f, 9999999.0f},
                 {"[Set Peak Search Bandwidth]", 0.0f, 9999999.0f}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.text);
        // No row expects 1 or 2, so a command that left either value alone would fail.
        RecordsOf(*frame).m_DdeServer.PeakSearchLowHz = 1.0f;
        RecordsOf(*frame).m_DdeServer.PeakSearchHighHz = 2.0f;
        EXPECT_EQ(Execute(b.text), kAck);
        EXPECT_EQ(RecordsOf(*frame).m_DdeServer.PeakSearchLowHz, b.low);
        EXPECT_EQ(RecordsOf(*frame).m_DdeServer.PeakSearchHighHz, b.high);
    }
    // The sign picks the channel, negative for 0 and otherwise 1, zero included; the size is the
    // delay, held to 1000 ms. Samples are ms * 48: 2.5 gives 120, and -2500 is held to 1000 and
    // gives 48000.
    const struct {
        const char* text;
        int channel;
        float ms;
        int samples;  // at 48 kHz
    } delays[] = {{"[Set Delay -2500]", 0, 1000.0f, 48000},
                  {"[Set Delay 0]", 1, 0.0f, 0},
                  {"[Set Delay 2.5]", 1, 2.5f, 120},
                  {"[Set Delay -0.5]", 0, 0.5f, 24},
                  {"[Set Delay 1e9]", 1, 1000.0f, 48000}};
    for (const auto& d : delays) {
        SCOPED_TRACE(d.text);
        const Answer answer = Command(d.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 0u);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayChannel, d.channel);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayTimeMsec, d.ms);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, d.samples);
    }
}

TEST_F(DdeEditCommandsTest, ToolWindowsToggleOnlyWhenThatChangesSomethingAndAlwaysWait) {
    // The rows run in order on the same windows, so a repeated open or close must leave the window
    // as it is. The cut-off "[Open Gen" is answered like the full command. Resetting the Leq
    // neither waits nor opens or closes its window.
    const struct {
        const char* text;
        bool generatorOpen;
        bool leqOpen;
        uint64_t waitMs;
    } steps[] = {{"[Open Generator]", true, false, 500},   {"[Open Gen", true, false, 500},
                 {"[Close Generator]", false, false, 500}, {"[Close Generator]", false, false, 500},
                 {"[Open Leq]", false, true, 500},         {"[Reset Leq]", false, true, 0},
                 {"[Open Leq]", false, true, 500},         {"[Close Leq]", false, false, 500},
                 {"[Reset Leq]", false, false, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        const Answer answer = Command(s.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, s.waitMs);
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pSigGen != nullptr, s.generatorOpen);
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView != nullptr, s.leqOpen);
    }
    // The generator's output: started and stopped only while its window is open.
    EXPECT_EQ(Execute("[Start Generator]"), kAck);
    // The table left the generator closed, so the start just above had no window to act on and was
    // still acknowledged.
    ASSERT_NE(OpenGenerator(), nullptr);
    EXPECT_EQ(Execute("[Start Generator]"), kAck);
    EXPECT_TRUE(frame->IsSignalGeneratorRunning());
    EXPECT_EQ(Execute("[Stop Generator]"), kAck);
    EXPECT_FALSE(frame->IsSignalGeneratorRunning());

    // The phase scope and the delay finder open with two channels only: in mono every command
    // answers and waits, and neither window opens.
    for (const char* text : {"[Open PhaseScope]", "[Close PhaseScope]", "[Open DelayFinder]", "[Close DelayFinder]"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Command(text).waitedMs, 500u);
    }
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pPhaseScope, nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    // Two channels from here on, which lets the phase scope and the delay finder open.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    const struct {
        const char* text;
        bool open;
    } scope[] = {{"[Open PhaseScope]", true},
                 {"[Open PhaseScope]", true},
                 {"[Close PhaseScope]", false},
                 {"[Close PhaseScope]", false}};
    for (const auto& s : scope) {
        SCOPED_TRACE(s.text);
        const Answer answer = Command(s.text);
        EXPECT_EQ(answer.code, kAck);
        EXPECT_EQ(answer.waitedMs, 500u);
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pPhaseScope != nullptr, s.open);
    }
    EXPECT_EQ(Command("[Open DelayFinder]").code, kAck);
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    // A second open must not toggle the window shut.
    EXPECT_EQ(Command("[Open DelayFinder]").code, kAck);
    EXPECT_NE(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
    // Apply presses the window's button: no delay measured yet, so the processing delay is 0 on
    // the right channel.
    RecordsOf(*frame).m_FftSettings.DelayTimeMsec = 3.0f;
    // Delay and channel are both set to values the checks below don't expect, so Apply has to
    // write both to pass.
    RecordsOf(*frame).m_FftSettings.DelayChannel = 0;
    const Answer apply = Command("[Apply DelayFinder]");
    EXPECT_EQ(apply.code, kAck);
    EXPECT_EQ(apply.waitedMs, 0u);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_FftSettings.DelayTimeMsec, 0.0f);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.DelayChannel, 1);
    EXPECT_EQ(Command("[Close DelayFinder]").code, kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pDelayFinder, nullptr);
}

}  // namespace
