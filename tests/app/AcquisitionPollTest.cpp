// The acquisition poll of timer 101 on a frame with a scripted input port, the test's clock and
// the timer fired by the test: the adaptive interval and the time budget, the run limits, the
// start delay, the trigger modes, overloaded blocks, the Post Process interval, the disk
// recording's roll-over to a new file and the data logs that go on through it (and through the
// restart for a setting), a full disk under them included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/TSpectralData.h"
#include "app/DataPaths.h"
#include "app/InputRunFixture.h"
#include "app/ScriptedModuleLink.h"
#include "app/TestFiles.h"
#include "audio/RingTestSupport.h"
#include "audio/TDaqDevice.h"
#include "platform/core/FixedText.h"
#include "support/FrameRecordsAccess.h"
#include "support/SmallFileSystem.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TSampleBlock.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDeviceChangeTimer = 105;

constexpr const char* kDiskRecordingFailed =
    "Failure creating temporary wave file.  Please check that the wave file path is valid and is not write protected";

// 2026-01-02 03:04:05 on the test clock, which starts at 2026-01-01 00:00:00 (UTC, no offset).
constexpr uint64_t kToJanuary2At030405Ms = 86400000ull + 3 * 3600000ull + 4 * 60000ull + 5000ull;

class AcquisitionPollTest : public InputRunFixture {
protected:
    void SetUp() override {
        InputRunFixture::SetUp();
        RecordsOf(*frame).m_FftSettings.OverlapPercent = 50;  // blocks a hop of two capture buffers apart
        // Every step that gets as far as its refreshes counts; with a steady input it takes 10 ms
        // of the test clock, in which the device captures two more buffers (512 frames, a little
        // more than 10 ms at 48000 Hz), so that the next step finds a new block.
        RecordsOf(*frame).m_DdeServer.AfterPostAll = [this] {
            if (steps++ == 0 && firstStepMs == 0) firstStepMs = clock.Now();
            lastStepMs = clock.Now();
            if (steady) Feed();
        };
    }
    void TearDown() override {
        frame->StopInput();
        InputRunFixture::TearDown();
    }

    void Feed() {
        clock.Advance(10);
        Deliver(2);
    }
    // Starts a run with two blocks captured: the newest block lies a buffer before the newest
    // frame.
    void Start() {
        frame->StartInput();
        ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1) << (boxes.Count() ? boxes.Texts()[0] : "");
        Deliver(8);
    }
    // One tick of timer 101; the steps it took.
    int Tick() {
        steps = 0;
        frame->OnTimer(kAcquisitionTimer);
        return steps;
    }
    // Ticks with a steady input until the run stops or `ticks` ticks have passed; a tick
    // whose steps read nothing is followed by 10 ms more of input.
    void RunTicks(int ticks) {
        steady = true;
        for (int i = 0; i < ticks && RecordsOf(*frame).m_Run.m_bRunning; ++i)
            if (Tick() == 0) Feed();
    }
    long long Interval() const { return timers.IntervalOf(kAcquisitionTimer); }
    // Each step counts and costs 1 ms of the test clock, bringing no data; each analysed block's
    // first sample goes to `starts`: the device numbers its frames, so it is the block's first
    // frame.
    void RecordBlockStarts(std::vector<float>& starts) {
        RecordsOf(*frame).m_DdeServer.AfterPostAll = [this, &starts] {
            ++steps;
            clock.Advance(1);
            if (starts.size() < size_t(RecordsOf(*frame).m_Run.m_BlocksAnalysed))
                starts.push_back(RecordsOf(*frame).m_Chain.Block(0)->ReadSample(0, false));
        };
    }
    // Moves the test clock on to the next `ms` after midnight (it starts at midnight, at its
    // monotonic time 1000000).
    void AdvanceToTimeOfDay(uint64_t ms) {
        constexpr uint64_t kDayMs = 86400000;
        const uint64_t now = (clock.Now() - 1000000) % kDayMs;
        clock.Advance((ms + kDayMs - now) % kDayMs);
    }

    bool steady = false;
    int steps = 0;
    uint64_t firstStepMs = 0;  // the clock at the first step that refreshed
    uint64_t lastStepMs = 0;   // ... and at the last one
};

