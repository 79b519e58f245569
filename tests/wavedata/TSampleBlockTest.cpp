/*
 * Tests a block of audio samples by writing known raw values, running one operation and comparing
 * the result with a formula or an independent calculation. Fill encodes the values and RawAt
 * decodes them as stored, while ReadSample gives them relative to the zero level and, on request,
 * scaled by calibration. Decimation, running rms, the energy integrations and the envelope
 * overwrite the samples in place, so a test that needs the input later must copy or recompute it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/core/ZeroedMemory.h"
#include "wavedata/CalibrationSettings.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TriggerSettings.h"

namespace {

// The third argument is the number of bytes per sample. 8-bit samples rest at 127 instead of 0,
// which is why 8-bit tests write 127 plus or minus an amplitude.
const TWaveFormat k16Bit(48000, 1, 2);
const TWaveFormat k8Bit(48000, 1, 1);

// In this format raw values are fractions of a full scale of 1.0.
TWaveFormat FloatFormat() {
    TWaveFormat f;
    f.Set(48000, 1, 4, true);
    return f;
}

// Writes raw values through the block's own sample pointer.
void Fill(TSampleBlock& block, const std::function<double(uint32_t)>& raw) {
    // m_Count includes the extra samples kept for the low-pass filter, so the filter finds signal
    // there too.
    for (uint32_t i = 0; i < block.m_Count; ++i) {
        EncodeSampleClipped(block.GetSamplePointer(i), block.m_Format, raw(i));
    }
}

// The index must be below m_Count, since GetSamplePointer returns null beyond it.
double RawAt(const TSampleBlock& block, uint32_t i) { return DecodeSample(block.GetSamplePointer(i), block.m_Format); }

TEST(TSampleBlock, SizeAndOutputCountWithAndWithoutTheFilter) {
    struct Case {
        uint32_t ratio;
        bool lowPass;
        uint32_t count;
        uint32_t output;
    };
    // With the filter the block grows by its length, 199 for ratio 4, and the output count leaves
    // that part out. 32768 / 10 is cut to 3276. Ratio 1 needs no filter, so low-pass adds nothing.
    const Case cases[] = {
        {4, true, 32768 + 199, 8192},  {4, false, 32768, 8192},      {1, true, 32768, 32768},
        {10, true, 32768 + 499, 3276}, {2, true, 32768 + 99, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " low-pass " << c.lowPass);
        TSampleBlock block(32768, k16Bit, c.ratio, c.lowPass);
        ASSERT_FALSE(block.m_bError);
        EXPECT_EQ(block.m_Count, c.count);
        EXPECT_EQ(block.GetOutputCount(), c.output);
        EXPECT_EQ(block.m_pFilterTaps != nullptr, c.ratio > 1 && c.lowPass);
    }
}

TEST(TSampleBlock, DecimationFilterPassesTheBandAndStopsAliases) {
    TSampleBlock block(8192 * 4, k16Bit, 4, true);
    ASSERT_NE(block.m_pFilterTaps, nullptr);
    // The middle of the 199 taps is index 99, and its weight is 1 / ratio = 0.25. The taps fade to
    // zero at both ends.
    EXPECT_FLOAT_EQ(block.m_pFilterTaps[99], 0.25f);
    EXPECT_NEAR(block.m_pFilterTaps[0], 0.0f, 1e-9);
    EXPECT_NEAR(block.m_pFilterTaps[198], 0.0f, 1e-9);

    // 500 Hz (kept) plus 10 kHz (above the new half rate of 6 kHz, must go).
    const auto signal = [](double i) {
        return 12000.0 * std::sin(2 * M_PI * 500 * i / 48000) + 8000.0 * std::sin(2 * M_PI * 10000 * i / 48000);
    };
    Fill(block, signal);
    // Decimate writes its output over the start of the input, so the samples are copied first, as
    // stored rather than as computed by the signal function.
    std::vector<double> input(block.m_Count);
    for (uint32_t i = 0; i < block.m_Count; ++i) {
        input[i] = RawAt(block, i);
    }
    block.Decimate();

    double worstPass = 0.0;
    for (uint32_t m = 0; m < 8192; ++m) {
        // Against the direct form on the stored input, truncated as the block stores it.
        double y = 0.0;
        // Output m covers inputs 4m to 4m + 198. The last one, m = 8191, ends at 32962, which lies
        // in the extra samples past 32768.
        for (int k = 0; k < 199; ++k) {
            y += double(block.m_pFilterTaps[k]) * input[4 * m + k];
        }
        // One step of tolerance, because a tiny rounding difference before truncation can move the
        // result to the next integer.
        ASSERT_NEAR(RawAt(block, m), std::trunc(y), 1.0) << m;
        // The filter delays by 99 input samples; what is left is the 500 Hz tone.
        const double kept = 12000.0 * std::sin(2 * M_PI * 500 * (4.0 * m + 99) / 48000);
        worstPass = std::max(worstPass, std::fabs(RawAt(block, m) - kept));
    }
    // 120 allows one percent error on the kept tone, and 80 is one percent, or 40 dB down, of the
    // 8000 tone.
    EXPECT_LT(worstPass, 12000.0 * 0.01 + 80.0);  // 10 kHz down by more than 40 dB
}

TEST(TSampleBlock, FilteredWritesClipInsteadOfWrapping) {
    // A full-scale square wave: the filter's overshoot at each edge exceeds full scale.
    TSampleBlock block(4096, k16Bit, 4, true);
    // Each level lasts 512 samples, longer than the 199 taps, so the output settles between edges.
    Fill(block, [](uint32_t i) { return (i / 512) % 2 == 0 ? 32767.0 : -32767.0; });
    block.Decimate();
    double highest = -1e9, lowest = 1e9;
    for (uint32_t m = 0; m < block.GetOutputCount(); ++m) {
        const double v = RawAt(block, m);
        // The middle of every half period keeps its sign: a wrapped overshoot would flip it.
        const uint32_t source = 4 * m + 99;
        // The input sample under the filter's middle decides the expected sign. The 16 samples
        // next to each edge are left out, since the output changes sign there.
        const bool positive = (source / 512) % 2 == 0;
        if (source % 512 > 16 && source % 512 < 496) {
            EXPECT_EQ(v > 0, positive) << m;
        }
        highest = std::max(highest, v);
        lowest = std::min(lowest, v);
    }
    EXPECT_EQ(highest, 32767.0);
    // The input only goes down to −32767, so −32768 shows that the overshoot reached the limit and
    // was clipped there.
    EXPECT_EQ(lowest, -32768.0);
}

TEST(TSampleBlock, DecimationByDroppingKeepsEveryRatioThSample) {
    TSampleBlock block(40, k16Bit, 4, false);
    Fill(block, [](uint32_t i) { return 100.0 * i; });
    block.Decimate();
    // Output m is input 4m: the second output is sample 4, with the value 400.
    for (uint32_t m = 0; m < 10; ++m) {
        EXPECT_EQ(RawAt(block, m), 400.0 * m) << m;
    }
    EXPECT_EQ(RawAt(block, 10), 1000.0);  // beyond the output the samples stay
    // The count keeps its old value after decimation, so the number of valid results has to come
    // from GetOutputCount.
    EXPECT_EQ(block.m_Count, 40u);
}

TEST(TSampleBlock, ReadsRelativeToTheZeroLevelAndOutsideTheBlock) {
    TSampleBlock block(16, k8Bit, 1, false);
    // A new block holds silence, which is 127 in 8-bit form and reads as 0.
    EXPECT_EQ(block.ReadSample(3, false), 0.0f);
    EXPECT_EQ(block.ReadSample(3, true), 0.0f);
    // Outside the block the plain read returns the zero level itself, 127, not the 0 that silence
    // inside gives.
    EXPECT_EQ(block.ReadSample(16, false), 127.0f);
    EXPECT_EQ(block.GetSamplePointer(16), nullptr);
    EncodeSampleClipped(block.GetSamplePointer(2), block.m_Format, 255.0);
    EXPECT_EQ(block.ReadSample(2, false), 128.0f);
    // 255 lies 128 above the zero level, but the scale is 127.5, so the normalised value slightly
    // exceeds 1.
    EXPECT_FLOAT_EQ(block.ReadSample(2, true), float(128 / 127.5));
}

TEST(TSampleBlock, CalibrationScalesNormalisedValues) {
    TSampleBlock block(8, k16Bit, 1, false);
    EncodeSampleClipped(block.GetSamplePointer(0), block.m_Format, 16384.0);
    CalibrationSettings cal{};
    cal.IsEnabled = 1;
    cal.CalRatio = 10.0f;
    std::strcpy(cal.LabelLinear, "Pa");
    block.SetCalibration(&cal);
    // The ratio multiplies the full-scale fraction: 16384 / 32767 · 10 is about 5.
    EXPECT_NEAR(block.ReadSample(0, true), 16384 * 10.0 / 32767, 1e-5);
    EXPECT_STREQ(block.m_Calibration.LabelLinear, "Pa");

    // Switching calibration off must drop the ratio and also replace the earlier "Pa" label with
    // the default texts.
    cal.IsEnabled = 0;
    block.SetCalibration(&cal);
    EXPECT_NEAR(block.ReadSample(0, true), 16384 / 32767.0, 1e-7);
    EXPECT_STREQ(block.m_Calibration.LabelLinear, "Percent Full Scale");
    EXPECT_STREQ(block.m_Calibration.LabelLog, "Relative Amplitude (dBFS)");
    EXPECT_EQ(block.m_Calibration.RefUnits, 4);
    // Null acts like disabled calibration and leaves the plain factor of one over full scale.
    block.SetCalibration(nullptr);
    EXPECT_NEAR(block.GetNormFactor(), 1 / 32767.0, 1e-12);
}

TEST(TSampleBlock, TimesAndIndicesFollowTheDecimatedRate) {
    // Ratio 4 turns 48000 into 12000 samples per second as soon as the block is built, without a
    // call to Decimate. The conversions are not limited to the 100 samples held.
    TSampleBlock block(100, k16Bit, 4, false);
    EXPECT_FLOAT_EQ(block.IndexToSeconds(12000), 1.0f);
    EXPECT_EQ(block.SecondsToIndex(0.5f), 6000u);
    EXPECT_EQ(block.SecondsToIndex(-1.0f), 0u);
    block.m_TimeOffset = 3600.0f;
    EXPECT_FLOAT_EQ(block.IndexToStampedSeconds(6000), 3600.5f);
    // A ratio of 0 gives 0 both ways instead of a division by zero.
    TSampleBlock noRatio(100, k16Bit, 0, false);
    EXPECT_EQ(noRatio.IndexToSeconds(10), 0.0f);
    EXPECT_EQ(noRatio.SecondsToIndex(1.0f), 0u);
}

TEST(TSampleBlock, MinMaxRangeRules) {
    TSampleBlock block(100, k16Bit, 1, false);
    Fill(block, [](uint32_t i) { return double(i); });
    struct Case {
        uint32_t start, end;
        float max, min;
    };
    // Each sample equals its index, so the results name the samples used. The end is exclusive: 10
    // to 20 gives 19. An end past the block is cut to 100, and a start past it as well leaves the
    // last two samples. An empty or reversed range falls back to the first two, 0 and 1.
    const Case cases[] = {
        {10, 20, 19, 10}, {20, 10, 1, 0}, {150, 0, 1, 0}, {150, 200, 99, 98}, {5, 500, 99, 5}, {0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        float max = -1, min = -1;
        block.MinMax(c.start, c.end, &max, &min, false, false);
        EXPECT_EQ(max, c.max) << c.start << ".." << c.end;
        EXPECT_EQ(min, c.min) << c.start << ".." << c.end;
    }
    float max = 0, min = 0;
    // The fifth argument asks for normalised results.
    block.MinMax(10, 20, &max, &min, true, false);
    EXPECT_FLOAT_EQ(max, 19 / 32767.0f);
}

TEST(TSampleBlock, PeakAbsoluteIsALogarithmicMeter) {
    struct Case {
        TWaveFormat format;
        double peakRaw;
        int percent;
    };
    // The scale follows logarithms, not amplitude: 3277 is a tenth of full scale but reads 77, in
    // line with log 3277 / log 32767 = 0.778. Percentages are cut, not rounded, so 32765 still
    // reads 99. The sign does not matter.
    const Case cases[] = {
        {k16Bit, 0, 0},        {k16Bit, 32766, 100},     {k16Bit, -32767, 100},        {k16Bit, 32765, 99},
        {k16Bit, 3277, 77},    {FloatFormat(), 0.5, 89}, {FloatFormat(), 0.9995, 100}, {k8Bit, 255, 100},
        {k8Bit, 127 + 16, 57},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.peakRaw);
        TSampleBlock block(64, c.format, 1, false);
        EncodeSampleClipped(block.GetSamplePointer(40), block.m_Format, c.peakRaw);
        EXPECT_EQ(block.PeakAbsolute(), c.percent);
    }
}

TEST(TSampleBlock, TriggerLevelsAndSlopes) {
    TSampleBlock block(4096, k16Bit, 1, false);
    // Started at a phase where neither level nor slope fires at once (slopes peak at 0.31 %).
    Fill(block, [](uint32_t i) { return std::trunc(16384.0 * std::sin(0.451 + 2 * M_PI * i / 1000.0)); });
    // Finds the expected index by scanning with the plain condition, separately from FindTrigger.
    // The slope conditions read sample i + 1, so a match has to come before the last sample.
    const auto firstWhere = [&](const std::function<bool(uint32_t)>& test) {
        for (uint32_t i = 0; i < block.m_Count; ++i) {
            if (test(i)) return i;
        }
        return UINT32_MAX;
    };
    struct Case {
        int16_t type, slope;
        float threshold;
        uint32_t expected;
    };
    const double step = 0.3 / 100;  // a slope of 0.3 % of full scale per sample
    // Thresholds are percentages of full scale: 25 % of 32767 is 8191.75, first reached by the
    // integer 8192. A slope trigger reports the earlier sample of the pair.
    const Case cases[] = {
        {kTriggerTypeLevel, kTriggerSlopePositive, 25, firstWhere([&](uint32_t i) { return RawAt(block, i) >= 8192; })},
        {kTriggerTypeLevel, kTriggerSlopeNegative, 25,
         firstWhere([&](uint32_t i) { return RawAt(block, i) <= -8192; })},
        {kTriggerTypeEdge, kTriggerSlopePositive, 0.3f,
         firstWhere([&](uint32_t i) { return (RawAt(block, i + 1) - RawAt(block, i)) / 32767 >= step; })},
        {kTriggerTypeEdge, kTriggerSlopeNegative, 0.3f,
         firstWhere([&](uint32_t i) { return (RawAt(block, i) - RawAt(block, i + 1)) / 32767 >= step; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " slope " << c.slope);
        ASSERT_NE(c.expected, UINT32_MAX);
        // A trigger at 0 would make the shortened search below empty, and it would prove nothing.
        ASSERT_GT(c.expected, 0u);
        TriggerSettings trigger;
        trigger.TriggerType = c.type;
        trigger.TriggerSlope = c.slope;
        trigger.Threshold = c.threshold;
        // Starts at a value that no case expects, so a result that was not stored shows up.
        uint32_t index = 99;
        EXPECT_TRUE(block.FindTrigger(trigger, block.m_Count, &index));
        EXPECT_EQ(index, c.expected);
        // A search that stops before the trigger finds none and stores 0.
        EXPECT_FALSE(block.FindTrigger(trigger, c.expected, &index));
        EXPECT_EQ(index, 0u);
    }
}

TEST(TSampleBlock, SlopeTriggerNeverFiresOnTheLastSample) {
    // Past the block the zero level (127) would read as a huge rise from the last sample.
    TSampleBlock block(32, k8Bit, 1, false);
    TriggerSettings trigger;
    trigger.TriggerType = kTriggerTypeEdge;
    trigger.Threshold = 25;
    for (int16_t slope : {kTriggerSlopePositive, kTriggerSlopeNegative}) {
        trigger.TriggerSlope = slope;
        uint32_t index = 7;
        // The limit of 1000 is far above the 32 samples, so the search also has to stop at the end
        // of the block.
        EXPECT_FALSE(block.FindTrigger(trigger, 1000, &index));
        EXPECT_EQ(index, 0u);
    }
    // A rise onto the last sample still fires on the one before it.
    EncodeSampleClipped(block.GetSamplePointer(31), block.m_Format, 255.0);
    trigger.TriggerSlope = kTriggerSlopePositive;
    uint32_t index = 0;
    EXPECT_TRUE(block.FindTrigger(trigger, 1000, &index));
    EXPECT_EQ(index, 30u);
}

TEST(TSampleBlock, RunningRmsOfKnownSignals) {
    {
        // A window of 1 becomes 2: the rms of 0 and 1000 is 707 once the ring holds both.
        TSampleBlock block(64, k16Bit, 1, false);
        Fill(block, [](uint32_t i) { return i % 2 == 0 ? 0.0 : 1000.0; });
        ASSERT_TRUE(block.ConvertToRms(64, 1));
        // At the first sample the window holds a single 0. From the second on it holds 0 and 1000,
        // and √(1000² / 2) = 707.1 is stored as 707.
        EXPECT_EQ(RawAt(block, 0), 0.0);
        for (uint32_t i = 1; i < 64; ++i) {
            EXPECT_EQ(RawAt(block, i), 707.0) << i;
        }
    }
    {
        // A sine over whole periods: amplitude ÷ √2 once the window is full.
        TSampleBlock block(4800, k16Bit, 1, false);
        Fill(block, [](uint32_t i) { return 20000.0 * std::sin(2 * M_PI * i / 48.0); });
        // A window of 480 holds ten whole periods of 48 samples, so the rms does not depend on
        // where the window starts.
        ASSERT_TRUE(block.ConvertToRms(4800, 480));
        // 37 shares no factor with 48, so the checks fall on changing phases of the sine.
        for (uint32_t i = 480; i < 4800; i += 37) {
            EXPECT_NEAR(RawAt(block, i), 20000.0 / std::sqrt(2.0), 2.0) << i;
        }
    }
    {
        // 8-bit: the rms is stored above the zero level.
        TSampleBlock block(64, k8Bit, 1, false);
        Fill(block, [](uint32_t i) { return i % 2 == 0 ? 127.0 + 50 : 127.0 - 50; });
        ASSERT_TRUE(block.ConvertToRms(64, 8));
        EXPECT_EQ(block.ReadSample(20, false), 50.0f);
    }
}

TEST(TSampleBlock, SchroederIntegrationOfAnExponentialDecayIsAStraightLineInDb) {
    const uint32_t n = 8192;
    const double tau = 800.0;  // samples per neper of amplitude
    TSampleBlock block(n, FloatFormat(), 1, false);
    Fill(block, [&](uint32_t i) { return 0.8 * std::exp(-double(i) / tau); });
    std::vector<double> x(n);
    // Keeps the normalised input, because the integration overwrites it and the tail sums below
    // need it.
    for (uint32_t i = 0; i < n; ++i) x[i] = block.ReadSample(i, true);
    ASSERT_TRUE(block.SchroederIntegrate(n));
    EXPECT_FLOAT_EQ(block.ReadSample(0, false), 1.0f);  // full scale at the start

    const double slope = -20.0 / (tau * std::log(10.0));  // dB per sample
    // The block ends before the decay does, and the missing energy bends the curve down. At the
    // last checked sample, 5750, this costs about 0.0097 dB, just within the tolerance; later
    // samples would fail.
    for (uint32_t j = 0; j < 6000; j += 250) {
        const double db = 20 * std::log10(block.ReadSample(j, false));
        EXPECT_NEAR(db, slope * j, 0.01) << j;
    }
    // Normalised reads give the backward-integrated energy's root in the signal's unit.
    double tail = 0.0;
    // Adds up the energy from the end, so tail holds the sum from j to the last sample when j is
    // compared.
    for (uint32_t j = n; j-- > 0;) {
        tail += x[j] * x[j];
        if (j % 1000 == 0) {
            EXPECT_NEAR(block.ReadSample(j, true), std::sqrt(tail), 1e-5 * std::sqrt(tail)) << j;
        }
    }
}

TEST(TSampleBlock, SchroederIntegrationOf16BitStartsAtFullScale) {
    TSampleBlock block(1000, k16Bit, 1, false);
    Fill(block, [](uint32_t i) { return 3000.0 * std::exp(-i / 100.0) * std::cos(i * 0.3); });
    ASSERT_TRUE(block.SchroederIntegrate(1000));
    // The energy from sample 0 onwards is the largest, so it becomes full scale even though the
    // input peaks at only 3000.
    EXPECT_EQ(RawAt(block, 0), 32767.0);
    for (uint32_t j = 1; j < 1000; ++j) {
        ASSERT_LE(RawAt(block, j), RawAt(block, j - 1)) << j;  // falls monotonically
    }
}

TEST(TSampleBlock, EnergyIntegrationsOfASilentBlockFailAndChangeNothing) {
    TSampleBlock block(256, k8Bit, 1, false);
    // Silence has no energy, so no factor could bring the curve up to full scale. The call reports
    // false and every sample stays at 127.
    EXPECT_FALSE(block.CumulativeSel(256));
    EXPECT_FALSE(block.SchroederIntegrate(256));
    for (uint32_t i = 0; i < 256; ++i) {
        ASSERT_EQ(RawAt(block, i), 127.0) << i;
    }
}

TEST(TSampleBlock, CumulativeSelRisesToFullScale) {
    const uint32_t n = 4800;
    TSampleBlock block(n, k16Bit, 1, false);
    Fill(block, [](uint32_t) { return 1000.0; });
    ASSERT_TRUE(block.CumulativeSel(n));
    EXPECT_EQ(RawAt(block, n - 1), 32767.0);
    for (uint32_t j = 0; j < n; j += 300) {
        // With a constant input the energy grows in proportion to the number of samples, and the
        // stored value is its root: after a quarter of the block it is half of full scale.
        EXPECT_NEAR(RawAt(block, j), 32767.0 * std::sqrt((j + 1.0) / n), 1.0) << j;
        // √(Σ (y·factor)² ÷ rate): the root of the integrated square in full-scale units.
        const double expected = 1000.0 / 32767 * std::sqrt((j + 1.0) / 48000);
        EXPECT_NEAR(block.ReadSample(j, true), expected, 2e-4 * expected + 1e-6) << j;
    }
}

TEST(TSampleBlock, CumulativeSelOf8BitDataRisesAboveTheZeroLevel) {
    TSampleBlock block(480, k8Bit, 1, false);
    Fill(block, [](uint32_t i) { return i % 2 == 0 ? 127.0 + 40 : 127.0 - 40; });
    ASSERT_TRUE(block.CumulativeSel(480));
    // The last sample holds the total and sits at the top of the 8-bit range, 128 above the zero
    // level.
    EXPECT_EQ(RawAt(block, 479), 255.0);
    // Samples 0 to 239 are 240 samples, or 5 ms, each 40 from the zero level. The tolerance is a
    // full percent because the 8-bit result has so few steps.
    const double expected = 40 / 127.5 * std::sqrt(240 / 48000.0);
    EXPECT_NEAR(block.ReadSample(239, true), expected, 0.01 * expected);
}

TEST(TSampleBlock, HilbertEnvelopeOfASineIsFlat) {
    const uint32_t n = 8192;
    {
        // Whole periods in the block: flat to the last sample.
        TSampleBlock block(n, k16Bit, 1, false);
        // 64 periods of 128 samples fill the block exactly, so its end continues into its start
        // without a jump.
        Fill(block, [&](uint32_t i) { return std::round(10000.0 * std::sin(2 * M_PI * 64 * i / n)); });
        ASSERT_TRUE(block.HilbertEnvelope(0, n));
        for (uint32_t i = 0; i < n; ++i) {
            ASSERT_NEAR(RawAt(block, i), 10000.0, 3.0) << i;
        }
    }
    {
        // 1 kHz at 48 kHz, not periodic in the block: flat away from the ends.
        TSampleBlock block(n, k16Bit, 1, false);
        Fill(block, [](uint32_t i) { return std::round(10000.0 * std::sin(2 * M_PI * 1000 * i / 48000.0 + 0.4)); });
        ASSERT_TRUE(block.HilbertEnvelope(0, n));
        // About 170.7 periods fit here, so the ends do not meet and the envelope ripples near
        // them. A tenth of the block is skipped on each side.
        for (uint32_t i = n / 10; i < n - n / 10; ++i) {
            ASSERT_NEAR(RawAt(block, i), 10000.0, 150.0) << i;
        }
    }
    {
        // A range inside the block leaves the samples around it alone.
        TSampleBlock block(n, k16Bit, 1, false);
        Fill(block, [&](uint32_t i) { return std::round(-10000.0 * std::cos(2 * M_PI * 32 * i / 4096)); });
        // The arguments are start and count, so samples 2048 to 6143 change. The wave is at −10000
        // on every multiple of 128, so samples 0 and 6144 would turn positive if the range reached
        // too far.
        ASSERT_TRUE(block.HilbertEnvelope(2048, 4096));
        EXPECT_EQ(RawAt(block, 0), -10000.0);
        EXPECT_EQ(RawAt(block, 2047), std::round(-10000.0 * std::cos(2 * M_PI * 32 * 2047 / 4096)));
        for (uint32_t i = 2048; i < 2048 + 4096; ++i) {
            ASSERT_NEAR(RawAt(block, i), 10000.0, 3.0) << i;
        }
        EXPECT_EQ(RawAt(block, 6144), -10000.0);
    }
}

TEST(TSampleBlock, HilbertEnvelopeClipsAndLeavesSilenceAlone) {
    {
        TSampleBlock block(1024, k8Bit, 1, false);
        // Silence counts as success here, unlike in the energy integrations.
        ASSERT_TRUE(block.HilbertEnvelope(0, 1024));
        for (uint32_t i = 0; i < 1024; ++i) ASSERT_EQ(RawAt(block, i), 127.0) << i;
    }
    {
        // The envelope of a full-scale square wave rises above full scale at its edges.
        TSampleBlock block(1024, k16Bit, 1, false);
        Fill(block, [](uint32_t i) { return (i / 64) % 2 == 0 ? 32767.0 : -32767.0; });
        ASSERT_TRUE(block.HilbertEnvelope(0, 1024));
        double lowest = 1e9, highest = -1e9;
        for (uint32_t i = 0; i < 1024; ++i) {
            lowest = std::min(lowest, RawAt(block, i));
            highest = std::max(highest, RawAt(block, i));
        }
        EXPECT_EQ(highest, 32767.0);
        // A value wrapped past full scale would come out negative, so the lower bound catches it.
        EXPECT_GT(lowest, 30000.0);
    }
}

TEST(TSampleBlock, EmptyOrUnallocatedBlocksReportAnError) {
    TSampleBlock empty(0, k16Bit, 1, false);
    // The constructor reports failure through m_bError, so callers have to check it. The calls
    // below must still return normally on such a block.
    EXPECT_TRUE(empty.m_bError);
    EXPECT_EQ(empty.ReadSample(0, true), 0.0f);
    EXPECT_FALSE(empty.ConvertToRms(10, 4));
    EXPECT_FALSE(empty.HilbertEnvelope(0, 10));
    uint32_t index = 5;
    TriggerSettings trigger;
    EXPECT_FALSE(empty.FindTrigger(trigger, 10, &index));

    platform::FailAllocationAfter(1);
    TSampleBlock failed(1024, k16Bit, 1, false);
    // Switched off again right after the constructor, before the checks or later tests allocate
    // memory.
    platform::FailAllocationAfter(0);
    EXPECT_TRUE(failed.m_bError);
    EXPECT_EQ(failed.m_pSamples, nullptr);
    EXPECT_FALSE(failed.SchroederIntegrate(1024));
}

}  // namespace
