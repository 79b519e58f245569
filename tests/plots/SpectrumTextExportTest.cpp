// The spectrum view's text export and autoscale rules on spectra of known levels.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "analysis/SpectrumTestSupport.h"
#include "analysis/TSpectralData.h"
#include "plots/SpectrumAutoScale.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SpectrumTextExport.h"

namespace {

// A 48 kHz, 8192-point spectrum (5.859375 Hz a bin) on the given scales, named and labelled.
std::unique_ptr<TSpectralData> MakeSpectrum(unsigned short ampScale, unsigned short freqScale = kFreqScaleLinear,
                                            const char* name = "Left") {
    const FftSettings fft = spectrum_test::MakeFft(48000, 8192);
    const ScalingSettings scaling = spectrum_test::MakeScaling(ampScale, freqScale);
    auto s = std::make_unique<TSpectralData>(fft, scaling, 0, false);
    s->SetName(name);
    s->SetUnitLabels("Volts", "dBV");
    return s;
}

// An octave spectrum keeps one value per band and the others one per bin, so loops over a whole
// spectrum take their bound from here.
unsigned Count(const TSpectralData& s) { return s.IsOctaveMode() ? s.m_NumBands : s.m_NumBins; }

// A dB level of bin (or band) k, with the averaged power that goes with it, where the peak
// search looks.
void SetDb(TSpectralData& s, unsigned k, float live) {
    // Octave levels go to the band array alone, with no power beside them. The held value is left
    // as it was in both modes.
    if (s.IsOctaveMode()) {
        s.m_pBandDb[k] = live;
    } else {
        s.m_pAvgDb[k] = live;
        // A level of -999 dB or less stands for no signal and gets a power of exactly zero;
        // otherwise -20 dB, for example, becomes 0.01.
        s.m_pAvgPower[k] = live <= -999.0f ? 0.0f : float(std::pow(10.0, live / 10.0));
    }
}

// dB levels: averaged `live`, held `held`, in every bin or band.
void FillDb(TSpectralData& s, float live, float held) {
    // Overwrites every level, so single bins have to be set with SetDb after this call, not
    // before.
    for (unsigned k = 0; k < Count(s); ++k) {
        SetDb(s, k, live);
        s.m_pPeakHold[k].Value = held;
    }
}

TEST(SpectrumTextExport, ClipboardAndFileListTheZoomedBinsOfOneOrTwoChannels) {
    auto left = MakeSpectrum(kAmpScaleDb);
    auto right = MakeSpectrum(kAmpScaleDb, kFreqScaleLinear, "Right");
    FillDb(*left, -100.0f, -10.0f);
    FillDb(*right, -100.0f, -20.0f);
    SetDb(*left, 10, -20.5f);
    SetDb(*left, 11, -3.25f);
    SetDb(*right, 12, -60.125f);

    SpectrumExport e;
    e.spectrum = left.get();
    e.first = 10;
    e.last = 12;
    // Both ends of the zoom are listed, so bins 10 to 12 give three rows. Bin 10 lies at 58.59375
    // Hz and prints with six significant digits. The held -10 dB must not show up while peakHold
    // is off. The clipboard form ends its lines with CR LF and names the spectrum in the column
    // heading.
    EXPECT_EQ(SpectrumClipboardText(e),
              ";Freq(Hz)\tdBV: Left\r\n"
              "58.5938\t-20.5\r\n"
              "64.4531\t-3.25\r\n"
              "70.3125\t-100\r\n");
    // The file form ends lines with LF alone and moves the name to a line of its own, after the
    // channel number passed in.
    EXPECT_EQ(SpectrumFileText(e, 0),
              ";Channel: 0 Left\n"
              ";Freq(Hz)\tdBV\n"
              "58.5938\t-20.5\n"
              "64.4531\t-3.25\n"
              "70.3125\t-100\n");

    // The second spectrum adds a column to each row, but the headings still name the first one
    // only.
    e.second = right.get();
    EXPECT_EQ(SpectrumClipboardText(e),
              ";Freq(Hz)\tdBV: Left\r\n"
              "58.5938\t-20.5\t-100\r\n"
              "64.4531\t-3.25\t-100\r\n"
              "70.3125\t-100\t-60.125\r\n");
    EXPECT_EQ(SpectrumFileText(e, 1),
              ";Channel: 1 Left\n"
              ";Freq(Hz)\tdBV\n"
              "58.5938\t-20.5\t-100\n"
              "64.4531\t-3.25\t-100\n"
              "70.3125\t-100\t-60.125\n");

    // The peak-hold choice lists the held values of both.
    e.peakHold = true;
    e.last = 10;
    EXPECT_EQ(SpectrumClipboardText(e), ";Freq(Hz)\tdBV: Left\r\n58.5938\t-10\t-20\r\n");
}

TEST(SpectrumTextExport, QuefrencyModeNamesItsColumnAndGivesMilliseconds) {
    auto s = MakeSpectrum(kAmpScaleDb);
    FillDb(*s, -40.0f, -40.0f);
    SpectrumExport e;
    e.spectrum = s.get();
    e.first = e.last = 10;
    e.quefrency = true;
    // Turns a bin's frequency into milliseconds: bin 10 at 58.59375 Hz times 0.00355556 gives
    // 0.208333, which is 10 samples at 48 kHz.
    e.xFactor = 8192.0 * 1000.0 / (48000.0 * 48000.0);
    EXPECT_EQ(SpectrumClipboardText(e), ";Quefrency (msec)\tdBV: Left\r\n0.208333\t-40\r\n");
    EXPECT_EQ(SpectrumFileText(e, 0), ";Channel: 0 Left\n;Quefrency (msec)\tdBV\n0.208333\t-40\n");
}

TEST(SpectrumTextExport, TheUnitFollowsTheAmplitudeScaleAndOctaveBandsGiveTheirCentres) {
    auto linear = MakeSpectrum(kAmpScaleLinear);
    SpectrumExport e;
    e.spectrum = linear.get();
    // Searching backwards from position 0 can match only at the start, so this checks the heading
    // and leaves the rows open, as no levels were set here.
    EXPECT_EQ(SpectrumClipboardText(e).rfind(";Freq(Hz)\tVolts: Left\r\n", 0), 0u);

    auto octave = MakeSpectrum(kAmpScaleDb, kFreqScaleOctave);
    FillDb(*octave, -70.0f, -70.0f);
    const unsigned band = octave->FrequencyToBand(1000.0f);
    SetDb(*octave, band, -12.5f);
    e.spectrum = octave.get();
    e.first = e.last = band;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g\t-12.5\n", double(octave->BinToFrequency(band)));
    // Pins the band centre to a literal 1000. Without it the export would only be compared with
    // BinToFrequency, and a wrong centre from there could pass.
    EXPECT_EQ(std::string(expected), "1000\t-12.5\n");
    EXPECT_EQ(SpectrumFileText(e, 0), std::string(";Channel: 0 Left\n;Freq(Hz)\tdBV\n") + expected);
}

TEST(SpectrumTextExport, TheLinkNamesTheSpectrumDataInA128ByteBlock) {
    const std::vector<uint8_t> block = SpectrumLinkBlock();
    // Has to stop the test on failure, since the next check reads the first 24 bytes through
    // iterators.
    ASSERT_EQ(block.size(), 128u);
    // The explicit length keeps the embedded zeros, where a plain conversion would end at the
    // first. The literal spells out 23 characters, and its own terminator is the 24th.
    const std::string expected("Quorvex\0Data\0Spectrum\0\0", 24);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 24), expected);
    for (std::size_t i = 24; i < block.size(); ++i) EXPECT_EQ(block[i], 0) << i;
}

