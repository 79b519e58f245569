// The Post Process run on waves made by the test: where each block is read from, how a run
// ends (the wave's end, the run limits, a wave shorter than a block), the position commands,
// triggering in the wave with the user's answer, and blocks whose spectra and cSEL sums are
// those of the same frames through the live chain.
#include <gtest/gtest.h>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/ConvertBlockToFloat.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CallTraceLog.h"
#include "app/WaveCommandFixture.h"
#include "platform/core/UserHooks.h"
#include "support/FrameRecordsAccess.h"
#include "support/RingResidency.h"
#include "support/RunProgram.h"
#include "utilities/CLeqAnalysisView.h"
#include "utilities/TLeqEngine.h"
#include "wavedata/TSampleBlock.h"

namespace {

using platform::MessageBoxAnswer;

constexpr uint32_t kRate = 48000;

// What a block held when the frame analysed it: its first samples of each channel (the stored
// numbers) and its spectra.
struct Block {
    double first[2] = {};
    double at48[2] = {};  // sample 48
    uint32_t count = 0;
    uint32_t start = 0;  // the wave's position less the block advance
    std::vector<float> power[2];
};

class PostProcessRunTest : public WaveCommandFixture {
protected:
    void SetUp() override {
        WaveCommandFixture::SetUp();
        RecordsOf(*frame).m_Calibration[0].IsEnabled = RecordsOf(*frame).m_Calibration[1].IsEnabled = 0;
        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.FFTsize = 8192;
        fft.OverlapPercent = 50;
        fft.DecimationRatio = 1;
        fft.ApplyLowPassFilter = 0;
        fft.AverageBlocks = 1;
        fft.ChannelProcessing = 2;
        fft.DelaySamples = 0;
        // Each analysed block is recorded as the frame checks its alerts on it.
        log.onCall = [this](const std::string& call) {
            if (call != "CheckAlerts 0") return;
            Block b;
            for (int c = 0; c < 2; ++c) {
                const TSampleBlock* block = RecordsOf(*frame).m_Chain.Block(c);
                if (!block) continue;
                b.first[c] = block->ReadSample(0, false);
                b.at48[c] = block->ReadSample(48, false);
                b.count = block->m_Count;
                b.start = RecordsOf(*frame).m_pWaveFile->GetPosition() -
                          frame->GetBlockAdvance() * RecordsOf(*frame).m_FftSettings.DecimationRatio;
                if (const TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(c))
                    b.power[c].assign(s->m_pAvgPower, s->m_pAvgPower + s->m_NumBins);
            }
            blocks.push_back(std::move(b));
        };
    }

    // A stereo 32-bit wave whose frames hold their own index in both channels.
    std::string IndexWave(const std::string& name, uint32_t frames) {
        const TWaveFormat format = wavetest::Format(kRate, 2, 4);
        std::vector<uint8_t> bytes(size_t(frames) * 8);
        for (uint32_t f = 0; f < frames; ++f) {
            const int32_t v = int32_t(f);
            std::memcpy(&bytes[size_t(f) * 8], &v, 4);
            std::memcpy(&bytes[size_t(f) * 8 + 4], &v, 4);
        }
        return SaveWave(name, format, bytes);
    }
    std::string SaveWave(const std::string& name, const TWaveFormat& format, const std::vector<uint8_t>& bytes) {
        const std::string path = dir.File(name);
        auto wave = wavetest::MemoryWave(format, bytes, temp, path);
        EXPECT_TRUE(wave->Save()) << path;
        return path;
    }
    void Open(const std::string& path, int mode = kWaveFileInRam) {
        RecordsOf(*frame).m_FileIo.WaveFileMode = mode;
        SetFixedText(RecordsOf(*frame).m_OpenFileName, path);
        ASSERT_TRUE(frame->OpenWaveFileForPostProcessing());
        ASSERT_NE(RecordsOf(*frame).m_pWaveFile, nullptr);
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = 2;
        frame->SetupProcessingChain();  // as settings applied build it; a single step keeps it
    }
    // Run, then timer 101 fired until the run ends; the ticks fired.
    int RunToEnd() {
        frame->OnRun();
        int ticks = 0;
        while (frame->IsTimerSet(kAcquisitionTimer) && ticks < 100000) {
            frame->OnTimer(kAcquisitionTimer);
            ++ticks;
        }
        return ticks;
    }
    uint32_t Position() const { return RecordsOf(*frame).m_pWaveFile->GetPosition(); }

