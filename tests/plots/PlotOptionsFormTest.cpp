// The Plot Options pages' pure rules: what each page shows of its record, the checks of its
// store with their messages and the order they run in, what a refused store leaves in the
// record, the controls' defaults and the spins' limits by amplitude scale.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "plots/PlotOptionsForm.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using I = PlotOptionsIds;
namespace F = PlotOptionsForm;

// A logarithmic record whose values differ from those SeriesForm carries: channel 5 against 3, top
// -10 against 10, stop 2 against 1, threshold 42 against -5. After a store, a test can therefore
// tell a field that was written from one that was left alone. Keep the two apart when changing
// either.
TimeSeriesPlotSettings SeriesRecord() {
    TimeSeriesPlotSettings s;
    s.AmpScaleType = 1;
    s.PlotChannel = 5;
    s.PlotTop = -10.0f;
    s.PlotRange = 80.0f;
    s.PlotCenter = 1.5f;
    s.StartTime = 0.25f;
    s.StopTime = 2.0f;
    s.ThresholdLevel = 42.0f;
    s.IntervalFlag = 1;
    s.IntervalSecs = 0.5f;
    s.GridXEnabled = 1;
    return s;
}

// A valid linear-scale form of the time-series page.
DialogForm SeriesForm() {
    // No interval text is set here. The form still stores, because "As often as possible" is
    // chosen and the store then leaves IntervalSecs as it is.
    DialogForm form;
    form.checks[I::kLinear] = true;
    form.texts[I::kPlotTop] = "10.0";
    form.texts[I::kCenter] = "0.0";
    form.texts[I::kPlotRange] = "N/A";
    form.texts[I::kStartTime] = "0.0";
    form.texts[I::kStopTime] = "1.0";
    form.texts[I::kThresholdLevel] = "-5";
    form.checks[I::kAsOftenAsPossible] = true;
    form.selections[I::kSeriesChannel] = 3;
    return form;
}

// The initialiser is positional, with the maximum before the minimum. SeriesStore tests the top
// against the spin it is handed, so these limits decide the outcome. The minimum 1e-7 appears as
// 0.00 in the message, which prints two decimals.
constexpr PlotOptionsSpin kLinearTop{I::kTopSpin, I::kPlotTop, 1e7f, 1e-7f, 1.0f, 0, ""};
// The lower limit is excluded: a range of exactly 0 is refused. The store consults this spin for
// the logarithmic scale, as the linear scale has no range.
constexpr PlotOptionsSpin kRange{I::kRangeSpin, I::kPlotRange, 400.0f, 0.0f, 5.0f, 0, ""};

}  // namespace

TEST(PlotOptionsSeriesPage, ShowsTheRecordInItsFormatsAndTheScalesFields) {
    // The second argument tells whether the input is mono. With false the record's channel 5 is
    // selected; the linear fill below passes true and gets selection 0.
    const DialogForm log = F::SeriesFill(SeriesRecord(), false);
    EXPECT_EQ(log.Text(I::kPlotTop), "-10.000000");
    EXPECT_EQ(log.Text(I::kPlotRange), "80.000000");
    EXPECT_EQ(log.Text(I::kCenter), "N/A");
    EXPECT_EQ(log.Text(I::kStartTime), "0.2500");
    EXPECT_EQ(log.Text(I::kThresholdLevel), "42.000000");
    // The leading space belongs to the expected text: the value is padded to six characters with
    // three decimals, unlike the start time, which has four decimals and no padding.
    EXPECT_EQ(log.Text(I::kInterval), " 0.500");
    EXPECT_TRUE(log.Checked(I::kLogarithmic));
    EXPECT_TRUE(log.Checked(I::kSpecificInterval));
    EXPECT_EQ(log.Selection(I::kSeriesChannel), 5);

    // Flipping the scale alone swaps which axis field is live: the range 80 gives way to "N/A",
    // and the center 1.5, hidden before, appears.
    TimeSeriesPlotSettings linear = SeriesRecord();
    linear.AmpScaleType = 0;
    const DialogForm lin = F::SeriesFill(linear, true);
    EXPECT_EQ(lin.Text(I::kPlotRange), "N/A");
    EXPECT_EQ(lin.Text(I::kCenter), "1.500000");
    EXPECT_EQ(lin.Selection(I::kSeriesChannel), 0) << "a mono input shows the left channel";
    // Linear scale, no specific interval and a mono input together. The range, the interval and
    // the channel are thus each disabled for a reason of their own, and each spin follows its
    // field.
    const auto enables = F::SeriesEnables(true, false, true);
    EXPECT_FALSE(enables.at(I::kPlotRange));
    EXPECT_FALSE(enables.at(I::kRangeSpin));
    EXPECT_TRUE(enables.at(I::kCenter));
    EXPECT_FALSE(enables.at(I::kSeriesChannel));
    EXPECT_FALSE(enables.at(I::kInterval));
    EXPECT_FALSE(enables.at(I::kIntervalSpin));
}