TEST_F(AcquisitionPollTest, TheIntervalGrowsWithoutDataAndATickStepsWhileBlocksComeWithinItsBudget) {
    frame->StartInput();
    // No data: one step a tick, re-armed at 20 ms each time.
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(Tick(), 1);
        EXPECT_EQ(Interval(), 20);
    }
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 0);

    // A steady input: a block at every step, 10 ms each, until more than 100 ms are spent.
    Deliver(8);
    steady = true;
    EXPECT_EQ(Tick(), 11);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 11);
    EXPECT_EQ(Interval(), 10);

    // A stop inside the loop (the block limit, three blocks on) leaves the timer unarmed.
    RecordsOf(*frame).m_RunControl.Mode = kRunForFftBlocks;
    RecordsOf(*frame).m_RunControl.LimitFFT = 14;
    EXPECT_EQ(Tick(), 3);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 14);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
}

// Every hop of the overlap is analysed once, in order: the first block of a run is the newest
// 1024 frames, each later one starts a hop (50 %: 512 frames, two capture buffers) after the one
// before, once the ring holds it whole. A tick analyses every whole block there is, then ends
// on the step that finds none (20 ms).
TEST_F(AcquisitionPollTest, AStepAnalysesEachHopOfNewFramesOnceInOrder) {
    std::vector<float> firsts;
    RecordBlockStarts(firsts);
    Start();                // 2048 frames
    EXPECT_EQ(Tick(), 2);  // the newest block, then a step that finds no new one
    EXPECT_EQ(Interval(), 20);
    for (int tick = 0; tick < 3; ++tick) EXPECT_EQ(Tick(), 1);
    EXPECT_EQ(firsts, (std::vector<float>{1024}));

    // Half a hop of new frames is no block; the second half completes one.
    Deliver(1);
    EXPECT_EQ(Tick(), 1);
    Deliver(1);
    EXPECT_EQ(Tick(), 2);
    EXPECT_EQ(firsts, (std::vector<float>{1024, 1536}));

    // Three hops at once: three blocks in one tick, none skipped, none twice.
    Deliver(6);
    EXPECT_EQ(Tick(), 4);
    EXPECT_EQ(Interval(), 20);
    EXPECT_EQ(firsts, (std::vector<float>{1024, 1536, 2048, 2560, 3072}));

    // A new run takes the block that is there at once.
    frame->StopInput();
    firsts.clear();
    Start();
    EXPECT_EQ(Tick(), 2);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 1);
    EXPECT_EQ(firsts, (std::vector<float>{1024}));
}

// The hop follows the overlap: over 16 capture buffers (4096 frames) of input after the first
// block, the blocks start a hop apart and every whole block is analysed, for overlaps from
// none to 99 % (a hop of 10 frames, 25 blocks a capture buffer).
TEST_F(AcquisitionPollTest, TheBlocksOfARunStepByTheOverlapsHop) {
    struct Case {
        uint16_t overlap;
        int hop;
    };
    for (const Case c : {Case{0, 1024}, Case{50, 512}, Case{75, 256}, Case{99, 10}}) {
        SCOPED_TRACE(c.overlap);
        RecordsOf(*frame).m_FftSettings.OverlapPercent = c.overlap;
        std::vector<float> firsts;
        RecordBlockStarts(firsts);
        Start();
        Tick();
        for (int buffer = 0; buffer < 16; ++buffer) {
            Deliver(1);
            Tick();
        }
        // 2048 + 4096 frames: blocks from 1024 up to the last whole one, 6144 − 1024 at most.
        const size_t expected = size_t((6144 - 1024 - 1024) / c.hop) + 1;
        ASSERT_EQ(firsts.size(), expected);
        for (size_t k = 0; k < firsts.size(); ++k) ASSERT_EQ(firsts[k], float(1024 + int(k) * c.hop)) << k;
        frame->StopInput();
    }
}

