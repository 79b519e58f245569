// The frame's overlay operations on a stereo chain of known levels: the limit test of a channel's
// spectrum against its overlay files, the alert sources built on it and the time-series level,
// and the ambient microphone-compensation files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "app/ChainFixture.h"
#include "platform/core/FixedText.h"
#include "plots/OverlaySlots.h"
#include "plots/TOverlayData.h"
#include "support/FrameRecordsAccess.h"
#include "support/GuardedChild.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "wavedata/TSampleBlock.h"

namespace {

class OverlayFrameTest : public ChainFixture {
protected:
    void SetUp() override {
        ChainFixture::SetUp();
        Configure(2, 2);
        for (ScalingSettings& s : RecordsOf(*frame).m_Scaling) s.AmpScaleType = kAmpScaleDb;
        for (SpectrumPlotSettings& o : RecordsOf(*frame).m_SpectrumOpts) o.PeakHold = 0;
        frame->SetupProcessingChain();
        ASSERT_NE(L(), nullptr);
        ASSERT_NE(R(), nullptr);
        Flat(*L(), -40.0f);
        Flat(*R(), -40.0f);
        folder = GetFolder(RecordsOf(*frame).m_DataPaths, kOverlayFolder);
        std::filesystem::create_directories(folder);
    }
    static void Flat(TSpectralData& s, float db) {
        for (unsigned k = 0; k < s.m_NumBins; ++k) s.m_pAvgDb[k] = db;
    }
    // Overlay n of the left ("L") or right ("R") files: straight lines through the points.
    void Overlay(int n, bool left, const std::vector<std::pair<float, float>>& points) {
        std::ofstream out(OverlaySlotFile(folder, left, n));
        out << ";SPLINE OFF\n";
        for (const auto& [f, db] : points) out << f << "\t" << db << "\n";
    }
    void FlatOverlay(int n, bool left, float db) { Overlay(n, left, {{0.0f, db}, {12000.0f, db}, {24000.0f, db}}); }
    void Show(int n, int channelRecord = 0, int pane = 0) {
        PaneOverlaySlots(RecordsOf(*frame).m_SpectrumOpts[channelRecord], pane)[n - 1].Shown = 1;
    }
    int Test(int channel, int source, int n, int first = 0, int end = -1) {
        if (end < 0) end = int(L()->GetLastBin()) + 1;
        return frame->TestSpectrumAgainstOverlay(channel, source, n, first, end);
    }
    float Alert(int channel, int source) {
        float value = 12345.0f;
        EXPECT_TRUE(frame->GetAlertValue(channel, source, value)) << source;
        return value;
    }