TEST(PlotOptionsSeriesPage, SwitchingTheScaleRewritesTheAxisFieldsAndTopLimits) {
    // The second argument is the range to show on the logarithmic scale, where it comes back as
    // "80.000". Going to linear it has no visible effect, since that scale shows "N/A".
    const DialogForm toLinear = F::SeriesScaleSwitch(true, 80.0f);
    EXPECT_EQ(toLinear.Text(I::kPlotTop), "100.0");
    EXPECT_EQ(toLinear.Text(I::kPlotRange), "N/A");
    EXPECT_EQ(toLinear.Text(I::kCenter), "0.0");
    const DialogForm toLog = F::SeriesScaleSwitch(false, 80.0f);
    EXPECT_EQ(toLog.Text(I::kPlotTop), "0.0");
    EXPECT_EQ(toLog.Text(I::kPlotRange), "80.000");
    EXPECT_EQ(toLog.Text(I::kCenter), "N/A");
    // A switch gives the top spin other limits than opening the page does. Linear becomes
    // -100000..100000 instead of 1e-7..1e7, and logarithmic steps by 10 instead of 5. Both sets
    // are pinned, so merging the two functions would fail this test.
    const PlotOptionsSpin lin = F::SeriesTopSpinAfterSwitch(true);
    const PlotOptionsSpin lg = F::SeriesTopSpinAfterSwitch(false);
    EXPECT_EQ(std::vector<float>({lin.minimum, lin.maximum, lin.step}), std::vector<float>({-100000, 100000, 1}));
    EXPECT_EQ(std::vector<float>({lg.minimum, lg.maximum, lg.step}), std::vector<float>({-400, 400, 10}));
    // As the page opens: linear 1e-7..1e7 step 1, logarithmic -400..400 step 5.
    EXPECT_EQ(F::SeriesSpins(true)[0].minimum, 1e-7f);
    EXPECT_EQ(F::SeriesSpins(false)[0].step, 5.0f);
}