// A poll that fell more than a ring (20 blocks) behind cannot read the frames it had come to:
// it goes on with the newest block, and from there hop by hop.
TEST_F(AcquisitionPollTest, APollThatFellARingBehindResumesWithTheNewestBlock) {
    std::vector<float> firsts;
    RecordBlockStarts(firsts);
    Start();
    Tick();
    Deliver(92);  // to 25600 frames; the ring of 20480 holds those from 5120 on
    Tick();
    Deliver(2);
    Tick();
    EXPECT_EQ(firsts, (std::vector<float>{1024, 25600 - 1024, 25600 - 1024 + 512}));
}

// A linear average of 4 blocks in Real Time averages four different blocks of a ramp, one a
// hop (two capture buffers), not four copies of the newest one.
TEST_F(AcquisitionPollTest, AnAverageOfFourBlocksAveragesFourDistinctBlocks) {
    RecordsOf(*frame).m_FftSettings.AverageType = 1;  // linear
    RecordsOf(*frame).m_FftSettings.AverageBlocks = 4;
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 0;  // the left channel alone
    std::vector<std::vector<float>> live;
    RecordsOf(*frame).m_DdeServer.AfterPostAll = [&] {
        ++steps;
        clock.Advance(1);
        const TSpectralData& spectrum = *RecordsOf(*frame).m_Chain.Spectrum(0);
        if (live.size() < size_t(RecordsOf(*frame).m_Run.m_BlocksAnalysed))
            live.emplace_back(spectrum.m_pLivePower, spectrum.m_pLivePower + spectrum.m_NumBins);
    };
    Start();
    for (int block = 0; block < 4; ++block) {
        Tick();
        Deliver(2);
    }
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 4);
    ASSERT_EQ(live.size(), 4u);
    for (size_t a = 0; a < live.size(); ++a)
        for (size_t b = a + 1; b < live.size(); ++b) EXPECT_NE(live[a], live[b]) << a << " " << b;
    // The averaged power is their mean (the DC bin, which the ramp's offset moves, and a few more).
    const TSpectralData& spectrum = *RecordsOf(*frame).m_Chain.Spectrum(0);
    for (uint32_t k : {0u, 1u, 2u, 10u, 100u}) {
        SCOPED_TRACE(k);
        const double mean = (double(live[0][k]) + live[1][k] + live[2][k] + live[3][k]) / 4.0;
        EXPECT_NEAR(spectrum.m_pAvgPower[k], mean, 1e-4 * std::abs(mean) + 1e-12);
    }
}

TEST_F(AcquisitionPollTest, TheBlockLimitStopsAfterExactlyItsBlocks) {
    RecordsOf(*frame).m_RunControl.Mode = kRunForFftBlocks;
    RecordsOf(*frame).m_RunControl.LimitFFT = 100;
    Start();
    RunTicks(1000);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 100);
}

// Steps come every 10 ms from the first one on: the one at 10.15 s stops the input, the last
// block analysed at 10.14 s, whatever the time of day, midnight included.
TEST_F(AcquisitionPollTest, TheTimeLimitStopsAtTheFirstStepPastItOnTheMonotonicClock) {
    const struct {
        const char* name;
        uint64_t timeOfDayMs;  // when the run starts
    } rows[] = {{"noon", 12 * 3600000ull}, {"23:59:55, across midnight", 86395000ull}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AdvanceToTimeOfDay(row.timeOfDayMs);
        RecordsOf(*frame).m_RunControl.Mode = kRunForSeconds;
        RecordsOf(*frame).m_RunControl.LimitSeconds = 10.0f;
        firstStepMs = lastStepMs = 0;
        Start();
        RunTicks(1000);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_EQ(lastStepMs - firstStepMs, 10140u);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 1015);
    }
}

TEST_F(AcquisitionPollTest, TheTimeLimitWaitsForABlock) {
    RecordsOf(*frame).m_RunControl.Mode = kRunForSeconds;
    RecordsOf(*frame).m_RunControl.LimitSeconds = 10.0f;
    frame->StartInput();
    // 12 s without data: the limit has passed but nothing was analysed.
    for (int tick = 0; tick < 600; ++tick) {
        Tick();
        clock.Advance(20);
    }
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 0);
    // The first block is analysed, the next step stops.
    Deliver(8);
    RunTicks(10);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 1);
}