// ---- autoscale

struct DbCase {
    const char* what;
    float peak, lowest;
    int16_t peakHold;
    float held;  // the held level of every bin
    uint8_t powerMeter;
    float livePower, heldPower;
    float top, bottom;  // the range found
    // The settings after the range is applied. They differ from the range found only in the widest
    // case, where a span of 320 dB is cut to 200 below an unchanged top of 60.
    float plotTop, plotRange;
};

TEST(SpectrumAutoScale, DbRangesStepRoundTheLevelsAndFitThePowerMeter) {
    // Levels are rounded outwards: -20.3 and -110.7 give -20 and -120. A bin level already on a
    // step moves a whole step further, as 50 goes to 60 and -3 to -4, while a meter power of -10
    // stays at -10. With peak hold on, the held -31 sets the top in place of the live -20.3, but
    // the bottom still comes from the live levels.
    const DbCase cases[] = {
        {"ten-dB steps", -20.3f, -110.7f, 0, -999, 0, -999, -999, -20, -120, -20, 100},
        {"one-dB steps", 5.2f, -3.0f, 0, -999, 0, -999, -999, 6, -4, 6, 10},
        {"five-dB steps", -2.0f, -17.0f, 0, -999, 0, -999, -999, 0, -20, 0, 20},
        {"a single tone over a -120 floor", -6.0f, -120.0f, 0, -999, 0, -999, -999, 0, -130, 0, 130},
        {"the live total power above the peak", -20.3f, -110.7f, 0, -999, 1, -10.0f, -999, -10, -120, -10, 110},
        {"the held maximum with peak hold on", -20.3f, -110.7f, 2, -31.0f, 0, -999, -999, -30, -120, -30, 90},
        {"the held total power with the meter", -20.3f, -110.7f, 2, -31.0f, 1, -40.0f, 12.0f, 20, -120, 20, 140},
        {"a range wider than 200 dB", 50.0f, -250.0f, 0, -999, 0, -999, -999, 60, -260, 60, 200},
    };
    for (const DbCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = MakeSpectrum(kAmpScaleDb);
        FillDb(*s, c.lowest, c.held);
        // Bin 100 lies inside the searched bins 10 to 500, so this one level is the peak.
        SetDb(*s, 100, c.peak);
        // Both totals are filled in for every case; the meter and peak-hold options decide which
        // of them, if either, counts.
        s->m_TotalPower = c.livePower;
        s->m_HeldTotalPower = c.heldPower;
        SpectrumPlotSettings options;
        options.PeakHold = c.peakHold;
        options.ShowPowerMeter = c.powerMeter;
        float top = 999, bottom = 999;
        ASSERT_TRUE(ComputeAutoScaleRange(*s, 10, 500, options, top, bottom));
        EXPECT_FLOAT_EQ(top, c.top);
        EXPECT_FLOAT_EQ(bottom, c.bottom);
        ApplyAutoScaleRange(kAmpScaleDb, {top, bottom}, options);
        EXPECT_FLOAT_EQ(options.PlotTop, c.plotTop);
        EXPECT_FLOAT_EQ(options.PlotRange, c.plotRange);
    }
}