    CallTraceLog log;
    std::vector<Block> blocks;
};

TEST_F(PostProcessRunTest, BlocksAreReadWhereOverlapDecimationAndDelayPutThem) {
    struct Case {
        const char* what;
        uint16_t overlap;
        uint16_t ratio;
        uint32_t advance;  // frames between blocks
        uint32_t count;    // frames read a block
    } cases[] = {
        {"75 % overlap", 75, 1, 2048, 8192},
        {"100 % overlap", 100, 1, 1, 8192},
        {"decimation 4", 50, 4, 16384, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        RecordsOf(*frame).m_FftSettings.OverlapPercent = c.overlap;
        RecordsOf(*frame).m_FftSettings.DecimationRatio = c.ratio;
        Open(IndexWave("index.wav", 200000));
        RecordsOf(*frame).m_RunControl.Mode = kRunForFftBlocks;
        RecordsOf(*frame).m_RunControl.LimitFFT = 3;
        RunToEnd();
        ASSERT_EQ(blocks.size(), 3u);
        for (uint32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(blocks[k].first[0], double(k * c.advance));
            EXPECT_EQ(blocks[k].first[1], double(k * c.advance));
            EXPECT_EQ(blocks[k].count, c.count);
        }
        EXPECT_EQ(Position(), 3 * c.advance);
        frame->DestroyCurrentWave();
    }
}

TEST_F(PostProcessRunTest, TheDelayedChannelIsReadEarlierAndZeroBeforeTheFirstFrame) {
    RecordsOf(*frame).m_FftSettings.DelayChannel = 0;
    RecordsOf(*frame).m_FftSettings.DelayTimeMsec = 1.0f;
    frame->UpdateDelaySamples();
    ASSERT_EQ(RecordsOf(*frame).m_FftSettings.DelaySamples, 48);
    Open(IndexWave("index.wav", 100000));
    // A block from 10000 first, so that a block at frame 0 that was not read would show it.
    frame->SeekToSample(10000);
    frame->PostProcessStep(1);
    frame->SeekToSample(0);
    frame->PostProcessStep(1);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].first[0], 9952.0);
    EXPECT_EQ(blocks[0].first[1], 10000.0);
    EXPECT_EQ(blocks[1].first[0], 0.0);  // before frame 0
    EXPECT_EQ(blocks[1].at48[0], 0.0);   // frame 0
    EXPECT_EQ(blocks[1].at48[1], 48.0);
    frame->SeekToSample(1);
    frame->PostProcessStep(1);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].first[0], 0.0);
    EXPECT_EQ(blocks[2].at48[0], 1.0);
}

TEST_F(PostProcessRunTest, AStepBackAnalysesTheBlockOneAdvanceBeforeTheLastShown) {
    RecordsOf(*frame).m_FftSettings.OverlapPercent = 75;  // advance 2048
    Open(IndexWave("index.wav", 100000));
    const struct {
        uint32_t from;
        double block;
    } cases[] = {{10000, 5904.0}, {3000, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        blocks.clear();
        frame->SeekToSample(c.from);
        frame->PostProcessStep(-1);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].first[0], c.block);
        EXPECT_EQ(Position(), uint32_t(c.block) + 2048);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
    }
}

TEST_F(PostProcessRunTest, RunsEndAtTheWavesEndOrTheirLimits) {
    struct Case {
        const char* what;
        uint32_t frames;
        int16_t mode;
        int32_t limitBlocks;
        float limitSeconds;
        float from;  // seconds
        size_t blocks;
        int64_t endPosition;  // -1: the wave's capacity
    } cases[] = {
        {"to the end of 10 s", 10 * kRate, kRunUntilStop, 0, 0.0f, 0.0f, 116, -1},
        {"10 blocks", 10 * kRate, kRunForFftBlocks, 10, 0.0f, 0.0f, 10, 10 * 4096},
        {"5 s from 2 s", 10 * kRate, kRunForSeconds, 0, 5.0f, 2.0f, 59, 7 * kRate},
        {"shorter than a block", 8000, kRunUntilStop, 0, 0.0f, 0.0f, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        Open(IndexWave("run.wav", c.frames));
        RecordsOf(*frame).m_RunControl.Mode = c.mode;
        RecordsOf(*frame).m_RunControl.LimitFFT = c.limitBlocks;
        RecordsOf(*frame).m_RunControl.LimitSeconds = c.limitSeconds;
        frame->SeekToTime(c.from);
        const int ticks = RunToEnd();
        EXPECT_EQ(blocks.size(), c.blocks);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, int32_t(c.blocks));
        EXPECT_EQ(Position(),
                  c.endPosition < 0 ? RecordsOf(*frame).m_pWaveFile->m_FrameCapacity : uint32_t(c.endPosition));
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        EXPECT_LE(ticks, int(c.blocks) + 1);
        frame->DestroyCurrentWave();
    }
}