TEST_F(AcquisitionPollTest, AStartDelayReadsNoBlockUntilItHasPassedThenTheRecordingBegins) {
    RecordsOf(*frame).m_RunControl.bEnableRunDelay = 1;
    RecordsOf(*frame).m_RunControl.RunDelaySeconds = 2.0f;
    Start();
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    const uint64_t start = clock.Now();
    while (clock.Now() - start < 1990) {
        EXPECT_EQ(Tick(), 0);
        EXPECT_EQ(Interval(), 20);
        Feed();
    }
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 0);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bPaused, 1);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->GetLength(), 0u);
    Feed();  // 2 s
    steady = true;
    EXPECT_GT(Tick(), 0);
    EXPECT_GT(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 0);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_bPaused, 0);
    EXPECT_GT(RecordsOf(*frame).m_pWaveFile->GetLength(), 0u);
}

// A rising ramp crosses the 25 % level once every 32768 frames (64 steps).
TEST_F(AcquisitionPollTest, TriggerModesStopAfterTheFirstTriggerRearmOrRunFree) {
    const struct {
        int32_t mode;
        bool running;  // after 300 steps' worth of input
        bool blockPerTrigger;
    } rows[] = {
        {kTriggerModeRunOnce, false, true},
        {kTriggerModeRearm, true, true},
        {kTriggerModeContinue, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        RecordsOf(*frame).m_Trigger = TriggerSettings{};  // a level trigger on the left input, rising, no delay
        RecordsOf(*frame).m_Trigger.Enable = 1;
        RecordsOf(*frame).m_Trigger.Threshold = 25.0f;
        RecordsOf(*frame).m_Trigger.Mode = row.mode;
        Start();
        RunTicks(300);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, row.running ? 1 : 0);
        EXPECT_GE(RecordsOf(*frame).m_Run.m_TriggerCount, 1);
        if (row.blockPerTrigger) {
            EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, RecordsOf(*frame).m_Run.m_TriggerCount);
        } else {
            EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 1);
            EXPECT_GT(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 100);
        }
        if (row.mode == kTriggerModeRunOnce) {
            EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 1);
        }
        frame->StopInput();
    }
}

// An 8-bit ramp spans the whole range in every block: each block is overloaded.
TEST_F(AcquisitionPollTest, AnOverloadedBlockIsNotConvertedWhenOverloadsAreExcluded) {
    RecordsOf(*frame).m_FftSettings.Format.Set(48000, 1, 1, false);
    for (const uint8_t exclude : {0, 1}) {
        SCOPED_TRACE(int(exclude));
        RecordsOf(*frame).m_FftSettings.ExcludeOverloadFlag = exclude;
        Start();
        TSpectralData& spectrum = *RecordsOf(*frame).m_Chain.Spectrum(0);
        const uint32_t points = uint32_t(RecordsOf(*frame).m_FftSettings.FFTsize);
        std::fill(spectrum.m_pWork, spectrum.m_pWork + points, 0.0f);
        steady = true;
        EXPECT_GT(Tick(), 0);
        EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0)->PeakAbsolute(), 100);
        EXPECT_EQ(RecordsOf(*frame).m_Chain.Block(0)->m_Peak, 128.0f);  // the running peak rises either way
        const bool transformedSamples =
            std::any_of(spectrum.m_pWork, spectrum.m_pWork + points, [](float v) { return v != 0.0f; });
        EXPECT_EQ(transformedSamples, exclude == 0);
        frame->StopInput();
    }
}

