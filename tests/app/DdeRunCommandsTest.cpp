// The run, mode and analysis-settings commands through the frame's command language: the counted
// run and every stop that ends its request, the transport of the wave, and a table of the settings
// commands with their clamps, refusals and waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/DdeCommandFixture.h"
#include "support/FrameRecordsAccess.h"

namespace {

// Adds nothing to its base. Execute gives a command's answer code, and Command also tells how long
// the command made the client wait.
class DdeRunCommandsTest : public DdeCommandFixture {};

TEST_F(DdeRunCommandsTest, ACountedRunStartsAFreeRunAndEveryStopEndsItsRequest) {
    // The run mode starts at 2 so that both outcomes show: a refused count leaves the 2, and an
    // accepted one changes it to 0.
    RecordsOf(*frame).m_RunControl.Mode = 2;
    // A count must be a number above zero. A refusal must not start the input, set a request or
    // touch the run mode.
    for (const char* refused : {"[Run 0]", "[Run -3]", "[Run x]"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Execute(refused), 0u);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 0);
        EXPECT_EQ(RecordsOf(*frame).m_RunControl.Mode, 2);
    }
    // Real Time: the input runs without a limit, the count kept with its request.
    EXPECT_EQ(Execute("[Run 5]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(RecordsOf(*frame).m_RunControl.Mode, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_RemoteRunCount, 5);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 1);
    // "[Run]" clears the request and leaves the run going; "[Stop]" stops it.
    EXPECT_EQ(Execute("[Run]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 0);
    // Sets a new request on the run that is still going, so that the stop has both a run and a
    // request to end.
    EXPECT_EQ(Execute("[Run 7]"), kAck);
    EXPECT_EQ(Execute("[Stop]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 0);

    // Post Process: the run over the wave; its end, a stop of its own, ends the request too. What
    // the real-time buffer took in is not kept when the wave opens.
    boxes.QueueAnswer(platform::MessageBoxAnswer::No);
    // Half a second is 24000 frames, which holds five whole blocks of 4096, enough to pass the
    // count of 3 sent below.
    OpenMonoWave(0.5);
    RecordsOf(*frame).m_FftSettings.FFTsize = 4096;
    // The new FFT size is applied before the run starts, so the run works in blocks of 4096.
    frame->ApplySettings();
    EXPECT_EQ(Execute("[Run 3]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 1);
    // No message loop runs here, so the test fires the acquisition timer by hand. The run clears
    // the timer at the end of the wave; the limit of 1000 ticks stops the loop if it does not.
    for (int ticks = 0; frame->IsTimerSet(kAcquisitionTimer) && ticks < 1000; ++ticks)
        frame->OnTimer(kAcquisitionTimer);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_GT(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 3);  // a free run: the count limits nothing
    // No stop command was sent: the request went away with the run's own end.
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRemoteRunRequest, 0);
}

TEST_F(DdeRunCommandsTest, TheWavesTransportMovesItsPositionAndPausesItsRecording) {
    OpenMonoWave(4.0);
    TWaveFile& wave = *RecordsOf(*frame).m_pWaveFile;
    EXPECT_EQ(Execute("[Go To 2.5]"), kAck);
    // 2.5 s at 48000 Hz is frame 120000.
    EXPECT_EQ(wave.GetPosition(), 120000u);
    // A time below zero, however small, and one that is not a number are refused, and the position
    // stays where the accepted command put it.
    for (const char* refused : {"[Go To -1]", "[Go To nan]", "[Go To -0.001]"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Execute(refused), 0u);
        EXPECT_EQ(wave.GetPosition(), 120000u);
    }
    EXPECT_EQ(Execute("[Go To Sample 4800]"), kAck);
    EXPECT_EQ(wave.GetPosition(), 4800u);
    EXPECT_EQ(Execute("[Go To Sample -1]"), kAck);  // beyond any wave: the position stays
    EXPECT_EQ(wave.GetPosition(), 4800u);
    EXPECT_EQ(Execute("[Fast Forward]"), kAck);
    // The end position equals the length, one past the last frame.
    EXPECT_EQ(wave.GetPosition(), wave.GetLength());
    EXPECT_EQ(Execute("[Rewind]"), kAck);
    EXPECT_EQ(wave.GetPosition(), 0u);

    // One block forward, the run over again at its end.
    EXPECT_EQ(Execute("[Single Step]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    // The rewind left the position at 0, so after one step it equals the advance of a single
    // block.
    EXPECT_EQ(wave.GetPosition(), frame->GetBlockAdvance());
    // "[Play]" in Post Process mode is Run.
    EXPECT_EQ(Execute("[Play]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(Execute("[Stop]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);

    // The recording pause, and "[Record]" clearing it, in a mode that records nothing.
    EXPECT_EQ(Execute("[Pause Recorder]"), kAck);
    // The pause is a flag of the wave itself, so the commands set and clear it with no recording
    // going on.
    EXPECT_EQ(wave.m_bPaused, 1);
    EXPECT_EQ(Execute("[Resume Recorder]"), kAck);
    EXPECT_EQ(wave.m_bPaused, 0);
    EXPECT_EQ(Execute("[Pause"), kAck);  // a leading part of the command is the command
    EXPECT_EQ(wave.m_bPaused, 1);
    EXPECT_EQ(Execute("[Record]"), kAck);
    EXPECT_EQ(wave.m_bPaused, 0);
    // In Post Process mode the command lifts the pause but starts nothing.
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
}

TEST_F(DdeRunCommandsTest, RecordStartsTheRecorderAndStopEndsTheGeneratorToo) {
    // The same command that only cleared the pause in Post Process mode starts a run in this one.
    RecordsOf(*frame).m_OperatingMode = kModeRecorder;
    EXPECT_EQ(Execute("[Record]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // The generator has to be open before the command that runs it.
    ASSERT_NE(OpenGenerator(), nullptr);
    EXPECT_EQ(Execute("[Run Generator]"), kAck);
    EXPECT_TRUE(frame->IsSignalGeneratorRunning());
    EXPECT_EQ(Execute("[Stop]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    // One stop ends both the recorder's run and the generator.
    EXPECT_FALSE(frame->IsSignalGeneratorRunning());
}

// Peak hold reaches both views' records and every spectrum of the chain, whichever exist.
TEST_F(DdeRunCommandsTest, PeakHoldReachesBothRecordsAndAllFourSpectra) {
    // The chain is built from a two-channel format, since the transfer function needs both inputs.
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 2, 2, false);
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 11;  // transfer with coherence: four spectra
    frame->SetupProcessingChain();
    const std::vector<const TSpectralData*> spectra = {
        RecordsOf(*frame).m_Chain.Spectrum(0), RecordsOf(*frame).m_Chain.Spectrum(1),
        RecordsOf(*frame).m_Chain.Combined(), RecordsOf(*frame).m_Chain.Coherence()};
    // The loop below reads through these pointers, so a missing spectrum ends the test here. They
    // stay valid because the chain is not built again after this point.
    for (const TSpectralData* spectrum : spectra) ASSERT_NE(spectrum, nullptr);
    // Modes are given as a word in any case or as a number: fast is 1, medium 2, "3" is 3, on and
    // forever are 4, off and also "Hold" are 0. No two neighbouring rows expect the same mode, so
    // a command that does nothing would leave the wrong value behind.
    const struct {
        const char* text;
        int mode;
    } cases[] = {{"[Set Peak Hold medium]", 2}, {"[Set Peak Hold 3]", 3},   {"[Set Peak Hold Hold]", 0},
                 {"[Peak Hold On]", 4},         {"[Peak Hold Off]", 0},     {"[Enable Peak Hold]", 4},
                 {"[Set Peak Hold FAST]", 1},   {"[Disable Peak Hold]", 0}, {"[Set Peak Hold Forever]", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Execute(c.text), kAck);
        EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[0].PeakHold, c.mode);
        EXPECT_EQ(RecordsOf(*frame).m_SpectrumOpts[1].PeakHold, c.mode);
        // The mode must reach the spectra that exist already, not just the options a later chain
        // would be built from.
        for (const TSpectralData* spectrum : spectra) EXPECT_EQ(spectrum->m_PeakHoldMode, c.mode);
    }
}

// The settings commands, each from the same start: the answer, the wait, and what changed.
TEST_F(DdeRunCommandsTest, SettingsCommandsClampRefuseAndWaitAsTheyShould) {
    // The arrange step changes the common start for one row, and the check looks at the frame
    // afterwards. Either may be left empty.
    struct Case {
        const char* text;
        uint32_t answer;
        uint64_t waitMs;
        std::function<void(CMainFrame&)> arrange;
        std::function<void(const CMainFrame&)> check;
    };
    // The checks hold this helper by reference, so it has to live at least as long as the table.
    const auto fft = [](const CMainFrame& f) -> const FftSettings& { return RecordsOf(f).m_FftSettings; };
    // Out-of-range values are treated in two ways. Averages and overlap are clamped: -5 becomes 0,
    // and an overlap of 150 becomes 99. FFT size and decimation are refused with 0 and stay as
    // they were: 16, 1000 and 2097152 fail where 32 and 1048576 pass, and decimation takes 50 but
    // not 0 or 51. A command without its closing bracket loses its last character, so 4096 is read
    // as 409. In average mode 1, "Set Average Size" leaves the size alone, while "Average Size"
    // still sets it.
    const std::vector<Case> cases = {
        {"[Average Size 1001]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageBlocks, 10000000); }},
        {"[Average Size 1000]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageBlocks, 1000); }},
        {"[Average Size -5]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageBlocks, 0); }},
        {"[Set Average Size 8]", kAck, 0, [](CMainFrame& f) { RecordsOf(f).m_FftSettings.AverageMode = 1; },
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageBlocks, 4); }},
        {"[Set Average Size 1001]", kAck, 0, [](CMainFrame& f) { RecordsOf(f).m_FftSettings.AverageMode = 1; },
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageBlocks, 4); }},
        {"[Average Size 8]", kAck, 0, [](CMainFrame& f) { RecordsOf(f).m_FftSettings.AverageMode = 1; },
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageBlocks, 8); }},
        {"[Set Average Size 8]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageBlocks, 8); }},
        {"[Set Average Type vector]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageType, 2); }},
        {"[Set Average Type Median]", kAck, 0, [](CMainFrame& f) { RecordsOf(f).m_FftSettings.AverageType = 1; },
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageType, 0); }},
        {"[Set Average Mode Meter]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).AverageMode, 1); }},
        {"[FFT Overlap 150]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).OverlapPercent, 99); }},
        {"[FFT Overlap -1]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).OverlapPercent, 0); }},
        {"[Set FFT Overlap 75]",
         kAck,
         0,
         {},
         [&](const CMainFrame& f) {
             EXPECT_EQ(fft(f).OverlapPercent, 75);
             // An overlap of 75 percent leaves a quarter of the 1024 points as the advance, which
             // is 256.
             EXPECT_EQ(f.GetBlockAdvance(), 256u);
         }},
        {"[Set FFT Size 1000]", 0, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).FFTsize, 1024); }},
        {"[Set FFT Size 2097152]", 0, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).FFTsize, 1024); }},
        {"[Set FFT Size 16]", 0, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).FFTsize, 1024); }},
        {"[Set FFT Size 4096", 0, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).FFTsize, 1024); }},  // 409
        {"[Set FFT Size 32]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).FFTsize, 32); }},
        {"[FFT Size 1048576]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).FFTsize, 1048576); }},
        {"[Set Decimation Ratio 51]", 0, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).DecimationRatio, 1); }},
        {"[Set Decimation Ratio 0]", 0, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).DecimationRatio, 1); }},
        {"[Set Decimation Ratio 50]", kAck, 0, {}, [&](const CMainFrame& f) { EXPECT_EQ(fft(f).DecimationRatio, 50); }},
        {"[Set Sampling Precision 32]",
         kAck,
         0,
         {},
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).Format.BytesPerSample, 2); }},
        {"[Set Sampling Precision 24]",
         kAck,
         0,
         {},
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).Format.BytesPerSample, 3); }},
        {"[Set Sampling Rate 44100]",
         kAck,
         0,
         {},
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).Format.SamplingRate, 44100u); }},
        // Without an input port the format cannot change.
        {"[Set Sampling Rate 44100]", 0, 0, [](CMainFrame& f) { f.DeleteSoundPorts(); },
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).Format.SamplingRate, 48000u); }},
        {"[Set Sampling Rate 48000]", kAck, 0, [](CMainFrame& f) { f.DeleteSoundPorts(); }, {}},  // already so
        {"[Set Channel Right]",
         kAck,
         0,
         {},
         [&](const CMainFrame& f) {
             EXPECT_EQ(fft(f).ChannelProcessing, 1);
             // The right channel alone still needs a two-channel input, as it is the second
             // channel of each frame.
             EXPECT_EQ(fft(f).Format.NumChannels, 2);
         }},
        {"[Set Channel_Transfer RL+C]",
         kAck,
         0,
         {},
         [&](const CMainFrame& f) { EXPECT_EQ(fft(f).ChannelProcessing, 12); }},
        {"[Set Channel Left]", kAck, 0,
         [](CMainFrame& f) { RecordsOf(f).m_FftSettings.Format.Set(48000, 2, 2, false); },
         [&](const CMainFrame& f) {
             EXPECT_EQ(fft(f).ChannelProcessing, 0);
             // The row starts from two channels, so going down to one is a real change.
             EXPECT_EQ(fft(f).Format.NumChannels, 1);
         }},
        {"[Trigger]", kAck, 0, {}, [](const CMainFrame& f) { EXPECT_EQ(RecordsOf(f).m_Trigger.bForceTrigger, 1); }},
        {"[Reset Overload]", kAck, 0,
         [](CMainFrame& f) { RecordsOf(f).m_Run.m_OverloadCount[0] = 3, RecordsOf(f).m_Run.m_OverloadCount[1] = 4; },
         [](const CMainFrame& f) {
             EXPECT_EQ(RecordsOf(f).m_Run.m_OverloadCount[0], 0);
             // Both channels start from different counts above zero, so a reset that reaches only
             // one of them fails.
             EXPECT_EQ(RecordsOf(f).m_Run.m_OverloadCount[1], 0);
         }},
        {"[Mode Real Time]", kAck, 500, [](CMainFrame& f) { RecordsOf(f).m_OperatingMode = kModePostProcess; },
         [](const CMainFrame& f) { EXPECT_EQ(RecordsOf(f).m_OperatingMode, kModeRealTime); }},
        {"[Mode Post Processing]",
         kAck,
         500,
         {},
         [](const CMainFrame& f) { EXPECT_EQ(RecordsOf(f).m_OperatingMode, kModePostProcess); }},
        {"[Mode Recorder]",
         kAck,
         500,
         {},
         [](const CMainFrame& f) { EXPECT_EQ(RecordsOf(f).m_OperatingMode, kModeRecorder); }},
    };
    // Taken once before the loop and put back for each row, so the rows do not depend on their
    // order.
    const FftSettings start = RecordsOf(*frame).m_FftSettings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A run left going by the row before is stopped first, ahead of the changes to mode and
        // settings.
        frame->OnStop();
        RecordsOf(*frame).m_OperatingMode = kModeRealTime;
        RecordsOf(*frame).m_FftSettings = start;
        RecordsOf(*frame).m_Trigger.bForceTrigger = 0;
        // Two of the rows delete the sound ports. They are made again here, because without an
        // input the format commands of later rows would be refused.
        if (!RecordsOf(*frame).m_SoundPorts.Input()) frame->CreateSoundPorts();
        frame->ApplySettings();
        // Runs after the settings are applied, so its changes are in the records when the command
        // comes but have not been applied themselves. An empty function would throw if called,
        // hence the test.
        if (c.arrange) c.arrange(*frame);
        const Answer answer = Command(c.text);
        EXPECT_EQ(answer.code, c.answer);
        // The mode commands make the client wait 500 ms, and the other rows expect no wait.
        EXPECT_EQ(answer.waitedMs, c.waitMs);
        if (c.check) c.check(*frame);
    }
}

