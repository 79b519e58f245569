/*
 * Checks the results TSpectralData forms from two channels: cross spectrum, real transfer
 * function, transfer magnitude and coherence. Most tests write the averaged arrays directly, call
 * one Compute method and compare the stored powers and dB values with slow double-precision
 * formulas kept here. Arrays are often filled beforehand with a recognisable value, which shows
 * whether a bin was written or kept. The MagnitudeResults tests run once for transfer and once for
 * coherence, since both share the rules for unusable denominators, peak hold, octave bands and
 * missing inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "SpectrumTestSupport.h"
#include "analysis/SpectralKernels.h"

using namespace spectrum_test;

namespace {

constexpr int kSize = 64;  // 32 bins
constexpr unsigned kBins = kSize / 2;

// The same seed returns the same values on every run, and tests use different seeds so that their
// inputs are unrelated. The range matters for denominators: callers pass 0.1 to 2 to keep powers
// away from zero.
std::vector<float> RandomValues(size_t count, unsigned seed, float low = -1.0f, float high = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> v(count);
    for (float& x : v) x = value(rng);
    return v;
}

std::complex<double> Pair(const float* packed, unsigned k) { return {packed[2 * k], packed[2 * k + 1]}; }

// Zero and negative powers have no logarithm and read −999 instead; a power of 0.01 reads −20.
double ReferenceDb(double power) { return power > 0.0 ? 10.0 * std::log10(power) : -999.0; }

TEST(CrossSpectrum, EveryPairIsTheFirstTimesTheConjugateOfTheSecond) {
    TSpectralData s(MakeFft(48000, kSize), MakeScaling(1), 0, false);
    ASSERT_FALSE(s.m_bError);
    const std::vector<float> a = RandomValues(kSize, 1), b = RandomValues(kSize, 2);
    s.ComputeCrossSpectrum(a.data(), b.data());
    EXPECT_TRUE(s.m_bComplexResult);
    for (unsigned k = 0; k < kBins; ++k) {  // pair 0 (DC and half rate) like any other
        // The conjugate fixes the sign of the phase: for a = 1 + 2i and b = 3 + 4i the result is
        // 11 + 2i, while swapping the inputs would give 11 − 2i.
        const std::complex<double> expected = Pair(a.data(), k) * std::conj(Pair(b.data(), k));
        EXPECT_NEAR(s.m_pWork[2 * k], expected.real(), 1e-6) << k;
        EXPECT_NEAR(s.m_pWork[2 * k + 1], expected.imag(), 1e-6) << k;
    }
}

TEST(CrossSpectrum, MissingInputLeavesTheObjectAsItWas) {
    TSpectralData s(MakeFft(48000, kSize), MakeScaling(1), 0, false);
    const std::vector<float> a = RandomValues(kSize, 3);
    // Any value a computation would hardly produce serves here; finding 5 everywhere afterwards
    // shows that neither call wrote to the array.
    for (int i = 0; i < kSize; ++i) s.m_pWork[i] = 5.0f;
    s.ComputeCrossSpectrum(a.data(), nullptr);
    s.ComputeCrossSpectrum(nullptr, a.data());
    EXPECT_FALSE(s.m_bComplexResult);
    for (int i = 0; i < kSize; ++i) ASSERT_EQ(s.m_pWork[i], 5.0f) << i;
}

TEST(RealTransferFunction, RatioOfPowersWhereTheReferenceHasPower) {
    struct Case {
        float powerA, powerB;
        float power;  // expected averaged power; 7 = the bin kept its value
        float db;     // expected dB value; 77 = kept
    };
    const Case cases[] = {
        {4.0f, 2.0f, 2.0f, 3.0103f}, {1.0f, 100.0f, 0.01f, -20.0f},
        {0.0f, 3.0f, 0.0f, -999.0f},  // no power over a reference: no dB value
        {2.0f, 0.0f, 7.0f, 77.0f},    // no reference power: kept
        {2.0f, -1.0f, 7.0f, 77.0f},
    };
    // Both scales have to give the same powers, but only the dB scale has a dB array, so accesses
    // to it are guarded by a null check.
    for (unsigned short scale : {kAmpScaleLinear, kAmpScaleDb}) {
        TSpectralData s(MakeFft(48000, kSize), MakeScaling(scale), 0, false);
        std::vector<float> pa(kBins, 1.0f), pb(kBins, 1.0f), ca(2 * kBins), cb(2 * kBins);
        for (unsigned k = 0; k < kBins; ++k) {
            // Marks every bin as untouched, so the rows without a usable reference can be seen to
            // keep both values rather than be set to zero.
            s.m_pAvgPower[k] = 7.0f;
            if (s.m_pAvgDb) s.m_pAvgDb[k] = 77.0f;
        }
        for (unsigned i = 0; i < std::size(cases); ++i) {
            pa[i] = cases[i].powerA;
            pb[i] = cases[i].powerB;
        }
        // The complex inputs are all zero, yet the expected ratios come out, so the result has to
        // rest on the two power arrays alone.
        s.ComputeRealTransferFunction(pa.data(), pb.data(), ca.data(), cb.data());
        EXPECT_TRUE(s.m_bRatioResult);
        for (unsigned i = 0; i < std::size(cases); ++i) {
            EXPECT_FLOAT_EQ(s.m_pAvgPower[i], cases[i].power) << i;
            if (s.m_pAvgDb) {
                EXPECT_NEAR(s.m_pAvgDb[i], cases[i].db, 1e-4) << i;
            }
        }
        EXPECT_EQ(s.m_pAvgDb != nullptr, scale == kAmpScaleDb);
    }
}

TEST(RealTransferFunction, NothingWithoutEveryInput) {
    TSpectralData s(MakeFft(48000, kSize), MakeScaling(1), 0, false);
    std::vector<float> p(kBins, 2.0f), c(2 * kBins, 1.0f);
    // The complex averages are required although the ratio does not depend on their values; one
    // null among the four inputs stops the calculation and leaves the flag clear.
    s.ComputeRealTransferFunction(p.data(), p.data(), c.data(), nullptr);
    s.ComputeRealTransferFunction(p.data(), nullptr, c.data(), c.data());
    EXPECT_FALSE(s.m_bRatioResult);
    for (unsigned k = 0; k < kBins; ++k) ASSERT_EQ(s.m_pAvgPower[k], 0.0f);
}

// The slow, obvious forms of the two magnitude results, in double: a bin without a usable
// denominator repeats the previous bin's value, starting from 0.
std::vector<double> ReferenceTransfer(const std::vector<float>& avgComplex, const std::vector<float>& ref) {
    std::vector<double> out(kBins);
    double previous = 0.0;
    for (unsigned k = 0; k < kBins; ++k) {
        // Zero and negative references both count as unusable. An average of 1 over a reference of
        // 2 gives |1/2|² = 0.25; the division comes before squaring, so the reference enters
        // squared.
        if (ref[k] > 0.0f) previous = std::norm(Pair(avgComplex.data(), k) / double(ref[k]));
        out[k] = previous;
    }
    return out;
}
std::vector<double> ReferenceCoherence(const std::vector<float>& avgComplex, const std::vector<float>& pa,
                                       const std::vector<float>& pb) {
    std::vector<double> out(kBins);
    double previous = 0.0;
    for (unsigned k = 0; k < kBins; ++k) {
        const double b = double(pa[k]) * double(pb[k]);
        // Unlike the transfer form, only a product of exactly zero is unusable here. A negative
        // product is divided by and gives a negative result, which ReferenceDb turns into −999.
        if (b != 0.0) previous = std::norm(Pair(avgComplex.data(), k)) / b;
        out[k] = previous;
    }
    return out;
}

enum class Result { Transfer, Coherence };
// gtest shows a case by its name, not as a dump of its bytes.
void PrintTo(Result r, std::ostream* out) { *out << (r == Result::Transfer ? "Transfer" : "Coherence"); }

class MagnitudeResults : public ::testing::TestWithParam<Result> {};

TEST_P(MagnitudeResults, MatchTheReferenceRepeatingThePreviousBinWithoutDenominator) {
    const Result kind = GetParam();
    TSpectralData s(MakeFft(48000, kSize), MakeScaling(1), 0, false);
    const std::vector<float> avg = RandomValues(2 * kBins, 10);
    std::vector<float> pa = RandomValues(kBins, 11, 0.1f, 2.0f), pb = RandomValues(kBins, 12, 0.1f, 2.0f);
    // No denominator in bin 0 (nothing before it: 0), and in a run of bins further up.
    pa[0] = 0.0f;
    pb[0] = 0.0f;
    // Bins 5 to 7 have to repeat bin 4. Bin 20 separates the two rules: for transfer the reference
    // of −1 is unusable and bin 19 is repeated, for coherence the product is negative but still
    // used.
    for (unsigned k : {5u, 6u, 7u, 20u}) (kind == Result::Transfer ? pa : pb)[k] = (k == 20 ? -1.0f : 0.0f);
    // Written straight into the averages, so the result is tested without going through the
    // averaging.
    std::copy(avg.begin(), avg.end(), s.m_pAvgComplex);

    std::vector<double> expected;
    if (kind == Result::Transfer) {
        s.ComputeTransferMagnitude(pa.data());
        expected = ReferenceTransfer(avg, pa);
        EXPECT_TRUE(s.m_bTransferResult);
    } else {
        s.ComputeCoherence(pa.data(), pb.data());
        expected = ReferenceCoherence(avg, pa, pb);
        EXPECT_TRUE(s.m_bCoherenceResult);
    }
    EXPECT_EQ(s.m_pAvgPower[0], 0.0f);
    EXPECT_EQ(s.m_pAvgDb[0], -999.0f);
    // Two steps into the run of zeros, so the value has to be carried on from bin to bin, not
    // merely taken from the neighbour's input.
    EXPECT_EQ(s.m_pAvgPower[6], s.m_pAvgPower[4]);
    for (unsigned k = 0; k < kBins; ++k) {
        // Small denominators make results far larger than 1, so the bound is absolute up to 1 and
        // relative above it.
        EXPECT_NEAR(s.m_pAvgPower[k], expected[k], 1e-5 * std::max(1.0, expected[k])) << k;
        EXPECT_NEAR(s.m_pAvgDb[k], ReferenceDb(expected[k]), 1e-4) << k;
    }
}

TEST_P(MagnitudeResults, WithPeakHoldOnTheStoredValueOnlyGrows) {
    const Result kind = GetParam();
    TSpectralData s(MakeFft(48000, kSize), MakeScaling(0), 0, false);
    s.m_PeakHoldMode = 1;
    std::vector<float> one(kBins, 1.0f);
    for (unsigned k = 0; k < kBins; ++k) {
        s.m_pAvgComplex[2 * k] = 0.5f;  // a result of 0.25 in every bin
        // Odd bins start above the coming result of 0.25 and even bins below it. Peak hold keeps
        // the larger of the two, so the odd ones stay at 0.75 and the even ones rise from 0.125 to
        // 0.25.
        s.m_pAvgPower[k] = (k % 2) ? 0.75f : 0.125f;
    }
    if (kind == Result::Transfer)
        s.ComputeTransferMagnitude(one.data());
    else
        s.ComputeCoherence(one.data(), one.data());
    for (unsigned k = 0; k < kBins; ++k) EXPECT_FLOAT_EQ(s.m_pAvgPower[k], (k % 2) ? 0.75f : 0.25f) << k;

    s.m_PeakHoldMode = 0;  // without peak hold the result replaces the value
    if (kind == Result::Transfer)
        s.ComputeTransferMagnitude(one.data());
    else
        s.ComputeCoherence(one.data(), one.data());
    for (unsigned k = 0; k < kBins; ++k) EXPECT_FLOAT_EQ(s.m_pAvgPower[k], 0.25f) << k;
}

TEST_P(MagnitudeResults, OctaveBandsBecomeTheMeanPowerPerBin) {
    const Result kind = GetParam();
    TSpectralData s(MakeFft(48000, 4096), MakeScaling(1, kFreqScaleOctave, 3), 0, false);
    ASSERT_FALSE(s.m_bError);
    ASSERT_GT(s.m_NumBands, 0u);
    const unsigned bins = s.m_NumBins;
    std::vector<float> ref(bins, 2.0f);
    for (unsigned k = 0; k < bins; ++k) s.m_pAvgComplex[2 * k] = 1.0f;
    // No band should still hold this value after the call if it is wide enough to be computed.
    for (unsigned b = 0; b < s.m_NumBands; ++b) s.m_pBandDb[b] = 55.0f;
    // Transfer |1/2|² and coherence 1/(2·2): 0.25 in every bin, so every band's mean is 0.25.
    if (kind == Result::Transfer)
        s.ComputeTransferMagnitude(ref.data());
    else
        s.ComputeCoherence(ref.data(), ref.data());
    unsigned checked = 0;
    for (unsigned b = 0; b < s.m_NumBands; ++b) {
        const TBandBins& band = s.m_pBandBins[b];
        if (band.LastBin < band.FirstBin + 2) continue;  // narrower than a bin: not a valid band
        // The mean of equal bins is that same value, about −6.02 dB, however many bins a band
        // spans; a sum instead of a mean would grow with the band width.
        EXPECT_NEAR(s.m_pBandDb[b], 10.0 * std::log10(0.25), 1e-4) << b;
        ++checked;
    }
    // Without this the loop could skip each band as too narrow and pass having compared nothing.
    EXPECT_GT(checked, 10u);
}

// A block averaged after a result that was never read, whose caller then converts the powers
// itself (as when the result cannot be formed): the last bin, which averaging leaves out, keeps
// the dB value of the result the block before left.
TEST_P(MagnitudeResults, ConversionAfterAnUnreadResultKeepsItsLastBin) {
    const Result kind = GetParam();
    TSpectralData s(MakeFft(48000, kSize), MakeScaling(1), 0, false);
    const std::vector<float> a = RandomValues(kSize, 30), b = RandomValues(kSize, 31);
    const std::vector<float> pa = RandomValues(kBins, 32, 0.1f, 2.0f);
    std::vector<float> pb = RandomValues(kBins, 33, 0.1f, 2.0f);
    pb[kBins - 1] = 0.0f;  // the last bin repeats the one below: a value of its own to keep
    s.AverageCrossSpectrum(a.data(), b.data(), false, TSpectralData::AveragedDb::LeftToCaller);
    ASSERT_TRUE(kind == Result::Transfer ? s.ComputeTransferMagnitude(pb.data()) : s.ComputeCoherence(pa.data(), pb.data()));
    // The swapped inputs make a second, different block. It is averaged before anyone has read the
    // dB values of the first result.
    s.AverageCrossSpectrum(b.data(), a.data(), false, TSpectralData::AveragedDb::LeftToCaller);
    s.UpdateAveragedDb();
    std::vector<float> expected(kBins);
    // Uses the same kernel the class has at hand, over all bins including the last, which allows
    // an exact comparison below.
    SpectralKernels().powersToDb(s.m_pAvgPower, expected.data(), kBins);
    ASSERT_GT(s.m_pAvgPower[kBins - 1], 0.0f);  // a dB value other than the −999 it started with
    const float* db = s.m_pAvgDb;
    for (unsigned k = 0; k < kBins; ++k) EXPECT_EQ(db[k], expected[k]) << k;
}

TEST_P(MagnitudeResults, NothingWithoutItsInputs) {
    const Result kind = GetParam();
    TSpectralData s(MakeFft(48000, kSize), MakeScaling(1), 0, false);
    std::vector<float> p(kBins, 1.0f);
    // Averages other than zero, so a result formed in spite of the missing input would show up in
    // the powers.
    for (unsigned k = 0; k < kBins; ++k) s.m_pAvgComplex[2 * k] = 1.0f;
    if (kind == Result::Transfer) {
        s.ComputeTransferMagnitude(nullptr);
        EXPECT_FALSE(s.m_bTransferResult);
    } else {
        s.ComputeCoherence(p.data(), nullptr);
        s.ComputeCoherence(nullptr, p.data());
        EXPECT_FALSE(s.m_bCoherenceResult);
    }
    for (unsigned k = 0; k < kBins; ++k) ASSERT_EQ(s.m_pAvgPower[k], 0.0f);
}

// Each case carries a readable name in the test list in place of an index.
INSTANTIATE_TEST_SUITE_P(TransferAndCoherence, MagnitudeResults, ::testing::Values(Result::Transfer, Result::Coherence),
                         [](const auto& info) { return info.param == Result::Transfer ? "Transfer" : "Coherence"; });

}  // namespace
