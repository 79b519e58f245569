#pragma once
// A frame set to analyse the two-tone wave (app/TwoToneWave.h) in Post Process: 8192 points,
// 50 % overlap, flat-top windows, logarithmic amplitude, no calibration; the wave is written
// once for every test of a suite.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "analysis/TSmoothing.h"
#include "app/TestFiles.h"
#include "app/TwoToneWave.h"
#include "app/WaveCommandFixture.h"
#include "support/FrameRecordsAccess.h"
#include "support/TestTempDir.h"

class TwoToneFixture : public WaveCommandFixture {
protected:
    // The file is written once for every test of the suite.
    static void SetUpTestSuite() {
        suiteDir = std::make_unique<testing_support::TestTempDir>();
        path = suiteDir->File("tones.wav");
        const std::string rmsFile = suiteDir->File("rms.txt");
        written = two_tone::Write(path, rmsFile);
        std::istringstream(ReadAll(rmsFile)) >> rms[0] >> rms[1];
    }
    static void TearDownTestSuite() { suiteDir.reset(); }

    void SetUp() override {
        WaveCommandFixture::SetUp();
        ASSERT_TRUE(written) << "Python could not write " << path;

        FftSettings& fft = RecordsOf(*frame).m_FftSettings;
        fft.FFTsize = 8192;
        fft.OverlapPercent = 50;
        fft.DecimationRatio = 1;
        fft.AverageBlocks = 1;
        fft.SmoothingWindow = fft.SmoothingWindowR = kWindowFlattop;
        fft.DelaySamples = 0;
        fft.DelayTimeMsec = 0.0f;
        for (int c = 0; c < 2; ++c) {
            RecordsOf(*frame).m_Scaling[c].AmpScaleType = kAmpScaleDb;
            RecordsOf(*frame).m_Scaling[c].FreqScaleType = kFreqScaleLinear;
            RecordsOf(*frame).m_Scaling[c].StandardWeighting = 0;
            RecordsOf(*frame).m_Calibration[c].IsEnabled = 0;
        }
        RecordsOf(*frame).m_SeriesOpts.AmpScaleType = 0;
        RecordsOf(*frame).m_RunControl.Mode = kRunForFftBlocks;
        RecordsOf(*frame).m_RunControl.LimitFFT = 1;
    }

    // The file opened for Post Process with `mode` as the channel processing, and the run started.
    void StartRun(uint16_t mode = 2) {
        RecordsOf(*frame).m_FileIo.WaveFileMode = kWaveFileInRam;
        SetFixedText(RecordsOf(*frame).m_OpenFileName, path);
        ASSERT_TRUE(frame->OpenWaveFileForPostProcessing());
        RecordsOf(*frame).m_FftSettings.ChannelProcessing = mode;
        frame->SetupProcessingChain();
        frame->OnRun();
    }
    // The run's timer fired until the run ends; `afterTick` (if given) after each tick.
    void FinishRun(const std::function<void()>& afterTick = {}) {
        for (int ticks = 0; frame->IsTimerSet(kAcquisitionTimer) && ticks < 10000; ++ticks) {
            frame->OnTimer(kAcquisitionTimer);
            if (afterTick) afterTick();
        }
    }
    // One block run.
    void AnalyseOneBlock(uint16_t mode = 2) {
        StartRun(mode);
        FinishRun();
        ASSERT_EQ(RecordsOf(*frame).m_Run.m_BlocksAnalysed, 1);
    }

    static inline std::unique_ptr<testing_support::TestTempDir> suiteDir;
    static inline std::string path;
    static inline bool written = false;
    static inline double rms[2] = {};
};