TEST_F(AcquisitionPollTest, PostProcessStepsAtItsUpdateIntervalHeldTo10To10000Ms) {
    const struct {
        uint8_t flag;
        int32_t ms;
        long long interval;
    } rows[] = {{0, 500, 10}, {1, 5, 10}, {1, 250, 250}, {1, 20000, 10000}};
    RecordsOf(*frame).m_OperatingMode = kModePostProcess;
    // A run on a wave of silence long enough for every tick to analyse a block.
    constexpr uint32_t kFrames = 1u << 20;
    auto* wave = new TWaveFile(kFrames, RecordsOf(*frame).m_FftSettings.Format, "");
    wave->FillZero(0, kFrames);
    wave->Seek(0);
    RecordsOf(*frame).m_pWaveFile = wave;
    RecordsOf(*frame).m_FftSettings.ChannelProcessing = 0;  // as a mono wave sets it
    frame->SetupProcessingChain();
    RecordsOf(*frame).m_Run.m_bRunning = 1;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ms);
        RecordsOf(*frame).m_RunControl.bUpdateIntervalFlag = row.flag;
        RecordsOf(*frame).m_RunControl.UpdateIntervalMilliseconds = row.ms;
        const int32_t blocks = RecordsOf(*frame).m_Run.m_BlocksAnalysed;
        steps = 0;

        frame->OnTimer(kAcquisitionTimer);
        EXPECT_EQ(steps, 1);  // one block a tick
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, blocks + 1);
        EXPECT_EQ(Interval(), row.interval);
    }
    frame->StopPostProcessing();
    EXPECT_EQ(Interval(), -1);
}

// Timer 105 after a device change: idle ports go (the next Run makes them anew) and the module
// is written again at the next start; a run keeps its ports.
TEST_F(AcquisitionPollTest, TheDeviceChangeTimerDropsIdlePortsAndTheModulesCachedSettings) {
    ScriptedModuleLink module;
    frame->ConnectDaqModule();
    ASSERT_NE(RecordsOf(*frame).m_pDaqDevice, nullptr);
    ASSERT_TRUE(RecordsOf(*frame).m_pDaqDevice->WriteInputConfig({0x0100, 0}, 0, 0, 1));
    ASSERT_NE(RecordsOf(*frame).m_pDaqDevice->CachedInputSettings(), TDaqDevice::kNoCachedSettings);

    frame->CreateSoundPorts();
    Start();
    TSoundInput* input = RecordsOf(*frame).m_SoundPorts.Input();
    frame->OnTimer(kDeviceChangeTimer);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input(), input);
    EXPECT_NE(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
    EXPECT_NE(RecordsOf(*frame).m_pDaqDevice->CachedInputSettings(), TDaqDevice::kNoCachedSettings);

    frame->StopInput();
    frame->OnTimer(kDeviceChangeTimer);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_SoundPorts.Output(), nullptr);
    EXPECT_EQ(RecordsOf(*frame).m_pDaqDevice->CachedInputSettings(), TDaqDevice::kNoCachedSettings);
    frame->StartInput();
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    EXPECT_NE(RecordsOf(*frame).m_SoundPorts.Input(), nullptr);
}

// A disk recording in Recorder mode that grows past MaxDiskRecordingSizeBytes (20000 bytes:
// 10000 mono 16-bit frames) is saved under a name from the local time and recording goes on in
// a new file.
class DiskRollOverTest : public AcquisitionPollTest {
protected:
    void SetUp() override {
        AcquisitionPollTest::SetUp();
        RecordsOf(*frame).m_OperatingMode = kModeRecorder;
        RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileOnDisk;
        RecordsOf(*frame).m_FileIo.MaxDiskRecordingSizeBytes = 20000;
        clock.Advance(kToJanuary2At030405Ms);
    }
    std::string SavedName() const { return Folder(kWaveFolder) + "/recording_2026_01_02_030405.wav"; }
    // Ticks until the first recording has been replaced by another file, or the run ends.
    void RunUntilRolledOver() {
        TWaveFile* first = RecordsOf(*frame).m_pWaveFile;
        for (int i = 0; i < 200 && RecordsOf(*frame).m_Run.m_bRunning && RecordsOf(*frame).m_pWaveFile == first; ++i)
            RunTicks(1);
    }
    // The working file of the recording, which names it apart from the next one (which may
    // take the same memory).
    std::string Recording() const {
        return RecordsOf(*frame).m_pWaveFile ? RecordsOf(*frame).m_pWaveFile->m_WorkFileName : "";
    }
    void RunUntilRecordingIsNot(const std::string& working) {
        for (int i = 0; i < 200 && RecordsOf(*frame).m_Run.m_bRunning && Recording() == working; ++i) RunTicks(1);
    }
    // A run logging the peak level of every block into `folder` (the files emptied at its
    // start, as a run the user starts empties them), started and ticked once; the recording
    // rolls over after 100000 bytes, a few ticks later. Keeps the recording's working file, the
    // log's path and what it held after the tick.
    void StartLoggingInto(const std::string& folder) {
        RecordsOf(*frame).m_FileIo.MaxDiskRecordingSizeBytes = 100000;
        SetFolder(RecordsOf(*frame).m_WorkingDataPaths, kLogFolder, folder);
        DataLogSettings& d = RecordsOf(*frame).m_DataLogSettings;
        const uint8_t spectrum = d.Channels[0].Items[12];
        d = DataLogSettings::Defaults();
        d.Enable = 1;
        d.OverwriteFlag = 1;
        d.Channels[0].Enable = 1;
        d.Channels[0].Items[12] = spectrum;
        Start();
        firstRecording = Recording();
        RunTicks(1);
        EXPECT_EQ(Recording(), firstRecording) << "rolled over already";
        logPath = RecordsOf(*frame).m_DataLogRun[0].File.Path();
        logged = ReadAll(logPath);
        EXPECT_NE(logged.find("Peak Level in Spectrum"), std::string::npos) << logged;
    }
    std::string firstRecording, logPath, logged;
};