TEST_F(PostProcessRunTest, ALinearAverageAsLongAsTheRunStoresNoneOfItsBlocks) {
    // 116 blocks in 10 s. A ring of 116 or more never lets one go, so the run stores none of
    // them; one block shorter, the first block leaves with the last, and the ring keeps them.
    const struct Case {
        int ring;
        bool keepsNone;
    } cases[] = {{116, true}, {200, true}, {115, false}};
    const std::string path = IndexWave("run.wav", 10 * kRate);
    for (const Case& c : cases) {
        SCOPED_TRACE("ring " + std::to_string(c.ring));
        blocks.clear();
        RecordsOf(*frame).m_FftSettings.AverageType = 1;
        RecordsOf(*frame).m_FftSettings.AverageBlocks = c.ring;
        Open(path);
        RunToEnd();
        const TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(blocks.size(), 116u);
        EXPECT_EQ(s->m_AverageCount, std::min(c.ring, 116));
        EXPECT_EQ(testsupport::RingTouched(*s, unsigned(c.ring)), !c.keepsNone);
        frame->DestroyCurrentWave();
    }
}

TEST_F(PostProcessRunTest, PositionCommandsMoveOnlyWithinTheWave) {
    frame->SeekToSample(5);  // no wave: nothing
    frame->Rewind();
    Open(IndexWave("index.wav", 1000));
    frame->SeekToSample(700);
    EXPECT_EQ(Position(), 700u);
    frame->SeekToSample(RecordsOf(*frame).m_pWaveFile->m_FrameCapacity + 1);
    EXPECT_EQ(Position(), 700u);
    RecordsOf(*frame).m_pWaveFile->m_EnergyPosition = 500;
    frame->Rewind();
    EXPECT_EQ(Position(), 0u);
    EXPECT_EQ(RecordsOf(*frame).m_pWaveFile->m_EnergyPosition, 0u);
}

TEST_F(PostProcessRunTest, RunWithoutAWaveTellsTheUserAndAStepDoesNothing) {
    frame->PostProcessStep(1);
    EXPECT_EQ(boxes.Count(), 0u);
    frame->OnRun();
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Please Open a Wave File for Post Processing"});
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
    EXPECT_FALSE(frame->IsTimerSet(kAcquisitionTimer));
}

// Enter pressed and let go on the active view steps one block; the Enter that closes a dialog
// (a file dialog's name typed, say) is let go over the view as well, and is no step.
TEST_F(PostProcessRunTest, EnterOnTheViewStepsButTheEnterThatClosedADialogDoesNot) {
    Open(IndexWave("index.wav", 100000));
    ActivateSeries();
    QWidget* view = series.Window();
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(blocks.size(), 1u);
    const uint32_t after = Position();
    EXPECT_GT(after, 0u);

    QDialog dialog(frame->MainWindow());
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyPress(&dialog, Qt::Key_Return); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    QTest::keyRelease(view, Qt::Key_Return);
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_EQ(Position(), after);
    // The same without a view of its own: the frame window's releases.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyPress(&dialog, Qt::Key_Return); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    QTest::keyRelease(frame->MainWindow(), Qt::Key_Return);
    EXPECT_EQ(blocks.size(), 1u);

    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(blocks.size(), 2u);
}

// ---------------------------------------------------------------- triggering in the wave

class PostProcessTriggerTest : public PostProcessRunTest {
protected:
    void SetUp() override {
        PostProcessRunTest::SetUp();
        // Mono 16-bit silence, with bursts of a half-scale 1 kHz tone, 50 ms each.
        const TWaveFormat format = wavetest::Format(kRate, 1, 2);
        std::vector<int16_t> samples(5 * kRate, 0);
        for (double onset : kOnsets)
            for (uint32_t i = 0; i < kRate / 20; ++i)
                samples[uint32_t(onset * kRate) + i] = int16_t(16384 * std::sin(2 * M_PI * 1000.0 * i / kRate + 0.5));
        std::vector<uint8_t> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        path = SaveWave("bursts.wav", format, bytes);

        TriggerSettings& t = RecordsOf(*frame).m_Trigger;
        t.Enable = 1;
        t.Channel = kTriggerChannelLeft;
        t.Mode = kTriggerModeRearm;
        t.TriggerType = kTriggerTypeLevel;
        t.Threshold = 10.0f;
        t.DelayType = kTriggerDelayPre;
        t.DelayUnits = kTriggerDelayInPctFft;
        t.DelayPctFFT = 25.0f;
    }
    void OpenBursts() {
        SetFixedText(RecordsOf(*frame).m_OpenFileName, path);
        ASSERT_TRUE(frame->OpenWaveFileForPostProcessing());
    }
    // The block start the trigger gives for a burst: 2048 frames before the sample that
    // first reaches the threshold.
    static double BlockStart(double onset) { return double(uint32_t(onset * kRate)) - 2048.0; }