TEST_F(DdeRunCommandsTest, EachWindowCommandSetsBothChannelsWindow) {
    // The codes do not follow the order of the names, so each name is paired with its own: Flat
    // Top is 2, and Exponential is 10.
    const struct {
        const char* text;
        int code;
    } windows[] = {{"[Window Bartlett]", 0}, {"[Window Blackman]", 1},   {"[Window Exponential]", 10},
                   {"[Window Force]", 11},   {"[Window Flat Top]", 2},   {"[Window Gaussian]", 9},
                   {"[Window Hamming]", 3},  {"[Window Hanning]", 4},    {"[Window Kaiser]", 5},
                   {"[Window Parzen]", 6},   {"[Window Triangular]", 7}, {"[Window Uniform]", 8}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.text);
        // Cleared for each command, so that an entry from an earlier one cannot count as its
        // apply.
        log.Clear();
        EXPECT_EQ(Execute(w.text), kAck);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.SmoothingWindow, w.code);
        // The right channel has a window setting of its own, which these commands change along
        // with the left one's.
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.SmoothingWindowR, w.code);
        EXPECT_TRUE(Applied());
    }
}

TEST_F(DdeRunCommandsTest, AWaveThatLimitsTheChannelsOrTheFormatKeepsThemAndStillStopsAndApplies) {
    OpenMonoWave(1.0);
    frame->OnRun();
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // Opening the wave and starting the run may have logged calls of their own, so the search
    // below starts from an empty log.
    log.Clear();
    // The command is acknowledged although the wave has only one channel; the settings then keep
    // one channel and processing 0.
    EXPECT_EQ(Execute("[Set Channel Both]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.ChannelProcessing, 0);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, 1);
    // Stopped (the run's stop ends the alarms), applied, and running again.
    const auto& calls = log.Calls();
    const auto stop = std::find(calls.begin(), calls.end(), "StopAlarms");
    const auto apply = std::find(calls.begin(), calls.end(), "UpdateBarMenuChecks");
    // Both entries must be present, and the first stop must come before the first apply, so the
    // settings do not change under a run still going.
    EXPECT_TRUE(stop != calls.end() && apply != calls.end() && stop < apply);
    // The run that was going before the command is started again after it.
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    // Ends that run before the next wave is opened.
    frame->OnStop();

    // A stereo wave lets the processing change, and keeps its two channels.
    OpenInPostProcess(WriteWave(WavePath("stereo.wav"), wavetest::Format(48000, 2, 2), 48000));
    EXPECT_EQ(Execute("[Set Channel Left]"), kAck);
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.ChannelProcessing, 0);
    // With no wave open the same command takes the format down to one channel. Here the format
    // describes the wave's frames, so only the processing changes.
    EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.NumChannels, 2);

    // The sampling format of a wave open outside Real Time mode is the wave's.
    for (const char* refused : {"[Set Sampling Rate 44100]", "[Set Sampling Precision 24]"}) {
        SCOPED_TRACE(refused);
        // The refusal is a 0, and the rate and the sample width both keep the wave's values,
        // whichever of the two was asked for.
        EXPECT_EQ(Execute(refused), 0u);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.SamplingRate, 48000u);
        EXPECT_EQ(RecordsOf(*frame).m_FftSettings.Format.BytesPerSample, 2);
    }
}

}  // namespace