TEST_F(DiskRollOverTest, TheFullRecordingIsSavedByTheTimeOfDayAndRecordingGoesOnInANewFile) {
    Start();
    TWaveFile* first = RecordsOf(*frame).m_pWaveFile;
    ASSERT_NE(first, nullptr);
    RunUntilRolledOver();
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    TWaveFile* next = RecordsOf(*frame).m_pWaveFile;
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->m_bUnnamed, 1);
    EXPECT_EQ(Device()->Target().GetFile(), next);

    // The saved file holds the run's frames from the first on, past the size.
    ASSERT_TRUE(fs::exists(SavedName()));
    TWaveFile saved(SavedName(), TWaveFile::kFileMode, false, Folder(kTempFolder));
    ASSERT_FALSE(saved.m_bError);
    const uint32_t length = saved.GetLength();
    EXPECT_GT(length, 10000u);
    std::vector<float> frames;
    std::vector<float> numbers;
    for (uint32_t f = 0; f < length; ++f) {
        frames.push_back(saved.ReadSample(f, 0, false));
        numbers.push_back(float(f % ring_test::NumberRange(saved.GetFormat())));
    }
    EXPECT_EQ(frames, numbers);

    // The new file records.
    const uint32_t before = next->GetLength();
    RunTicks(1);
    ASSERT_EQ(RecordsOf(*frame).m_pWaveFile, next);
    EXPECT_GT(next->GetLength(), before);
}

TEST_F(DiskRollOverTest, ASaveThatFailsNamesTheKeptWorkingFileAndRecordingGoesOn) {
    fs::create_directories(SavedName());  // the name is taken by a folder
    Start();
    const std::string working = RecordsOf(*frame).m_pWaveFile->m_WorkFileName;
    RunUntilRolledOver();
    // With the reason: a folder has the name.
    const std::string named = "The recording could not be saved as \"" + SavedName() + "\".  It is kept in \"" +
                              working + "\".\n\nIt is not a file. The file there is unchanged.";
    const std::vector<std::string> texts = boxes.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), named), texts.end()) << (texts.empty() ? "" : texts.back());
    // The kept file is a whole recording.
    TWaveFile kept(working, TWaveFile::kFileMode, false, Folder(kTempFolder));
    ASSERT_FALSE(kept.m_bError);
    EXPECT_GT(kept.GetLength(), 10000u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
    EXPECT_NE(RecordsOf(*frame).m_pWaveFile->m_WorkFileName, working);
}