    std::string folder;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(OverlayFrameTest, TheLimitTestTellsAboveBelowAndMixed) {
    Show(1);
    const struct {
        std::vector<std::pair<float, float>> points;
        int result;
    } cases[] = {
        {{{0, -40}, {12000, -40}, {24000, -40}}, 1},  // every bin on the overlay
        {{{0, -50}, {12000, -50}, {24000, -50}}, 0},
        {{{0, -30}, {12000, -30}, {24000, -30}}, 1},
        {{{0, -30}, {12000, -40}, {24000, -50}}, 2},
    };
    for (const auto& c : cases) {
        Overlay(1, true, c.points);
        EXPECT_EQ(Test(0, 0, 1), c.result) << c.points[0].second;
    }
    // The slot's offset is added to the overlay.
    FlatOverlay(1, true, -50.0f);
    RecordsOf(*frame).m_SpectrumOpts[0].Overlays1[0].OffsetDb = 20.0f;
    EXPECT_EQ(Test(0, 0, 1), 1);
}

TEST_F(OverlayFrameTest, TheLimitTestRefusesWhatItCannotCompare) {
    FlatOverlay(1, true, -50.0f);
    FlatOverlay(2, true, -50.0f);
    Show(1);
    EXPECT_EQ(Test(0, 0, 0), -1);
    EXPECT_EQ(Test(0, 0, 15), -1);
    EXPECT_EQ(Test(0, 0, 2), -1) << "not shown";
    Show(3);
    EXPECT_EQ(Test(0, 0, 3), -1) << "no file";
    std::ofstream(OverlaySlotFile(folder, true, 3)) << "100\t1\n200\t2\n";
    EXPECT_EQ(Test(0, 0, 3), -1) << "too short to load";
    EXPECT_EQ(Test(0, 0, 1, 10, 9), -2) << "end below first";
    EXPECT_EQ(Test(0, 0, 1, 10, 10), -2) << "no bin";
    EXPECT_EQ(Test(0, 1, 1), -2) << "peak hold asked while it is off";
    EXPECT_EQ(Test(2, 0, 1), -2) << "no such channel";
    RecordsOf(*frame).m_SpectrumOpts[0].PeakHold = 1;
    for (unsigned k = 0; k < L()->m_NumBins; ++k) L()->m_pPeakHold[k].Value = -60.0f;
    EXPECT_EQ(Test(0, 1, 1), 1) << "the held trace lies below";
    frame->FreeProcessingChain();
    EXPECT_EQ(frame->TestSpectrumAgainstOverlay(0, 0, 1, 0, 10), -2) << "no spectrum";
}

TEST_F(OverlayFrameTest, TheRightChannelUsesThePaneOrTheViewThatShowsIt) {
    FlatOverlay(4, false, -30.0f);  // "R4.ovl"
    FlatOverlay(4, true, -50.0f);
    // One view for both: the lower pane of the left channel's record.
    Show(4, 0, 0);
    EXPECT_EQ(Test(1, 0, 4), -1) << "the left pane's flag is not the right channel's";
    Show(4, 0, 1);
    EXPECT_EQ(Test(1, 0, 4), 1);
    // Views of their own: the right channel's record, pane 1.
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    EXPECT_EQ(Test(1, 0, 4), -1);
    Show(4, 1, 0);
    EXPECT_EQ(Test(1, 0, 4), 1);
    EXPECT_EQ(Test(0, 0, 4), 0);
}

TEST_F(OverlayFrameTest, OverlayAlertsHoldAgainstOverlaysOneAndTwo) {
    Show(1);
    Show(2);
    const struct {
        float one, two;
        std::vector<int> holding;  // of the even sources 56 … 64
    } cases[] = {
        {-50.0f, -50.0f, {56, 58}},
        {-30.0f, -30.0f, {60, 62}},
        {-30.0f, -50.0f, {64}},
        {-40.0f, -40.0f, {60, 62}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.one) + " / " + std::to_string(c.two));
        FlatOverlay(1, true, c.one);
        FlatOverlay(2, true, c.two);
        for (int source = 56; source <= 64; source += 2) {
            const bool holds = std::find(c.holding.begin(), c.holding.end(), source) != c.holding.end();
            EXPECT_EQ(Alert(0, source), holds ? 1.0f : 0.0f) << source;
        }
    }
    // With peak hold off the peak-hold comparisons never hold.
    for (int source = 66; source <= 75; ++source) EXPECT_EQ(Alert(0, source), 0.0f) << source;
    // No overlay shown: no comparison holds, but the sources still give a value.
    RecordsOf(*frame).m_SpectrumOpts[0].Overlays1[0].Shown = 0;
    EXPECT_EQ(Alert(0, 56), 0.0f);
}

TEST_F(OverlayFrameTest, OddOverlaySourcesCompareBetweenTheMarkers) {
    Show(1);
    // Above the spectrum except for a dip from 950 to 3050 Hz.
    Overlay(1, true, {{0, -30}, {900, -30}, {950, -50}, {3050, -50}, {3100, -30}, {24000, -30}});
    RecordsOf(*frame).m_Markers[0].MarkerFreq[0] = 3000.0f;  // the order of the markers does not matter
    RecordsOf(*frame).m_Markers[0].MarkerFreq[1] = 1000.0f;
    EXPECT_EQ(Alert(0, 56), 0.0f);
    EXPECT_EQ(Alert(0, 57), 1.0f);
    EXPECT_EQ(Alert(0, 58), 1.0f);
    EXPECT_EQ(Alert(0, 59), 1.0f);
    // The right channel takes the left markers while the channels share their settings.
    Show(1, 0, 1);
    Overlay(1, false, {{0, -30}, {900, -30}, {950, -50}, {3050, -50}, {3100, -30}, {24000, -30}});
    RecordsOf(*frame).m_Markers[1].MarkerFreq[0] = 100.0f;
    RecordsOf(*frame).m_Markers[1].MarkerFreq[1] = 200.0f;
    EXPECT_EQ(Alert(1, 57), 1.0f);
    RecordsOf(*frame).m_FftSettings.IndependentScalingAndCalibration = 1;
    Show(1, 1, 0);
    EXPECT_EQ(Alert(1, 57), 0.0f) << "its own markers lie where the overlay is above";
}

TEST_F(OverlayFrameTest, TheTimeSeriesLevelFollowsTheSeriesScale) {
    TSampleBlock* block = RecordsOf(*frame).m_Chain.Block(0);
    ASSERT_NE(block, nullptr);
    for (uint32_t i = 0; i < block->m_Count; ++i) {
        const int16_t v = i % 4 == 1 ? 16384 : (i % 4 == 3 ? -8192 : 0);
        std::memcpy(block->GetSamplePointer(i), &v, sizeof v);
    }
    RecordsOf(*frame).m_SeriesOpts.AmpScaleType = 0;
    EXPECT_NEAR(Alert(0, 76), 0.5f, 1e-4f);
    RecordsOf(*frame).m_SeriesOpts.AmpScaleType = 1;
    EXPECT_NEAR(Alert(0, 76), -6.0206f, 1e-3f);
    RecordsOf(*frame).m_SeriesOpts.AmpScaleType = 2;
    EXPECT_EQ(Alert(0, 76), 0.0f);
    float untouched = 7.0f;
    frame->FreeProcessingChain();
    EXPECT_FALSE(frame->GetAlertValue(0, 76, untouched));
    EXPECT_EQ(untouched, 7.0f);
}

TEST_F(OverlayFrameTest, AmbientFilesHoldTheSpectraAndBecomeTheCompensation) {
    const std::string mic = GetFolder(RecordsOf(*frame).m_DataPaths, kMicCompFolder);
    std::filesystem::create_directories(mic);
    TSpectralData::SetMicCompensationFolder(mic);
    for (unsigned k = 0; k < L()->m_NumBins; ++k) {
        L()->m_pAvgDb[k] = -60.0f + 0.2f * float(k);
        R()->m_pAvgDb[k] = -20.0f - 0.1f * float(k);
    }
    std::vector<float> left(L()->m_NumBins), right(R()->m_NumBins);
    for (unsigned k = 0; k < L()->m_NumBins; ++k) {
        left[k] = L()->GetValue(k, false);
        right[k] = R()->GetValue(k, false);
    }
    frame->SaveAmbientMicFiles();
    EXPECT_TRUE(boxes.Texts().empty());
    const struct {
        const char* file;
        const char* name;
        int channel;
        const std::vector<float>& levels;
    } files[] = {{"AmbientLeft.mic", "Ambient Left", 0, left}, {"AmbientRight.mic", "Ambient Right", 1, right}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        EXPECT_EQ(TOverlayData(0.0f, mic + "/" + f.file, 0, true, false).Name(), f.name);
        EXPECT_EQ(RecordsOf(*frame).m_Scaling[f.channel].MicCompEnable, 1);
        EXPECT_STREQ(RecordsOf(*frame).m_Scaling[f.channel].MicCompFilename, f.file);
        TSpectralData* s = RecordsOf(*frame).m_Chain.Spectrum(f.channel);
        EXPECT_NE(s->m_pMicComp, nullptr);
        std::vector<float> read(s->m_NumBins);
        ASSERT_TRUE(s->ReadCompensationTable(f.file, read.data()));
        for (unsigned k = s->GetFirstBin(); k <= s->GetLastBin(); ++k) EXPECT_NEAR(read[k], f.levels[k], 1e-3f) << k;
    }
    TSpectralData::SetMicCompensationFolder("");
}

// An overlay slot file, or the compensation file a configuration names, that is a FIFO no one
// writes or a link to an endless device: the frame goes on at once, the slot counts as not loaded
// and the compensation stays off, and memory does not grow without end.
TEST_F(OverlayFrameTest, ASlotOrCompensationFileThatIsAFifoOrAnEndlessDeviceIsRefusedAtOnce) {
    testing_support::QtTestApp();  // a configuration load lays out the bars
    Show(1);
    const std::string config = dir.File("mic.cfg");
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "/dev/zero");
        const std::string slot = OverlaySlotFile(folder, true, 1);
        const std::string mic = dir.File(fifo ? "fifo.mic" : "zero.mic");
        std::filesystem::remove(slot);
        for (const std::string& path : {slot, mic}) {
            if (fifo)
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            else
                std::filesystem::create_symlink("/dev/zero", path);
        }
        RecordsOf(*frame).m_Scaling[0].MicCompEnable = 1;
        SetFixedText(RecordsOf(*frame).m_Scaling[0].MicCompFilename, mic);
        ASSERT_TRUE(frame->WriteConfigFile(config));
        RecordsOf(*frame).m_Scaling[0].MicCompEnable = 0;
        const auto run = testing_support::RunGuardedChild([&] {
            int wrong = frame->TestSpectrumAgainstOverlay(0, 0, 1, 0, 100) == -1 ? 0 : 1;
            boxes.Clear();
            frame->LoadConfiguration(config);
            const TSpectralData* left = RecordsOf(*frame).m_Chain.Spectrum(0);
            if (RecordsOf(*frame).m_Scaling[0].MicCompEnable != 1 || !left || left->m_pMicComp) wrong |= 2;
            // What the reader says of the file (the fixture's own settings draw other boxes).
            int told = 0;
            for (const std::string& text : boxes.Texts())
                if (text.find("compensation") != std::string::npos)
                    told |= text == "Failure opening mic compensation file: " + mic ? 1 : 2;
            if (told != 1) wrong |= 4;
            return wrong;
        });
        EXPECT_EQ(run.end, testing_support::GuardedChildResult::End::Exited);
        if (run.end == testing_support::GuardedChildResult::End::Exited) {
            EXPECT_EQ(run.status, 0) << "1: the slot loaded, 2: compensation on, 4: not the open failure";
        }
    }
}

}  // namespace
