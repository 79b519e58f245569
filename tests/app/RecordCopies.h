/*
 * Takes a by-value snapshot of a frame's settings records and compares two snapshots record by
 * record. A test calls Of on one frame, later on the same or another frame, and passes both
 * results to ExpectEqual. Since the snapshot holds copies, the first frame may change or be
 * destroyed in between. A record takes part only if it has a field, an assignment in Of and a
 * check in ExpectEqual.
 */
#pragma once
// Copies of the frame's view, utility, logging, macro and generator records, with the analyzer
// records they depend on, that compare whole: a test takes them from one frame and expects
// them in another.
#include <gtest/gtest.h>
#include <cstring>

#include "plots/PlotOptionsCopies.h"
#include "support/FrameRecordsAccess.h"

// Copies of the frame's records that compare whole.
struct Records {
    FftSettings fft;
    ScalingSettings scaling[2];
    CalibrationSettings calibration[2];
    // Filled member by member in Of: five option sets per channel, and one series set shared by
    // both channels.
    PlotOptionsCopies plots;
    GeneratorSettings generator;
    LeqSettings leq;
    ThdFreqSettings thdFreq;
    ReverbSettings reverb;
    MacroOptions macro;
    DelayFinderSettings delayFinder;
    PhaseScopeSettings phaseScope;
    CselSettings csel;
    DataLogSettings dataLog;
    AlertChannelSettings alerts[2];

    static Records Of(const CMainFrame& f) {
        // Starts default-initialised, so a field that Of does not assign would not reflect the
        // frame at all.
        Records r;
        r.fft = RecordsOf(f).m_FftSettings;
        for (int ch = 0; ch < 2; ++ch) {
            r.scaling[ch] = RecordsOf(f).m_Scaling[ch];
            r.calibration[ch] = RecordsOf(f).m_Calibration[ch];
            r.plots.markers[ch] = RecordsOf(f).m_Markers[ch];
            r.plots.spectrum[ch] = RecordsOf(f).m_SpectrumOpts[ch];
            r.plots.phase[ch] = RecordsOf(f).m_PhaseOpts[ch];
            r.plots.spectrogram[ch] = RecordsOf(f).m_SpectrogramOpts[ch];
            r.plots.surface[ch] = RecordsOf(f).m_SurfaceOpts[ch];
            r.alerts[ch] = RecordsOf(f).m_AlertSettings[ch];
        }
        r.plots.series = RecordsOf(f).m_SeriesOpts;
        r.generator = RecordsOf(f).m_GeneratorSettings;
        r.leq = RecordsOf(f).m_LeqSettings;
        r.thdFreq = RecordsOf(f).m_ThdFreqSettings;
        r.reverb = RecordsOf(f).m_ReverbSettings;
        r.macro = RecordsOf(f).m_MacroOptions;
        r.delayFinder = RecordsOf(f).m_DelayFinderSettings;
        r.phaseScope = RecordsOf(f).m_PhaseScopeSettings;
        r.csel = RecordsOf(f).m_CselSettings;
        r.dataLog = RecordsOf(f).m_DataLogSettings;
        return r;
    }

    // The checks are non-fatal, so one call reports every record that differs instead of stopping
    // at the first.
    static void ExpectEqual(const Records& a, const Records& b) {
        EXPECT_TRUE(a.fft == b.fft);
        for (int ch = 0; ch < 2; ++ch) {
            // Adds the channel index to a failure message, as the expression text is the same for
            // 0 and 1.
            SCOPED_TRACE(ch);
            EXPECT_TRUE(a.scaling[ch] == b.scaling[ch]);
            // Compared as raw bytes, so any padding counts too.
            EXPECT_EQ(std::memcmp(&a.calibration[ch], &b.calibration[ch], sizeof(CalibrationSettings)), 0);
            EXPECT_TRUE(a.plots.markers[ch] == b.plots.markers[ch]);
            EXPECT_TRUE(a.plots.spectrum[ch] == b.plots.spectrum[ch]);
            EXPECT_TRUE(a.plots.phase[ch] == b.plots.phase[ch]);
            EXPECT_TRUE(a.plots.spectrogram[ch] == b.plots.spectrogram[ch]);
            EXPECT_TRUE(a.plots.surface[ch] == b.plots.surface[ch]);
            EXPECT_TRUE(a.alerts[ch] == b.alerts[ch]);
        }
        EXPECT_TRUE(a.plots.series == b.plots.series);
        // Left and Right are checked before the whole, so a failure tells which side differs; if
        // only the third check fails, look outside those two.
        EXPECT_TRUE(a.generator.Left == b.generator.Left);
        EXPECT_TRUE(a.generator.Right == b.generator.Right);
        EXPECT_TRUE(a.generator == b.generator);
        EXPECT_TRUE(a.leq == b.leq);
        EXPECT_TRUE(a.thdFreq == b.thdFreq);
        EXPECT_TRUE(a.reverb == b.reverb);
        EXPECT_TRUE(a.macro == b.macro);
        EXPECT_TRUE(a.delayFinder == b.delayFinder);
        EXPECT_TRUE(a.phaseScope == b.phaseScope);
        EXPECT_TRUE(a.csel == b.csel);
        EXPECT_TRUE(a.dataLog == b.dataLog);
    }
};