// The overwrite setting starts the logs again at a run the user starts; the program's own
// restart after a roll-over goes on in them.
TEST_F(DiskRollOverTest, TheDataLogsGoOnThroughTheRollOver) {
    const std::string logs = Root() + "logs";
    fs::create_directories(logs);
    std::ofstream(logs + "/Left.txt") << "an earlier run\n";
    StartLoggingInto(logs);
    EXPECT_EQ(logged.find("an earlier run"), std::string::npos);  // emptied by the user's run
    RunUntilRecordingIsNot(firstRecording);
    ASSERT_NE(Recording(), firstRecording);
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    RunTicks(1);
    const std::string after = ReadAll(logPath);
    EXPECT_TRUE(after.rfind(logged, 0) == 0) << "the " << logged.size() << " bytes before are not kept";
    EXPECT_GT(after.size(), logged.size() + 50);
    EXPECT_EQ(boxes.Count(), 0u);
}

// A setting changed while the run goes (here a command of the command server) stops the run
// and starts it again: that restart, too, goes on in the logs.
TEST_F(DiskRollOverTest, TheDataLogsGoOnThroughARestartForANewSetting) {
    const std::string logs = Root() + "logs";
    fs::create_directories(logs);
    StartLoggingInto(logs);
    ASSERT_EQ(frame->OnDdeExecute("[Set FFT Size 2048]"), 0x8000u);  // processed
    ASSERT_EQ(RecordsOf(*frame).m_FftSettings.FFTsize, 2048);
    ASSERT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 1);
    Deliver(16);  // the started input's first buffers, as at the first start
    RunTicks(5);
    const std::string after = ReadAll(logPath);
    EXPECT_TRUE(after.rfind(logged, 0) == 0) << "the " << logged.size() << " bytes before are not kept";
    // The stop line, the start line and header of the restart, and its rows.
    EXPECT_GT(after.size(), logged.size() + 150);
}

// The log on a disk that fills up, and a roll-over whose save fails (its name is taken): logging
// stops with its warning, and the log keeps every whole row it wrote and no part of another,
// through the restart.
TEST_F(DiskRollOverTest, AFullDiskLeavesTheDataLogWithItsWholeRows) {
    testing_support::SmallFileSystem disk(2 << 20, 1000);
    if (!disk.Mounted()) GTEST_SKIP() << "no small file system can be mounted here";
    RecordsOf(*frame).m_DataLogSettings.Channels[0].Items[12] = 1;  // and the spectrum: rows of more than a page
    fs::create_directories(SavedName());
    StartLoggingInto(disk.Path());
    disk.FillSpace();
    RunUntilRecordingIsNot(firstRecording);
    ASSERT_NE(Recording(), firstRecording);
    RunTicks(2);
    frame->StopInput();
    const std::string after = ReadAll(logPath);
    EXPECT_TRUE(after.rfind(logged, 0) == 0) << "the " << logged.size() << " bytes before are not kept";
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back(), '\n');
    // Whatever came after is whole lines: the start and stop lines, the header of the restart,
    // rows of a time and a bin's level for every frequency of the header.
    const size_t columns = size_t(std::count(logged.begin(), logged.begin() + logged.find('\n', 50), '\t'));
    std::istringstream rest(after.substr(std::min(logged.size(), after.size())));
    for (std::string line; std::getline(rest, line);)
        EXPECT_TRUE(line.rfind("Logging ", 0) == 0 || size_t(std::count(line.begin(), line.end(), '\t')) == columns)
            << line.substr(0, 80);
    const std::vector<std::string> texts = boxes.Texts();
    for (const char* start : {"Data logging stopped", "The recording could not be saved"})
        EXPECT_NE(std::find_if(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; }),
                  texts.end())
            << start;
}

TEST_F(DiskRollOverTest, ANewFileThatCannotBeMadeEndsTheRun) {
    Start();
    // The wave folder is gone when the recording rolls over: it can be neither saved there nor
    // replaced by a new file there.
    SetFixedText(RecordsOf(*frame).m_DataPaths.Folders[kWaveFolder], Root() + "gone");
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string previous = tmpdir ? tmpdir : "";
    ::setenv("TMPDIR", (Root() + "gone").c_str(), 1);  // nor in the system's temporary folder
    RunUntilRolledOver();
    if (tmpdir)
        ::setenv("TMPDIR", previous.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    const std::vector<std::string> texts = boxes.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), kDiskRecordingFailed);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile, nullptr);
}

}  // namespace