TEST(PlotOptionsSeriesPage, ChecksRunInOrderAndTheFirstFailureStops) {
    struct Case {
        const char* name;
        // The control whose text the case replaces. It also decides the interval buttons: a case
        // on kInterval selects the specific interval, and the others leave it off.
        int field;
        const char* text;
        bool logarithmic;
        const char* message;  // nullptr: accepted
    };
    // The cases sit on the edges of the rules. The top excludes its minimum and includes its
    // maximum, so 1e-7 fails and 10000000 passes. A center equal to the top of 10.0 passes, while
    // a start equal to the stop of 1.0 fails. An interval of 0 fails and 3600 passes. Text that is
    // no number gets the same message as a top out of range.
    const Case cases[] = {
        {"top at the minimum", I::kPlotTop, "0.0000001", false, "Plot Top must be between   0.00 and 10000000.00"},
        {"top above the maximum", I::kPlotTop, "20000000", false, "Plot Top must be between   0.00 and 10000000.00"},
        {"top at the maximum", I::kPlotTop, "10000000", false, nullptr},
        {"top not a number", I::kPlotTop, "abc", false, "Plot Top must be between   0.00 and 10000000.00"},
        {"range of zero", I::kPlotRange, "0", true, "Plot Range must be between   0.00 and 400.00"},
        {"range above the maximum", I::kPlotRange, "401", true, "Plot Range must be between   0.00 and 400.00"},
        {"center above top", I::kCenter, "10.5", false, "Plot Center must be less that the Plot Top setting"},
        {"center at top", I::kCenter, "10.0", false, nullptr},
        {"negative start", I::kStartTime, "-0.1", false, "Start Time must be greater than zero"},
        {"negative stop", I::kStopTime, "-1", false, "Stop Time must be greater than zero"},
        {"start at stop", I::kStartTime, "1.0", false, "Start Time must be less than Stop Time"},
        {"interval of zero", I::kInterval, "0", false,
         "Update Interval must be greater than zero and less than 3600 seconds."},
        {"interval beyond an hour", I::kInterval, "3600.5", false,
         "Update Interval must be greater than zero and less than 3600 seconds."},
        {"interval of an hour", I::kInterval, "3600", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter is never passed to the store; message boxes reach it because it is alive
        // while the store runs. Creating one per case starts the count at zero.
        testing_support::ScriptedMessageBoxPresenter boxes;
        DialogForm form = SeriesForm();
        // The range is tested on the logarithmic scale alone, so its cases must switch over. The
        // form does not enforce button groups, hence one button is cleared by hand as the other is
        // set.
        if (c.logarithmic) {
            form.checks[I::kLinear] = false;
            form.checks[I::kLogarithmic] = true;
            form.texts[I::kPlotTop] = "0";
        }
        form.checks[I::kSpecificInterval] = c.field == I::kInterval;
        form.checks[I::kAsOftenAsPossible] = c.field != I::kInterval;
        // A valid interval goes in first and the case's own text after it. In the other order the
        // interval cases would lose their bad value and be accepted.
        form.texts[I::kInterval] = "0.5";
        form.texts[c.field] = c.text;
        // The logarithmic cases need the limits of that scale. With kLinearTop, their top of "0"
        // would fall below 1e-7 and be refused first, and the range message under test would never
        // appear.
        const PlotOptionsSpin top = c.logarithmic ? F::SeriesSpins(false)[0] : kLinearTop;
        TimeSeriesPlotSettings s = SeriesRecord();
        EXPECT_EQ(F::SeriesStore(form, s, top, kRange, false), c.message == nullptr);
        // Exactly one box shows that the checks end at the first failure. The assertion stops the
        // test here on a mismatch, because the lines below index the first box.
        ASSERT_EQ(boxes.Count(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Time Series Options");
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        }
    }
}

TEST(PlotOptionsSeriesPage, ARefusedStoreKeepsWhatPassedBeforeIt) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    DialogForm form = SeriesForm();
    // The stop is the single bad value, so the expectations below map the order of the store.
    // Scale, top, center, start, channel and threshold are already written when it fails, and the
    // interval is not reached. A false result therefore does not mean an unchanged record; a
    // caller that needs the old values must keep a copy.
    form.texts[I::kStopTime] = "-1";
    TimeSeriesPlotSettings s = SeriesRecord();
    EXPECT_FALSE(F::SeriesStore(form, s, kLinearTop, kRange, false));
    EXPECT_EQ(s.AmpScaleType, 0);
    EXPECT_EQ(s.PlotTop, 10.0f);
    EXPECT_EQ(s.PlotCenter, 0.0f);
    EXPECT_EQ(s.StartTime, 0.0f);
    EXPECT_EQ(s.StopTime, 2.0f) << "the refused stop stays as it was";
    EXPECT_EQ(s.PlotChannel, 3);
    EXPECT_EQ(s.ThresholdLevel, -5.0f) << "the threshold is stored without a range test";
    // Had the interval been stored, this flag would be 0, since the form asks for "As often as
    // possible".
    EXPECT_EQ(s.IntervalFlag, 1) << "the interval comes after the failure";

    // The range field of the linear scale ("N/A") is never read; a mono input keeps the channel.
    form.texts[I::kStopTime] = "1.0";
    // A fresh record is needed because the refused store has already changed the first one. With
    // mono set, channel 5 survives although the form selects 3.
    TimeSeriesPlotSettings mono = SeriesRecord();
    EXPECT_TRUE(F::SeriesStore(form, mono, kLinearTop, kRange, true));
    EXPECT_EQ(mono.PlotRange, 80.0f);
    EXPECT_EQ(mono.PlotChannel, 5);
    EXPECT_EQ(mono.IntervalFlag, 0);
    EXPECT_EQ(mono.IntervalSecs, 0.5f) << "\"As often as possible\" keeps the stored interval";
}

TEST(PlotOptionsPages, DefaultsOfEveryPage) {
    TimeSeriesPlotSettings series;
    // The defaults go two ways: the texts, checks and selections come back in the form, while the
    // colors are written straight into the record passed in. That is why the colors are read from
    // `series` below.
    const DialogForm sf = F::SeriesDefaults(series);
    EXPECT_EQ(std::vector<std::string>({sf.Text(I::kPlotTop), sf.Text(I::kCenter), sf.Text(I::kPlotRange),
                                        sf.Text(I::kStartTime), sf.Text(I::kStopTime), sf.Text(I::kInterval),
                                        sf.Text(I::kThresholdLevel)}),
              std::vector<std::string>({"100.0", "0.0", "N/A", "0.000", "1.000", "0.100", "90.00"}));
    EXPECT_TRUE(sf.Checked(I::kLinear) && sf.Checked(I::kGridX) && sf.Checked(I::kGridY) &&
                sf.Checked(I::kShowToolbar));
    // The interval text reads "0.100" even though the specific interval is off, so the field
    // already holds a usable value when the user turns it on.
    EXPECT_FALSE(sf.Checked(I::kPullCursor) || sf.Checked(I::kShowThreshold) || sf.Checked(I::kSpecificInterval));
    EXPECT_EQ(
        std::vector<uint32_t>({series.LineColor, series.BackgroundColor, series.GridColor, series.ThresholdColor}),
        std::vector<uint32_t>({0x0000FF, 0xFFFFFF, 0x808080, 0xFF0080}));

    SpectrumPlotSettings spectrum;
    // The second argument is the amplitude scale, as in SpectrumFill. Scale 1 yields a range of
    // "100.0"; scale 0 would give "N/A", which the store test further down relies on.
    const DialogForm pf = F::SpectrumDefaults(spectrum, 1);
    EXPECT_EQ(std::vector<std::string>({pf.Text(I::kPlotTop), pf.Text(I::kPlotRange), pf.Text(I::kStartFreq),
                                        pf.Text(I::kStopFreq), pf.Text(I::kInterval)}),
              std::vector<std::string>({"0.0", "100.0", "20.0", "20000.0", "0.020"}));
    EXPECT_TRUE(pf.Checked(I::kLineGraph) && pf.Checked(I::kOverlayControls) && pf.Checked(I::kPullCursor) &&
                pf.Checked(I::kPowerMeter) && pf.Checked(I::kSpecificInterval));
    // The thick-line checks are addressed by offset from kThickSpectrum, so their ids must stay
    // consecutive. Offset 2, for example, is the one stored as DrawThickOverlays.
    EXPECT_FALSE(pf.Checked(I::kPullToPeakHold) || pf.Checked(I::kRmsLevel) || pf.Checked(I::kThickSpectrum + 3));
    EXPECT_EQ(pf.Selection(I::kPeakHold), 2);
    EXPECT_EQ(std::vector<uint32_t>({spectrum.LineColor, spectrum.PeakColor, spectrum.BackgroundColor,
                                     spectrum.MarkerColor, spectrum.GridColor}),
              std::vector<uint32_t>({0xFF0000, 0x0000FF, 0xDCFFFF, 0x000000, 0x808080}));

    PhasePlotSettings phase;
    // This page starts with "As often as possible", whereas the spectrum page starts with a
    // specific interval, yet both fill in "0.020".
    const DialogForm hf = F::PhaseDefaults(phase);
    EXPECT_EQ(std::vector<std::string>({hf.Text(I::kPlotTop), hf.Text(I::kPlotRange), hf.Text(I::kInterval)}),
              std::vector<std::string>({"180.0", "360.0", "0.020"}));
    EXPECT_TRUE(hf.Checked(I::kPullCursor) && hf.Checked(I::kAsOftenAsPossible));
    EXPECT_EQ(std::vector<uint32_t>({phase.LineColor, phase.BackgroundColor, phase.MarkerColor, phase.GridColor}),
              std::vector<uint32_t>({0x000000, 0xE1FF00, 0x0000FF, 0x808080}));

    SpectrogramPlotSettings gram;
    // The form opens with full span on but still carries frequency texts such as "20.0". The store
    // checks those texts even so, as the span test at the end shows.
    const DialogForm gf = F::SpectrogramDefaults(gram, 1);
    EXPECT_TRUE(gf.Checked(I::kFullSpan) && gf.Checked(I::kLeft) && gf.Checked(I::kFullColor) &&
                gf.Checked(I::kSmoothScrolling));
    EXPECT_FALSE(gf.Checked(I::kUp) || gf.Checked(I::kGrayScale) || gf.Checked(I::kOverlappedScrolling));
    EXPECT_EQ(std::vector<std::string>(
                  {gf.Text(I::kPlotTop), gf.Text(I::kPlotRange), gf.Text(I::kStartFreq), gf.Text(I::kInterval)}),
              std::vector<std::string>({"0.0", "60.0", "20.0", "2.0"}));
    EXPECT_EQ(std::vector<uint32_t>({gram.MaxCustomColor, gram.MinCustomColor}),
              std::vector<uint32_t>({0x0000FF, 0x00FFFF}));

    SurfacePlotSettings surface;
    const DialogForm uf = F::SurfaceDefaults(surface);
    EXPECT_TRUE(uf.Checked(I::kFullSpan) && uf.Checked(I::kFullColor));
    EXPECT_FALSE(uf.Checked(I::kSolidColor) || uf.Checked(I::kCustomColor) || uf.Checked(I::kGrayScale));
    // The surface page writes its interval with one decimal, where the series and phase pages use
    // three.
    EXPECT_EQ(uf.Text(I::kInterval), "0.1");
    EXPECT_EQ(std::vector<uint32_t>(
                  {surface.BackgroundColor, surface.LineColor, surface.MaxCustomColor, surface.MinCustomColor}),
              std::vector<uint32_t>({0x000000, 0xFF0000, 0x0000FF, 0x00FFFF}));
}

TEST(PlotOptionsSpectrumPage, AxisFieldsAndSpinsFollowTheChannelsAmplitudeScale) {
    // One record is shown at all three scales, so the differences in text come from the scale
    // alone. Neither value is round, which makes the number of decimals visible: 1.25 appears as
    // "1.250", "1.25" and "1.25000".
    SpectrumPlotSettings s;
    s.PlotTop = 1.25f;
    s.PlotRange = 0.5f;
    struct Case {
        int scale;
        const char* top;
        const char* range;
        const char* label;
        bool rangeEnabled;
        PlotOptionsSpin topSpin;
        PlotOptionsSpin rangeSpin;
    };
    // The text of a field and the format of its spin are separate rules. At scale 1 the range 0.5
    // is filled in as "0.5", although the spin's format "%1.2f" would print "0.50". Scale 2 is the
    // one that relabels the range as "Plot Bottom" and uses spin mode 1.
    const Case cases[] = {
        {0,
         "1.250",
         "N/A",
         "Plot Range",
         false,
         {I::kTopSpin, I::kPlotTop, 1e7f, 1e-9f, 1, 0, "%1.3f"},
         {I::kRangeSpin, I::kPlotRange, 1e7f, 1e-9f, 1, 0, "%1.3f"}},
        {1,
         "1.25",
         "0.5",
         "Plot Range",
         true,
         {I::kTopSpin, I::kPlotTop, 300, -300, 5, 0, "%1.2f"},
         {I::kRangeSpin, I::kPlotRange, 300, -300, 5, 0, "%1.2f"}},
        {2,
         "1.25000",
         "0.500000",
         "Plot Bottom",
         true,
         {I::kTopSpin, I::kPlotTop, 10000, 1e-5f, 2, 1, "%1.5f"},
         {I::kRangeSpin, I::kPlotRange, 100, 1e-6f, 2, 1, "%1.6f"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        const DialogForm form = F::SpectrumFill(s, c.scale);
        EXPECT_EQ(form.Text(I::kPlotTop), c.top);
        EXPECT_EQ(form.Text(I::kPlotRange), c.range);
        EXPECT_EQ(form.Text(I::kRangeLabel), c.label);
        EXPECT_EQ(F::SpectrumEnables(c.scale, true, true).at(I::kPlotRange), c.rangeEnabled);
        const auto spins = F::SpectrumSpins(c.scale);
        const PlotOptionsSpin top = spins[0], range = spins[1];
        EXPECT_EQ(std::string(top.format), c.topSpin.format);
        EXPECT_EQ(std::string(range.format), c.rangeSpin.format);
        // Limits, step and mode are compared as one vector, so a failure prints them together. The
        // control ids in the expected spins are not compared.
        EXPECT_EQ(std::vector<float>({top.maximum, top.minimum, top.step, float(top.mode)}),
                  std::vector<float>({c.topSpin.maximum, c.topSpin.minimum, c.topSpin.step, float(c.topSpin.mode)}));
        EXPECT_EQ(
            std::vector<float>({range.maximum, range.minimum, range.step, float(range.mode)}),
            std::vector<float>({c.rangeSpin.maximum, c.rangeSpin.minimum, c.rangeSpin.step, float(c.rangeSpin.mode)}));
    }
    // The loop passes true for the second flag throughout; turning it off is what disables this
    // control.
    EXPECT_FALSE(F::SpectrumEnables(1, false, true).at(I::kPullToPeakHold));
}

TEST(PlotOptionsSpectrumPage, StoresEveryControlAndChecksOnlyTheSpanAndInterval) {
    testing_support::ScriptedMessageBoxPresenter boxes;
    SpectrumPlotSettings s;
    // An arbitrary marker: finding 7 after the store proves that the "N/A" text was skipped and
    // not turned into a number.
    s.PlotRange = 7.0f;
    DialogForm form = F::SpectrumDefaults(s, 0);
    // The line graph is on by default and setting another button does not clear it, so it is
    // switched off here to leave a single plot type for the store to find.
    form.checks[I::kLineGraph] = false;
    form.checks[I::kSteppedBarGraph] = true;
    form.checks[I::kThickSpectrum + 2] = true;
    form.selections[I::kPeakHold] = 4;
    form.texts[I::kPlotTop] = "-99999";  // no range test
    EXPECT_TRUE(F::SpectrumStore(form, s, 0));
    EXPECT_EQ(s.PlotType, 2);
    EXPECT_EQ(s.DrawThickOverlays, 1);
    EXPECT_EQ(s.DrawThickSpectrum, 0);
    EXPECT_EQ(s.PeakHold, 4);
    EXPECT_EQ(s.PlotTop, -99999.0f);
    EXPECT_EQ(s.PlotRange, 7.0f) << "the linear scale's \"N/A\" leaves the range";
    EXPECT_EQ(s.StopFreq, 20000.0f);
    EXPECT_EQ(s.IntervalFlag, 1);
    EXPECT_EQ(s.IntervalSecs, 0.02f);

    struct Case {
        const char* start;
        const char* stop;
        const char* message;
    };
    // A start of 0 is accepted and a negative one refused, while equal frequencies are refused
    // because the start must lie strictly below the stop.
    const Case cases[] = {
        {"-1", "100", "Start Frequency must be greater than zero"},
        {"0", "-100", "Stop Frequency must be greater than zero"},
        {"100", "100", "Start Frequency must be less than Stop Frequency"},
        {"0", "100", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + std::string(" ") + c.stop);
        // One presenter serves the whole test, so its boxes are cleared before each store;
        // otherwise the count of 1 would fail from the second refusal on.
        boxes.Clear();
        form.texts[I::kStartFreq] = c.start;
        form.texts[I::kStopFreq] = c.stop;
        EXPECT_EQ(F::SpectrumStore(form, s, 1), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Spectrum Plot Options");
        }
    }
}

TEST(PlotOptionsPhasePage, TopAndRangeAreCheckedAgainstTheCircle) {
    struct Case {
        const char* top;
        const char* range;
        const char* message;
    };
    // Both limits work alike, with the lower end excluded and the upper end included: a top of
    // -180 and a range of 0 fail, and 180 with 360 passes.
    const Case cases[] = {
        {"-180", "360", "Plot Top must be between -180.00 and 180.00"},
        {"180.01", "360", "Plot Top must be between -180.00 and 180.00"},
        {"180", "0", "Plot Range must be between   0.00 and 360.00"},
        {"180", "360.5", "Plot Range must be between   0.00 and 360.00"},
        {"180", "360", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top + std::string(" ") + c.range);
        testing_support::ScriptedMessageBoxPresenter boxes;
        PhasePlotSettings s;
        // The defaults supply valid values for the rest of the page, so a refusal can only come
        // from the two texts replaced below.
        DialogForm form = F::PhaseDefaults(s);
        form.texts[I::kPlotTop] = c.top;
        form.texts[I::kPlotRange] = c.range;
        EXPECT_EQ(F::PhaseStore(form, s), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Phase Plot Options");
        }
    }
    PhasePlotSettings s;
    s.PlotTop = 90.0f;
    s.PlotRange = 180.0f;
    s.StartFreq = 10.5f;
    EXPECT_EQ(F::PhaseFill(s).Text(I::kPlotTop), "90.00");
    EXPECT_EQ(F::PhaseFill(s).Text(I::kStartFreq), "10.5000");
}

TEST(PlotOptionsSpanPages, CodesOfTheButtonsRoundTripAndFullSpanDisablesTheFields) {
    // Direction and colour-mode codes differ from the order of the buttons.
    for (int16_t direction = 0; direction < 4; ++direction)
        for (int16_t mode = 0; mode < 3; ++mode) {
            SpectrogramPlotSettings s;
            s.Direction = direction;
            s.ColorMode = mode;
            s.ScrollType = 1;
            s.UseFullSpan = 0;
            // Full span is off and the start lies below the stop, so the span check passes and the
            // store gets through to a result.
            s.StartFreq = 100.0f;
            s.StopFreq = 1000.0f;
            // The codes are stored into a new record, not back into `s`, so a match must have
            // travelled through the form's buttons.
            SpectrogramPlotSettings back;
            testing_support::ScriptedMessageBoxPresenter boxes;
            ASSERT_TRUE(F::SpectrogramStore(F::SpectrogramFill(s, 1), back));
            EXPECT_EQ(back.Direction, direction);
            EXPECT_EQ(back.ColorMode, mode);
            EXPECT_EQ(back.ScrollType, 1);
            EXPECT_EQ(back.UseFullSpan, 0);
        }
    SpectrogramPlotSettings up;
    // The round trip alone would still pass if the fill and the store confused two buttons in the
    // same way. Tying code 2 to kUp, and color mode 3 to kGrayScale below, fixes the actual
    // meaning.
    up.Direction = 2;
    EXPECT_TRUE(F::SpectrogramFill(up, 1).Checked(I::kUp));
    EXPECT_EQ(F::SpectrogramFill(up, 2).Text(I::kRangeLabel), "Plot Bottom");
    // The surface page has four color modes, 0 to 3, one more than the loop above covers for the
    // spectrogram.
    for (int16_t mode = 0; mode < 4; ++mode) {
        SurfacePlotSettings s;
        s.ColorMode = mode;
        s.StopFreq = 10.0f;
        SurfacePlotSettings back;
        testing_support::ScriptedMessageBoxPresenter boxes;
        ASSERT_TRUE(F::SurfaceStore(F::SurfaceFill(s), back));
        EXPECT_EQ(back.ColorMode, mode);
    }
    SurfacePlotSettings gray;
    gray.ColorMode = 3;
    EXPECT_TRUE(F::SurfaceFill(gray).Checked(I::kGrayScale));
    // The first flag is full span. The same four controls are asked for both of its values, so the
    // test fails if they are simply disabled all the time.
    const auto full = F::SpanEnables(true, false);
    for (int id : {int(I::kStartFreq), int(I::kStopFreq), int(I::kStartSpin), int(I::kStopSpin)}) {
        EXPECT_FALSE(full.at(id)) << id;
        EXPECT_TRUE(F::SpanEnables(false, false).at(id)) << id;
    }
}

TEST(PlotOptionsSpanPages, SpanChecksCarryThePagesTitle) {
    // Both pages report to this one presenter, so the boxes arrive in the order of the stores:
    // index 0 is the spectrogram's and index 1 the surface's.
    testing_support::ScriptedMessageBoxPresenter boxes;
    SpectrogramPlotSettings gram;
    DialogForm form = F::SpectrogramDefaults(gram, 1);
    // 500 against 400 breaks the order of the span. The store refuses it although the defaults
    // leave full span checked.
    form.texts[I::kStartFreq] = "500";
    form.texts[I::kStopFreq] = "400";
    EXPECT_FALSE(F::SpectrogramStore(form, gram));
    SurfacePlotSettings surface;
    DialogForm sform = F::SurfaceDefaults(surface);
    // The specific interval is switched on so that the value -2 is the one the store has to judge.
    sform.checks[I::kSpecificInterval] = true;
    sform.texts[I::kInterval] = "-2";
    EXPECT_FALSE(F::SurfaceStore(sform, surface));
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Spectrogram Plot Options");
    EXPECT_EQ(boxes.Boxes()[0].text, "Start Frequency must be less than Stop Frequency");
    EXPECT_EQ(boxes.Boxes()[1].caption, "3-D Surface Plot Options");
    EXPECT_EQ(boxes.Boxes()[1].text, "Update Interval must be greater than zero and less than 3600 seconds.");
}
