// The reverberation time of a segment of the current wave, measured through the frame's entry
// point: Python writes a 24-bit wave of white noise decaying at a known rate (numpy, the wave
// module) and gives scipy's Schroeder T20 of each band, which our RT-60 must meet.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/RecordingFrame.h"
#include "platform/ui/FrameWindow.h"
#include "support/FrameRecordsAccess.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "utilities/TReverb.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr double kT60 = 0.8;

// argv: folder, count, seconds of quiet noise before the decay. Writes `count` 24-bit waves
// "decay_<k>.wav" (numpy's generator seeded with k): white noise at 0.1 of full scale falling
// 60 dB in 0.8 s, after the quiet noise at −80 dB; and "t20.txt": per third-octave band its
// centre and the mean over the waves of scipy's T20 (the Schroeder integral of the
// band-filtered decay, fitted from −5 to −25 dB), "0" for the wideband.
const char* kScript = R"(
import sys, wave
import numpy as np
from scipy import signal
folder, count, quiet = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
rate, t60 = 48000, 0.8
centres = [250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000]
bands = [signal.butter(4, [fc / 2 ** (1 / 6), fc * 2 ** (1 / 6)], btype='band', fs=rate, output='sos') for fc in centres]

def t20(y):
    e = np.cumsum((y ** 2)[::-1])[::-1]
    db = 10 * np.log10(e / e[0])
    i5, i25 = np.argmax(db <= -5), np.argmax(db <= -25)
    slope = np.polyfit(np.arange(i5, i25) / rate, db[i5:i25], 1)[0]
    return -60.0 / slope

sums = np.zeros(len(centres) + 1)
for k in range(count):
    rng = np.random.default_rng(k)
    n = 3 * rate
    t = np.arange(n) / rate
    decay = 0.1 * rng.standard_normal(n) * 10.0 ** (-3.0 * t / t60)
    lead = int(quiet * rate)
    x = np.concatenate([1e-4 * rng.standard_normal(lead), decay])[:n]
    pcm = np.clip(np.round(x * 8388607), -8388608, 8388607).astype('<i4')
    raw = pcm.view(np.uint8).reshape(-1, 4)[:, :3].tobytes()
    with wave.open('%s/decay_%d.wav' % (folder, k), 'wb') as w:
        w.setnchannels(1); w.setsampwidth(3); w.setframerate(rate); w.writeframes(raw)
    sums += [t20(signal.sosfilt(sos, decay)) for sos in bands] + [t20(decay)]
with open(folder + '/t20.txt', 'w') as f:
    for fc, v in zip(centres + [0], sums / count):
        f.write('%d %.6f\n' % (fc, v))
)";

class ReverbSegmentTest : public RecordingFrameFixture {
protected:
    void SetUp() override {
        RecordingFrameFixture::SetUp();
        MakeWindow();
        frame->MainWindow()->resize(1280, 772);
        frame->MainWindow()->show();
        QApplication::processEvents();
        RecordsOf(*frame).m_ReverbSettings.PromptToSave = 0;
    }
    void TearDown() override {
        frame->OnCloseAllUtilities();
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete wave;
        RecordingFrameFixture::TearDown();
    }
    // Python writes `count` decays; the mean of scipy's T20 over them by band centre.
    std::map<int, double> WritePythonWaves(int count, double quietSeconds) {
        if (std::string(QUORVEX_PYTHON3).empty()) {
            ADD_FAILURE() << "no python3";
            return {};
        }
        EXPECT_EQ(testing_support::RunProgram({QUORVEX_PYTHON3, "-c", kScript, dir.Path().string(),
                                               std::to_string(count), std::to_string(quietSeconds)}),
                  0);
        std::map<int, double> t20;
        std::ifstream in(dir.File("t20.txt"));
        int centre = 0;
        double value = 0.0;
        while (in >> centre >> value) t20[centre] = value;
        return t20;
    }
    // Wave k as the frame's current wave.
    void OpenWave(int k) {
        RecordsOf(*frame).m_pWaveFile = nullptr;
        delete wave;
        wave = new TWaveFile(dir.File("decay_" + std::to_string(k) + ".wav"), TWaveFile::kMemoryMode, false,
                             dir.Path().string());
        ASSERT_FALSE(wave->m_bError);
        RecordsOf(*frame).m_pWaveFile = wave;
    }
    // RT-60 of each band by its nominal centre (0: the wideband).
    std::map<int, double> Rt60() const {
        std::map<int, double> rt;
        const ReverbMeasurement& m = RecordsOf(*frame).m_Utilities.m_pReverb->m_Data;
        for (int i = 0; i < m.m_BandCount; ++i) {
            const float f = m.m_Slices[0].Frequency[i];
            rt[f < 0.0f ? 0 : int(std::lround(f))] = m.m_Results[i].RT[5];
        }
        return rt;
    }