    static constexpr double kOnsets[] = {1.0, 2.5, 4.0};
    std::string path;
};

TEST_F(PostProcessTriggerTest, BlocksAreAnalysedOnlyAtTheBurstsOneAdvancePerTickBetween) {
    OpenBursts();
    frame->OnRun();
    uint32_t last = Position();
    int ticks = 0;
    while (frame->IsTimerSet(kAcquisitionTimer) && ticks < 10000) {
        const size_t before = blocks.size();
        frame->OnTimer(kAcquisitionTimer);
        ++ticks;
        if (blocks.size() == before && RecordsOf(*frame).m_Run.m_bRunning) {
            EXPECT_EQ(Position(), last + 4096) << "tick " << ticks;
        }
        last = Position();
    }
    ASSERT_EQ(blocks.size(), 3u);
    // A burst's first sample is above the threshold: its block starts 2048 frames before it.
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(double(blocks[k].start), BlockStart(kOnsets[k])) << k;
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_TriggerCount, 3);
}

TEST_F(PostProcessTriggerTest, TriggerModeOneStopsAfterTheFirstBlock) {
    RecordsOf(*frame).m_Trigger.Mode = kTriggerModeRunOnce;
    OpenBursts();
    RunToEnd();
    EXPECT_EQ(blocks.size(), 1u);
    EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
}