TEST(SpectrumAutoScale, ANearlyFlatSpectrumGetsTenDecibelsAndAnEmptyOneNoRange) {
    auto s = MakeSpectrum(kAmpScaleDb);
    // The bins differ from the peak by just 0.002 dB, far less than the finest step.
    FillDb(*s, -50.002f, -999);
    SetDb(*s, 100, -50.0f);
    SpectrumPlotSettings options;
    options.PlotTop = 7;
    options.PlotRange = 70;
    const std::optional<AutoScaleRange> range = FindAutoScaleRange(*s, nullptr, 10, 500, options);
    ASSERT_TRUE(range);
    EXPECT_NEAR(range->top, -49.96, 1e-4);  // raised by four 0.01 dB steps
    EXPECT_NEAR(range->bottom, -49.97, 1e-4);
    ApplyAutoScaleRange(kAmpScaleDb, *range, options);
    // The range found spans only 0.01 dB, and the widening to 10 dB happens when it is applied.
    EXPECT_FLOAT_EQ(options.PlotRange, 10);

    // Nothing but -999 dB spans no range, and the view's settings stay.
    FillDb(*s, -999, -999);
    options.PlotTop = 7;
    options.PlotRange = 70;
    EXPECT_FALSE(FindAutoScaleRange(*s, nullptr, 10, 500, options));
    auto good = MakeSpectrum(kAmpScaleDb);
    FillDb(*good, -80, -999);
    SetDb(*good, 100, -20);
    EXPECT_FALSE(FindAutoScaleRange(*good, s.get(), 10, 500, options)) << "an empty lower pane ends it";
}