    TWaveFile* wave = nullptr;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(ReverbSegmentTest, BurstsDecaysReadTheirReverberationTimeInEveryBand) {
    // One noise decay reads a band's time only within its own spread (some ±13 % in the 250 Hz
    // band, as scipy's T20 of it shows too): the means of 48 decays are compared.
    constexpr int kDecays = 48;
    const std::map<int, double> t20 = WritePythonWaves(kDecays, 0.0);
    ASSERT_EQ(t20.size(), 17u);
    std::map<int, double> sums;
    for (int k = 0; k < kDecays; ++k) {
        SCOPED_TRACE(k);
        OpenWave(k);
        wave->Seek(12345);
        ASSERT_TRUE(frame->ComputeReverbFromSegment(0.0f, 3.0f));
        TReverb* view = RecordsOf(*frame).m_Utilities.m_pReverb;
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(wave->GetPosition(), 12345u);  // the wave's position is given back
        EXPECT_EQ(view->m_ViewMode, 2);          // the decay plot of the wideband
        EXPECT_EQ(RecordsOf(*frame).m_ReverbSettings.DisplayedDecayBand, view->m_Data.m_BandCount - 1);
        EXPECT_FLOAT_EQ(RecordsOf(*frame).m_ReverbSettings.DisplayedDecayTime, 4.0f);
        EXPECT_EQ(view->m_Data.m_bDecayStartHint, 0);
        EXPECT_EQ(view->m_bDataChanged, 1);
        EXPECT_EQ(view->m_Data.m_FftSize, 8192);
        for (const auto& [centre, rt] : Rt60()) sums[centre] += rt;
    }
    for (const auto& [centre, reference] : t20) {
        SCOPED_TRACE(centre);
        ASSERT_TRUE(sums.count(centre));
        const double mean = sums[centre] / kDecays;
        EXPECT_NEAR(mean, kT60, 0.05 * kT60);
        EXPECT_NEAR(mean, reference, 0.05 * reference);
    }
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(ReverbSegmentTest, QuietNoiseBeforeTheBurstIsTakenOutByTheDecayStartOffset) {
    WritePythonWaves(1, 0.0);
    OpenWave(0);
    ASSERT_TRUE(frame->ComputeReverbFromSegment(0.0f, 2.5f));
    const std::map<int, double> plain = Rt60();
    WritePythonWaves(1, 0.5);
    OpenWave(0);
    ASSERT_TRUE(frame->ComputeReverbFromSegment(0.0f, 3.0f));
    TReverb* view = RecordsOf(*frame).m_Utilities.m_pReverb;
    // The burst rises some 60 dB above the quiet start: the hint, and an axis that shows it.
    EXPECT_EQ(view->m_Data.m_bDecayStartHint, 1);
    const float largest = view->m_Data.LargestWidebandLevel();
    EXPECT_GT(largest, 50.0f);
    EXPECT_FLOAT_EQ(RecordsOf(*frame).m_ReverbSettings.PlotTop, float(int(largest / 10.0f) * 10 + 10));
    view->SetStartOffset(500);
    EXPECT_EQ(view->m_Data.m_bDecayStartHint, 0);
    const std::map<int, double> offset = Rt60();
    for (int centre : {250, 500, 1000, 2000, 4000, 8000, 0}) {
        SCOPED_TRACE(centre);
        EXPECT_NEAR(offset.at(centre), plain.at(centre), 0.05 * plain.at(centre));
    }
}

TEST_F(ReverbSegmentTest, TheSegmentMustBeSelectedAndLieInTheWave) {
    EXPECT_FALSE(frame->ComputeReverbFromSegment(0.0f, 1.0f));  // no wave
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    WritePythonWaves(1, 0.0);
    OpenWave(0);
    EXPECT_FALSE(frame->ComputeReverbFromSegment(1.0f, 1.0f));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"You must first select a time segment."});
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    // A segment mostly past the wave's end holds too little of it.
    boxes.Clear();
    EXPECT_TRUE(frame->ComputeReverbFromSegment(2.5f, 10.0f));
    ASSERT_NE(RecordsOf(*frame).m_Utilities.m_pReverb, nullptr);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{
                  "The selected time segment is too short.  It must be at least 1.0 second in duration."});
    EXPECT_EQ(RecordsOf(*frame).m_Utilities.m_pReverb->m_ViewMode, 0);
    EXPECT_FALSE(RecordsOf(*frame).m_Utilities.m_pReverb->IsMeasuring());
}

}  // namespace
