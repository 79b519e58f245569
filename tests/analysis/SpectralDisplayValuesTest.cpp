/*
 * Checks the numbers and labels that TSpectralData hands out for display. The first test sends a
 * sine through window, ComputeSpectrum and Average; the others mostly write a bin or band straight
 * into the stored arrays and read it back, so that a wrong result points at the conversion and not
 * at the transform. Scaling and calibration decide which array is read and which unit comes out.
 * Power arrays hold squared amplitudes, dB arrays hold levels without the unit offset, and −999
 * stands for no power.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SpectrumTestSupport.h"
#include "analysis/TSmoothing.h"

using namespace spectrum_test;

namespace {

TEST(SpectralDisplayValues, FullScaleSineReadsHundredPercentOrZeroDb) {
    const unsigned n = 8192;
    const std::pair<unsigned short, float> cases[] = {{0, 100.0f}, {1, 0.0f}, {2, 100.0f}};
    for (auto [ampScale, expected] : cases) {
        TSpectralData s(MakeFft(48000, n), MakeScaling(ampScale), 0, false);
        TSmoothing window(n, 4, 2);
        // The tone falls on bin 100, the bin read below. The samples have to be in m_pWork before
        // the window is applied, and windowed before ComputeSpectrum turns them into bins.
        FillSine(s.m_pWork, n, 100.0, 32767.0);
        window.Apply(s.m_pWork);
        s.ComputeSpectrum();
        s.Average(false);
        EXPECT_NEAR(s.GetValue(100, false), expected, 0.02f) << "scale " << ampScale;
        // 8192 samples give bins 0 to 4095, so index 4096 is the first one outside. It reads as 0
        // in the dB scale too, not as −999.
        EXPECT_EQ(s.GetValue(4096, false), 0.0f) << "beyond the bins";
    }
}

TEST(SpectralDisplayValues, SpectralDensityFormsInEachScale) {
    struct Case {
        unsigned short ampScale, densityType;
        float expected;
    };
    // A bin power of 0.25 (of full scale squared per hertz), uncalibrated.
    const Case cases[] = {
        {0, 0, 25.0f},                       // units²/Hz: the power density itself, in percent
        {0, 1, 50.0f},                       // units/√Hz: its root
        {2, 0, 25.0f},    {1, 0, -6.0206f},  // dB: the same level in both forms
        {1, 1, -6.0206f},
    };
    for (const Case& c : cases) {
        ScalingSettings scaling = MakeScaling(c.ampScale);
        scaling.SpectralDensityFlag = 1;
        scaling.SpectralDensityType = c.densityType;
        TSpectralData s(MakeFft(48000, 8192), scaling, 0, false);
        // Worked through: 0.25 is 25 percent as a power, its root 0.5 is 50 percent, and
        // 10·log10(0.25) is −6.0206 dB whichever density form is chosen.
        s.m_pAvgPower[10] = 0.25f;
        EXPECT_NEAR(s.GetValue(10, false), c.expected, 1e-3f) << c.ampScale << " " << c.densityType;
        s.m_pAvgPower[10] = 0.0f;
        EXPECT_EQ(s.GetValue(10, false), c.ampScale == 1 ? -999.0f : 0.0f);
    }
}

TEST(SpectralDisplayValues, CoherenceInTheDbScaleIsItsMagnitude) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    s.m_bCoherenceResult = true;
    CalibrationSettings cal = MakeCalibration(8, 1.0f);
    s.SetCalibration(&cal);
    // The magnitude is the root of the stored 0.64, so 0.8 is expected although the matching dB
    // value, about −1.94, lies ready in m_pAvgDb.
    s.m_pAvgPower[20] = 0.64f;
    s.m_pAvgDb[20] = 10 * std::log10(0.64f);
    EXPECT_FLOAT_EQ(s.GetValue(20, false), 0.8f);
    s.m_pAvgPower[21] = 0.0f;
    EXPECT_EQ(s.GetValue(21, false), -999.0f);  // no unit offset on a coherence
}

TEST(SpectralDisplayValues, CalibratedDbValuesCarryTheUnitOffset) {
    // Pairs of a unit number and the decibels it adds. 120 dB is an amplitude factor of 10^6 and
    // 93.9794 dB one of 50000; units with 0 show the stored level as it is.
    const std::pair<int, float> cases[] = {{0, 0.0f},     {1, 0.0f},     {2, 93.9794f}, {3, 0.0f},    {7, 2.213966f},
                                           {8, 93.9794f}, {9, 170.752f}, {10, 120.0f},  {11, 120.0f}, {12, 120.0f},
                                           {14, 0.0f},    {17, 120.0f},  {18, 120.0f},  {19, 0.0f}};
    for (auto [units, offset] : cases) {
        TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
        CalibrationSettings cal = MakeCalibration(units, 1.0f);
        s.SetCalibration(&cal);
        s.m_pAvgDb[5] = -20.0f;
        EXPECT_FLOAT_EQ(s.GetValue(5, false), -20.0f + offset) << units;
        // The flag is set on the same object after the calibration, so the offset has to be
        // decided when a value is read, not when the calibration is set.
        s.m_bTransferResult = true;
        EXPECT_FLOAT_EQ(s.GetValue(5, false), -20.0f) << "a transfer function has no unit";
    }
}

TEST(SpectralDisplayValues, OctaveBandsInTheLinearScaleAreInTheCalibratedUnit) {
    // A band whose stored level is that of 2 units (peak): 20·log10(2) dB.
    const float level = 20 * std::log10(2.0f);
    for (int units : {0, 2, 3, 7, 8, 9, 10, 11, 12, 17, 18}) {
        TSpectralData s(MakeFft(48000, 8192), MakeScaling(0, 2, 3), 0, false);
        CalibrationSettings cal = MakeCalibration(units, 1.0f);
        s.SetCalibration(&cal);
        // The level of 6.0206 dB turns into 10^(6.0206/20) = 2. The unit's dB offset must stay out
        // of this path: with unit 8 it would give 100000 instead of 2.
        s.m_pBandDb[30] = level;
        EXPECT_NEAR(s.GetValue(30, false), 2.0f, 2e-5f) << units;
    }
    TSpectralData uncalibrated(MakeFft(48000, 8192), MakeScaling(0, 2, 3), 0, false);
    uncalibrated.m_pBandDb[30] = level;
    EXPECT_NEAR(uncalibrated.GetValue(30, false), 200.0f, 1e-3f);
    EXPECT_EQ(uncalibrated.GetValue(44, false), 0.0f);

    TSpectralData spl(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    CalibrationSettings cal = MakeCalibration(8, 1.0f);
    spl.SetCalibration(&cal);
    spl.m_pBandDb[30] = level;
    EXPECT_NEAR(spl.GetValue(30, false), level + 93.9794f, 1e-4f);
    // Live band levels have an array of their own. The averaged level stays at 6.0206 dB, so a
    // read from the wrong array would show 100 dB instead of 93.9794.
    spl.m_pBandLiveDb[30] = 0.0f;
    EXPECT_NEAR(spl.GetValue(30, true), 93.9794f, 1e-4f);
}

TEST(SpectralDisplayValues, LiveValuesComeFromTheNewestBlock) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(0), 0, false);
    // Linear display values are roots of powers: 0.01 gives 0.1 or 10 percent, 0.04 gives 0.2 or
    // 20 percent.
    s.m_pAvgPower[7] = 0.01f;
    s.m_pLivePower[7] = 0.04f;
    EXPECT_FLOAT_EQ(s.GetValue(7, false), 10.0f);
    EXPECT_FLOAT_EQ(s.GetValue(7, true), 20.0f);
}

TEST(SpectralDisplayValues, UnitLabels) {
    struct Case {
        int enabled, units;
        unsigned short ampScale;
        bool shortForm;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 0, false, "Percent Full Scale"},
        {0, 0, 1, false, "Relative Amplitude (dBFS)"},
        {0, 0, 0, true, "Pct FS"},
        {0, 0, 2, true, "Pct FS"},
        {0, 0, 1, true, "dBFS"},
        {1, 8, 0, true, "Pa"},
        {1, 2, 1, true, "SPL"},
        {1, 10, 2, true, "Pa"},
        {1, 11, 1, true, "SPL"},
        {1, 3, 0, true, "Units"},
        {1, 3, 1, true, "dB Units"},
        {1, 8, 1, false, "dB Units"},
    };
    for (const Case& c : cases) {
        TSpectralData s(MakeFft(48000, 8192), MakeScaling(c.ampScale), 0, false);
        CalibrationSettings cal = MakeCalibration(c.units, 1.0f);
        cal.IsEnabled = c.enabled;
        s.SetCalibration(&cal);
        EXPECT_EQ(s.GetUnitsLabel(c.shortForm), c.expected) << c.enabled << " " << c.units << " " << c.ampScale;
    }
}

TEST(SpectralDisplayValues, PhaseAndComplexValue) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(0), 0, false);
    // The complex array interleaves real and imaginary parts, so bin k lies at 2k and 2k + 1. Bin
    // 51 has both parts negative, which shows that the quadrant is taken from both signs: −135
    // degrees, not 45.
    s.m_pAvgComplex[2 * 50] = 0.0f;
    s.m_pAvgComplex[2 * 50 + 1] = 0.5f;
    s.m_pAvgPower[50] = 0.25f;
    s.m_pAvgComplex[2 * 51] = -0.5f;
    s.m_pAvgComplex[2 * 51 + 1] = -0.5f;
    EXPECT_NEAR(s.GetPhase(50), 90.0f, 1e-4f);
    EXPECT_NEAR(s.GetPhase(51), -135.0f, 1e-4f);
    EXPECT_EQ(s.GetPhase(52), 0.0f);
    EXPECT_EQ(s.GetPhase(4096), 0.0f);
    float out[2] = {9, 9};
    s.GetRealImag(out, 50);
    EXPECT_NEAR(out[0], 0.0f, 1e-4f);
    EXPECT_NEAR(out[1], 50.0f, 1e-4f);  // 0.5 of full scale, in percent
    // An index outside the spectrum overwrites the old pair with zeros instead of leaving 0 and 50
    // behind.
    s.GetRealImag(out, 5000);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);

    // dB scale: the display value is turned back into a magnitude.
    TSpectralData db(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    // The level of −6.0206 dB turns back into 0.5 and the phase of 180 degrees gives it the minus
    // sign. No factor of 100 applies here, unlike in the linear scale.
    db.m_pAvgComplex[2 * 50] = -0.5f;
    db.m_pAvgDb[50] = 20 * std::log10(0.5f);
    db.GetRealImag(out, 50);
    EXPECT_NEAR(out[0], -0.5f, 1e-5f);
    EXPECT_NEAR(out[1], 0.0f, 1e-5f);

    // Octave mode: the bin nearest the band's nominal centre.
    TSpectralData bands(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    const unsigned bin = bands.FrequencyToNarrowbandBin(1000.0f);
    bands.m_pAvgComplex[2 * bin] = 1.0f;
    bands.m_pAvgComplex[2 * bin + 1] = 1.0f;
    EXPECT_NEAR(bands.GetPhase(30), 45.0f, 1e-4f);
}

TEST(SpectralDisplayValues, LevelOffsetShiftsEveryStoredForm) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1), 0, false);
    s.m_pAvgPower[3] = 1.0f;
    s.m_pLivePower[3] = 0.5f;
    s.m_pAvgDb[3] = 0.0f;
    s.m_pLiveDb[3] = -3.0f;
    s.m_pPeakHold[3].Value = 1.0f;
    s.m_TotalPower = -10.0f;
    CalibrationSettings labels = MakeCalibration(0, 1.0f);
    std::strcpy(labels.LabelLinear, "Relative");
    std::strcpy(labels.LabelLog, "dBr");
    // Ten decibels multiply a power by 10 but add 10 to a value held in dB, so the two forms need
    // different treatment.
    s.AddLevelOffset(10.0f, &labels);
    EXPECT_FLOAT_EQ(s.m_pAvgPower[3], 10.0f);
    EXPECT_FLOAT_EQ(s.m_pLivePower[3], 5.0f);
    EXPECT_FLOAT_EQ(s.m_pAvgDb[3], 10.0f);
    EXPECT_FLOAT_EQ(s.m_pLiveDb[3], 7.0f);
    EXPECT_FLOAT_EQ(s.m_pPeakHold[3].Value, 11.0f);
    EXPECT_FLOAT_EQ(s.m_TotalPower, 0.0f);
    // Nothing has set this peak, so it goes from −999 to −989: the value for no power is shifted
    // like a level.
    EXPECT_FLOAT_EQ(s.m_TotalPowerPeak, -989.0f);
    EXPECT_STREQ(s.m_Cal.LabelLinear, "Relative");
    EXPECT_STREQ(s.m_Cal.LabelLog, "dBr");

    TSpectralData bands(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    const unsigned first = bands.GetFirstValidBand();
    bands.m_pBandDb[first - 1] = 0.0f;
    bands.m_pBandDb[first] = 0.0f;
    bands.m_pBandDb[43] = 0.0f;
    bands.AddLevelOffset(-6.0f, &labels);
    EXPECT_FLOAT_EQ(bands.m_pBandDb[first - 1], 0.0f) << "bands below the first valid one stay";
    EXPECT_FLOAT_EQ(bands.m_pBandDb[first], -6.0f);
    EXPECT_FLOAT_EQ(bands.m_pBandDb[43], -6.0f);
    EXPECT_FLOAT_EQ(bands.m_pPeakHold[43].Value, -1005.0f);
}

TEST(SpectralDisplayValues, SmoothingAveragesMagnitudesOfUnsmoothedNeighbours) {
    TSpectralData s(MakeFft(48000, 1024), MakeScaling(1), 0, false);
    s.m_pAvgPower[100] = 9.0f;        // magnitude 3
    s.m_pPeakHold[100].Value = 0.0f;  // 1 in linear units, every other held value −999
    // Width 1 averages a bin with nothing but itself. The dB values are derived anew from the
    // powers, and the held values stay as they were for the next call.
    s.SmoothMagnitudes(1);
    EXPECT_FLOAT_EQ(s.m_pAvgDb[100], 10 * std::log10(9.0f));
    EXPECT_FLOAT_EQ(s.m_pPeakHold[100].Value, 0.0f);
    // The powers are still unsmoothed, so the windows of bins 99 to 101 hold one 3 and two zeros:
    // mean 1, or 0 dB. The held peak of 1 spreads to 1/3, or −9.54 dB.
    s.SmoothMagnitudes(3);
    const float third = 20 * std::log10(1.0f / 3);
    // The held values on both sides see the same unsmoothed peak.
    EXPECT_NEAR(s.m_pPeakHold[99].Value, third, 1e-4f);
    EXPECT_NEAR(s.m_pPeakHold[100].Value, third, 1e-4f);
    EXPECT_NEAR(s.m_pPeakHold[101].Value, third, 1e-4f);
    EXPECT_NEAR(s.m_pPeakHold[102].Value, -999.0f, 1e-3f);
    EXPECT_NEAR(s.m_pAvgDb[99], 0.0f, 1e-4f);  // mean magnitude 1
    EXPECT_NEAR(s.m_pAvgDb[101], 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(s.m_pAvgDb[102], -999.0f);
    EXPECT_FLOAT_EQ(s.m_pAvgPower[100], 9.0f) << "powers are not changed";
    // At the ends the window holds only the bins that exist.
    s.m_pAvgPower[0] = 4.0f;
    // At bin 0 a width of 5 covers bins 0 to 2, so the mean is (2 + 0 + 0)/3, about −3.5 dB;
    // dividing by 5 would give about −8 dB.
    s.SmoothMagnitudes(5);
    EXPECT_NEAR(s.m_pAvgDb[0], 20 * std::log10(2.0f / 3), 1e-4f);
}

TEST(SpectralDisplayValues, DecibelRatios) {
    EXPECT_FLOAT_EQ(DbToPowerRatio(10.0f), 10.0f);
    // Power takes dB/10 as its exponent and amplitude dB/20, so −3 dB of power and −6 dB of
    // amplitude are the same factor.
    EXPECT_FLOAT_EQ(DbToPowerRatio(-3.0f), 0.50118723f);
    EXPECT_FLOAT_EQ(DbToAmplitudeRatio(20.0f), 10.0f);
    EXPECT_FLOAT_EQ(DbToAmplitudeRatio(-6.0f), 0.50118723f);
}

}  // namespace