TEST(SpectrumAutoScale, TwoPanesTakeTheLargerTopAndTheSmallerBottom) {
    // Neither pane alone gives the expected pair: the upper one peaks at -20.3 but reaches down
    // only to -60, and the lower one reaches -110.7 but peaks at -45.
    auto upper = MakeSpectrum(kAmpScaleDb);
    auto lower = MakeSpectrum(kAmpScaleDb);
    FillDb(*upper, -60, -999);
    SetDb(*upper, 100, -20.3f);
    FillDb(*lower, -110.7f, -999);
    SetDb(*lower, 100, -45);
    const std::optional<AutoScaleRange> range =
        FindAutoScaleRange(*upper, lower.get(), 10, 500, SpectrumPlotSettings{});
    ASSERT_TRUE(range);
    EXPECT_FLOAT_EQ(range->top, -20);
    EXPECT_FLOAT_EQ(range->bottom, -120);
}

// The averaged power that shows `value` on a linear or log-magnitude scale.
void SetLinearValue(TSpectralData& s, unsigned k, float value) {
    // A power of 1 reveals what the spectrum shows per unit of magnitude. The shown value grows
    // with the square root of the power, so the wanted ratio is squared: if 1 showed as 2, a value
    // of 40 would need a power of 400.
    s.m_pAvgPower[k] = 1.0f;
    const float unit = s.GetValue(k, false);
    s.m_pAvgPower[k] = (value / unit) * (value / unit);
    // A failure here leaves only this helper; the calling test is marked as failed but carries on.
    ASSERT_NEAR(s.GetValue(k, false), value, value * 1e-5);
}

struct MagnitudeCase {
    unsigned short scale;
    float peak, lowest;
    float top, bottom;  // bottom only on the log-magnitude scale
    // On the log-magnitude scale plotRange holds the bottom itself, so 40 down to 0.01 is stored
    // as 0.01 and not as a difference.
    float plotTop, plotRange;
};

TEST(SpectrumAutoScale, LinearAndLogMagnitudeTopsRoundUpByTheirDecade) {
    // Tops go up to the next whole multiple of their decade, 37 to 40 and 1100 to 2000, but 0.37
    // goes to 1, not 0.4. Log-magnitude bottoms drop to a power of ten, 0.05 to 0.01.
    const MagnitudeCase cases[] = {
        {kAmpScaleLinear, 0.37f, 0.001f, 1, 0, 1, 0},
        {kAmpScaleLinear, 37.0f, 0.001f, 40, 0, 40, 0},
        {kAmpScaleLinear, 1100.0f, 0.001f, 2000, 0, 2000, 0},
        {kAmpScaleLogMagnitude, 37.0f, 0.05f, 40, 0.01f, 40, 0.01f},
        {kAmpScaleLogMagnitude, 0.37f, 0.002f, 1, 1e-3f, 1, 1e-3f},
    };
    for (const MagnitudeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " peak " << c.peak);
        auto s = MakeSpectrum(c.scale);
        for (unsigned k = 0; k < s->m_NumBins; ++k) SetLinearValue(*s, k, c.lowest);
        SetLinearValue(*s, 100, c.peak);
        SpectrumPlotSettings options;
        float top = 0, bottom = 0;
        ASSERT_TRUE(ComputeAutoScaleRange(*s, 10, 500, options, top, bottom));
        EXPECT_NEAR(top, c.top, c.top * 1e-6);
        // The tolerance scales with the expected value, so the linear cases, which expect 0, allow
        // no deviation at all.
        EXPECT_NEAR(bottom, c.bottom, c.bottom * 1e-5);
        // Cleared so that the linear cases can expect 0 without relying on the default range.
        options.PlotRange = 0;
        ApplyAutoScaleRange(c.scale, {top, bottom}, options);
        EXPECT_NEAR(options.PlotTop, c.plotTop, c.plotTop * 1e-6);
        EXPECT_NEAR(options.PlotRange, c.plotRange, c.plotRange * 1e-5);
    }
    // A flat linear spectrum spans no range.
    auto flat = MakeSpectrum(kAmpScaleLinear);
    // Flat here means zero power in every bin, so there is no peak from which to take a top.
    for (unsigned k = 0; k < flat->m_NumBins; ++k) flat->m_pAvgPower[k] = 0.0f;
    float top = 0, bottom = 0;
    EXPECT_FALSE(ComputeAutoScaleRange(*flat, 10, 500, SpectrumPlotSettings{}, top, bottom));
}

}  // namespace