TEST_F(PostProcessTriggerTest, TheUsersAnswerSkipsATriggerOrEndsTheRun) {
    RecordsOf(*frame).m_Trigger.bPromptUserToAccept = 1;
    SetFixedText(RecordsOf(*frame).m_ProgramBaseName, "quorvex");
    const struct {
        const char* what;
        std::vector<MessageBoxAnswer> answers;
        size_t blocks;
        size_t questions;
    } cases[] = {
        {"No, Yes, Yes", {MessageBoxAnswer::No, MessageBoxAnswer::Yes, MessageBoxAnswer::Yes}, 2, 3},
        {"Cancel", {MessageBoxAnswer::Cancel}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blocks.clear();
        boxes.Clear();
        for (MessageBoxAnswer a : c.answers) boxes.QueueAnswer(a);
        OpenBursts();
        RunToEnd();
        ASSERT_EQ(blocks.size(), c.blocks);
        if (c.blocks == 2) {
            EXPECT_EQ(double(blocks[0].start), BlockStart(kOnsets[1]));
        }
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        const auto requests = boxes.Boxes();
        ASSERT_EQ(requests.size(), c.questions);
        for (const auto& r : requests) {
            EXPECT_EQ(r.text, "Accept This Trigger Event?");
            EXPECT_EQ(r.caption, "quorvex");
            EXPECT_EQ(r.icon, platform::MessageBoxIcon::Question);
            EXPECT_EQ(r.buttons, platform::MessageBoxButtons::YesNoCancel);
        }
        frame->DestroyCurrentWave();
    }
}

// ---------------------------------------------------------------- the same as live

// Stereo 16-bit noise, run to its end in memory and in file mode: every block's spectra equal,
// bit for bit, those of the same frames through the chain, and the run's cSEL sums equal the
// sums of the squared samples up to the last block's start.
TEST_F(PostProcessRunTest, BlocksAndCselSumsAreThoseOfTheSameFramesThroughTheChain) {
    constexpr uint32_t kFrames = 60000;
    const TWaveFormat format = wavetest::Format(kRate, 2, 2);
    const std::vector<uint8_t> bytes = wavetest::Frames(format, kFrames, 3);
    const std::string file = SaveWave("noise.wav", format, bytes);
    const auto sample = [&](uint32_t f, int c) {
        int16_t v;
        std::memcpy(&v, &bytes[(size_t(f) * 2 + c) * 2], 2);
        return v;
    };
    RecordsOf(*frame).m_CselSettings.bResetOnStart = 1;
    for (int mode : {kWaveFileInRam, kWaveFileOnDisk}) {
        SCOPED_TRACE(mode);
        blocks.clear();
        Open(file, mode);
        RunToEnd();
        const uint32_t n = 8192, advance = 4096;
        ASSERT_EQ(blocks.size(), (kFrames - n - 1) / advance + 1);

        frame->SetupProcessingChain();
        for (size_t k = 0; k < blocks.size(); ++k) {
            for (int c = 0; c < 2; ++c) {
                TSampleBlock& b = *RecordsOf(*frame).m_Chain.Block(c);
                for (uint32_t i = 0; i < n; ++i) {
                    const int16_t v = sample(uint32_t(k) * advance + i, c);
                    std::memcpy(b.GetSamplePointer(i), &v, 2);
                }
                ConvertBlockToFloat(RecordsOf(*frame).m_Chain.Spectrum(c), &b);
            }
            ASSERT_TRUE(frame->ComputeSpectra(
                RecordsOf(*frame).m_Chain.Spectrum(0), RecordsOf(*frame).m_Chain.Spectrum(1),
                RecordsOf(*frame).m_Chain.Combined(), RecordsOf(*frame).m_Chain.Coherence(), 0.0f));
            for (int c = 0; c < 2; ++c) {
                const TSpectralData& s = *RecordsOf(*frame).m_Chain.Spectrum(c);
                ASSERT_EQ(blocks[k].power[c].size(), s.m_NumBins);
                EXPECT_EQ(std::memcmp(blocks[k].power[c].data(), s.m_pAvgPower, s.m_NumBins * sizeof(float)), 0)
                    << "block " << k << " channel " << c;
            }
        }

        double sums[2] = {};
        const uint32_t counted = uint32_t(blocks.size() - 1) * advance;
        for (uint32_t f = 0; f < counted; ++f)
            for (int c = 0; c < 2; ++c) {
                // Full scale is ±32767; the wave keeps its factor in single precision.
                const double v = double(sample(f, c)) * double(1.0f / 32767.0f);
                sums[c] += v * v;
            }
        EXPECT_DOUBLE_EQ(RecordsOf(*frame).m_CselSettings.SumLeft, sums[0]);
        EXPECT_DOUBLE_EQ(RecordsOf(*frame).m_CselSettings.SumRight, sums[1]);
        frame->DestroyCurrentWave();
    }
}

// ---------------------------------------------------------------- end to end

// A stereo file made by sox, 1 kHz left and 3 kHz right at half scale, in each stored form:
// Run, and timer 101 fired until the run ends, leaves flat-top spectra peaking within half a bin
// of each tone at -6.02 dB of full scale.
TEST_F(PostProcessRunTest, ASoxFileRunToItsEndShowsBothTonesAtTheirLevel) {
    ASSERT_STRNE(QUORVEX_SOX, "") << "sox is needed (scripts/setup.sh installs it)";
    FftSettings& fft = RecordsOf(*frame).m_FftSettings;
    fft.SmoothingWindow = kWindowFlattop;
    fft.SmoothingWindowR = kWindowFlattop;
    for (ScalingSettings& scaling : RecordsOf(*frame).m_Scaling) scaling.AmpScaleType = kAmpScaleDb;
    const struct {
        const char* what;
        std::vector<std::string> form;
    } forms[] = {
        {"8-bit", {"-b", "8", "-e", "unsigned-integer"}},
        {"16-bit", {"-b", "16"}},
        {"24-bit", {"-b", "24"}},
        {"float", {"-b", "32", "-e", "floating-point"}},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        const std::string path = dir.File(std::string("tones-") + f.what + ".wav");
        std::vector<std::string> command = {QUORVEX_SOX, "-D", "-n", "-r", "48000", "-c", "2"};
        command.insert(command.end(), f.form.begin(), f.form.end());
        command.push_back(path);
        for (const char* a : {"synth", "2", "sine", "1000", "sine", "3000", "vol", "0.5"}) command.push_back(a);
        ASSERT_EQ(testing_support::RunProgram(command), 0);
        blocks.clear();
        Open(path);
        RunToEnd();
        EXPECT_GT(blocks.size(), 20u);
        EXPECT_EQ(RecordsOf(*frame).m_Run.m_bRunning, 0);
        const double binHz = 48000.0 / fft.FFTsize;
        const double tones[2] = {1000.0, 3000.0};
        for (int c = 0; c < 2; ++c) {
            const TSpectralData& s = *RecordsOf(*frame).m_Chain.Spectrum(c);
            unsigned peak = 1;
            for (unsigned k = 1; k < unsigned(fft.FFTsize / 2 - 1); ++k)
                if (s.GetValue(k, false) > s.GetValue(peak, false)) peak = k;
            EXPECT_LE(std::fabs(peak * binHz - tones[c]), binHz / 2) << "channel " << c;
            EXPECT_NEAR(s.GetValue(peak, false), -6.02, 0.05) << "channel " << c;
        }
        frame->DestroyCurrentWave();
    }
}

// The Leq window reads a block of the wave every 0.1 s of a run. It leaves the run's blocks as
// they are, reads the same readings from a wave streamed from disk as from one in memory, and
// shows no wait cursor while the run steps.
TEST_F(PostProcessRunTest, TheLeqWindowLeavesTheRunAloneAndReadsTheSameFromDiskAsFromMemory) {
    const TWaveFormat format = wavetest::Format(kRate, 2, 2);
    constexpr uint32_t kFrames = 3 * kRate;
    std::vector<uint8_t> bytes(size_t(kFrames) * 4);
    uint32_t noise = 99;
    for (uint32_t f = 0; f < kFrames; ++f) {
        noise = noise * 1664525u + 1013904223u;
        const auto left = int16_t(std::lround(8000.0 * std::sin(2.0 * M_PI * 1000.0 * f / kRate)));
        const auto right = int16_t(int32_t(noise >> 16) / 3 - 10922);
        std::memcpy(&bytes[size_t(f) * 4], &left, 2);
        std::memcpy(&bytes[size_t(f) * 4 + 2], &right, 2);
    }
    const std::string path = SaveWave("leq.wav", format, bytes);
    RecordsOf(*frame).m_LeqSettings.RecalculationMode = 1;  // one reading of the whole run, at its end

    int waitCursors = 0;
    platform::SetWaitCursorHooks([&] { ++waitCursors; }, [] {});
    struct Run {
        std::vector<Block> blocks;
        std::vector<float> readings;  // both channels' nine readings
    };
    const auto run = [&](int mode, bool leq) {
        frame->CloseWaveFile(true);  // the next run opens the file afresh
        Open(path, mode);
        if (leq) frame->OnLeq();
        EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pLeqView != nullptr, leq);
        blocks.clear();
        frame->OnRun();
        waitCursors = 0;
        int ticks = 0;
        while (frame->IsTimerSet(kAcquisitionTimer) && RecordsOf(*frame).m_Run.m_bRunning && ticks++ < 100000)
            frame->ProcessNextFileBlock();
        EXPECT_LE(waitCursors, 1) << "while the run steps: once, for its end";
        frame->OnStop();
        Run r;
        r.blocks = blocks;
        if (leq) {
            for (int c = 0; c < 2; ++c) {
                const TLeqEngine* e = RecordsOf(*frame).m_Utilities.m_pLeqView->GetEngine(c);
                if (!e) {
                    ADD_FAILURE() << "no engine for channel " << c;
                    continue;
                }
                r.readings.insert(r.readings.end(), {e->m_LeqT, e->m_Leq, e->m_Lsel, e->m_Lpk, e->m_Lmax, e->m_Lmin,
                                                     e->m_L10, e->m_L50, e->m_L90});
            }
            frame->OnLeq();  // closes it
        }
        return r;
    };
    const Run memoryLeq = run(kWaveFileInRam, true);
    const Run diskLeq = run(kWaveFileOnDisk, true);
    const Run diskAlone = run(kWaveFileOnDisk, false);
    platform::SetWaitCursorHooks({}, {});

    ASSERT_GT(diskAlone.blocks.size(), 10u);
    ASSERT_EQ(diskLeq.blocks.size(), diskAlone.blocks.size());
    for (size_t i = 0; i < diskAlone.blocks.size(); ++i) {
        EXPECT_EQ(diskLeq.blocks[i].start, diskAlone.blocks[i].start) << i;
        EXPECT_EQ(diskLeq.blocks[i].power[0], diskAlone.blocks[i].power[0]) << i;
        EXPECT_EQ(diskLeq.blocks[i].power[1], diskAlone.blocks[i].power[1]) << i;
    }
    ASSERT_EQ(diskLeq.readings.size(), 18u);
    EXPECT_EQ(diskLeq.readings, memoryLeq.readings);
    EXPECT_NE(diskLeq.readings[1], 0.0f);  // a Leq was measured
}

}  // namespace
