// The two-channel results of the per-block computation against references computed here in
// double precision, straight from their definitions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "ChainFixture.h"
#include "analysis/SpectralKernels.h"

namespace {

using Complex = std::complex<double>;
constexpr int kSize = 256;
constexpr unsigned kBins = kSize / 2;

// Direct DFT with the negative exponent, bins 0 … n/2 − 1.
std::vector<Complex> Dft(const std::vector<float>& x) {
    const size_t n = x.size();
    std::vector<Complex> out(n / 2);
    for (size_t k = 0; k < n / 2; ++k) {
        Complex sum = 0.0;
        for (size_t j = 0; j < n; ++j)
            sum += double(x[j]) * std::polar(1.0, -2.0 * std::numbers::pi * double(k * j % n) / double(n));
        out[k] = sum;
    }
    return out;
}

// y[n] = 0.5·x[n] + 0.3·x[n−1] over one period of a periodic signal.
std::vector<float> Fir(const std::vector<float>& x) {
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = float(0.5 * x[i] + 0.3 * x[(i + x.size() - 1) % x.size()]);
    return y;
}

std::vector<float> Delayed(const std::vector<float>& x, size_t d) {
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) y[i] = x[(i + x.size() - d) % x.size()];
    return y;
}

double WrappedDifference(double a, double b) { return std::remainder(a - b, 2.0 * std::numbers::pi); }

Complex AveragedValue(const TSpectralData* s, unsigned k) {
    return {s->m_pAvgComplex[2 * k], s->m_pAvgComplex[2 * k + 1]};
}

// Bin 0 packs DC and the half-rate value, and averaging leaves the last bin empty: the results
// are compared over the bins between.
constexpr unsigned kFirstBin = 1, kEndBin = kBins - 1;

struct TransferCase {
    int mode;
    bool leftIsNumerator;
};

// gtest shows a case by its fields, not as a dump of its bytes.
void PrintTo(const TransferCase& c, std::ostream* out) {
    *out << "mode " << c.mode << (c.leftIsNumerator ? ", left over right" : ", right over left");
}

class TransferFunctionTest : public ChainFixture, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(TransferFunctionTest, KnownFilterBetweenTheChannelsGivesItsMagnitudeAndPhase) {
    const TransferCase tc = GetParam();
    Configure(tc.mode, 2, kSize);
    fft.AverageBlocks = 4;
    Build();
    std::mt19937 rng(21);
    for (int block = 0; block < 4; ++block) {
        const std::vector<float> x = Noise(kSize, rng), y = Fir(x);
        Feed(L(), tc.leftIsNumerator ? y : x);
        Feed(R(), tc.leftIsNumerator ? x : y);
        ASSERT_TRUE(Compute(0.1f * float(block + 1)));
    }
    for (unsigned k = kFirstBin; k < kEndBin; ++k) {
        const Complex h = 0.5 + 0.3 * std::polar(1.0, -2.0 * std::numbers::pi * k / kSize);
        EXPECT_NEAR(C()->m_pAvgPower[k], std::norm(h), 1e-4 * std::norm(h)) << k;
        EXPECT_NEAR(WrappedDifference(std::arg(AveragedValue(C(), k)), std::arg(h)), 0.0, 1e-4) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TransferFunctionTest,
                         ::testing::Values(TransferCase{4, true}, TransferCase{5, false}, TransferCase{8, true},
                                           TransferCase{9, false}, TransferCase{11, true}, TransferCase{12, false}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

class CoherenceTest : public ChainFixture, public ::testing::WithParamInterface<int> {
protected:
    // Feeds `blocks` blocks of noise; the right channel gets the same noise or its own.
    // Returns the direct coherence of the blocks: |Σ X·conj(Y)|² ÷ (Σ|X|²·Σ|Y|²).
    std::vector<double> Run(int blocks, bool sameNoise) {
        Configure(GetParam(), 2, kSize);
        fft.AverageType = 1;  // Linear: the plain mean of the stored blocks
        fft.AverageBlocks = blocks;
        Build();
        std::mt19937 rng(31);
        std::vector<Complex> cross(kBins);
        std::vector<double> powerX(kBins), powerY(kBins);
        for (int b = 0; b < blocks; ++b) {
            const std::vector<float> x = Noise(kSize, rng);
            const std::vector<float> y = sameNoise ? x : Noise(kSize, rng);
            Feed(L(), x);
            Feed(R(), y);
            EXPECT_TRUE(Compute());
            const std::vector<Complex> fx = Dft(x), fy = Dft(y);
            for (unsigned k = 0; k < kBins; ++k) {
                cross[k] += fx[k] * std::conj(fy[k]);
                powerX[k] += std::norm(fx[k]);
                powerY[k] += std::norm(fy[k]);
            }
        }
        std::vector<double> coherence(kBins);
        for (unsigned k = 0; k < kBins; ++k) coherence[k] = std::norm(cross[k]) / (powerX[k] * powerY[k]);
        return coherence;
    }
    static double Mean(const TSpectralData* s) {
        double sum = 0.0;
        for (unsigned k = kFirstBin; k < kEndBin; ++k) sum += s->m_pAvgPower[k];
        return sum / (kEndBin - kFirstBin);
    }
};

TEST_P(CoherenceTest, OneNoiseInBothChannelsIsFullyCoherent) {
    const std::vector<double> reference = Run(16, true);
    for (unsigned k = kFirstBin; k < kEndBin; ++k) {
        ASSERT_NEAR(reference[k], 1.0, 1e-9);
        EXPECT_NEAR(H()->m_pAvgPower[k], 1.0, 1e-4) << k;
    }
}

TEST_P(CoherenceTest, IndependentNoisesFallToAboutOneOverTheBlockCount) {
    constexpr int kBlocks = 16;
    const std::vector<double> reference = Run(kBlocks, false);
    for (unsigned k = kFirstBin; k < kEndBin; ++k) EXPECT_NEAR(H()->m_pAvgPower[k], reference[k], 1e-4) << k;
    const double mean = Mean(H());
    EXPECT_GT(mean, 0.5 / kBlocks);
    EXPECT_LT(mean, 2.0 / kBlocks);
}

TEST_P(CoherenceTest, ASingleBlockIsAlwaysFullyCoherent) {
    // The estimate needs averaging: from one block even unrelated signals read 1.
    Run(1, false);
    for (unsigned k = kFirstBin; k < kEndBin; ++k) EXPECT_NEAR(H()->m_pAvgPower[k], 1.0, 1e-4) << k;
}

INSTANTIATE_TEST_SUITE_P(Modes, CoherenceTest, ::testing::Values(10, 11, 12),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

using ResultsTest = ChainFixture;

TEST_F(ResultsTest, CrossSpectrumPhaseOfADelayedCopyRisesLinearlyWithFrequency) {
    constexpr size_t kDelay = 5;
    for (int mode : {6, 7}) {
        Configure(mode, 2, kSize);
        fft.AverageBlocks = 3;
        Build();
        std::mt19937 rng(41);
        for (int b = 0; b < 3; ++b) {
            const std::vector<float> x = Noise(kSize, rng);
            Feed(L(), x);
            Feed(R(), Delayed(x, kDelay));
            ASSERT_TRUE(Compute());
        }
        // L·conj(R) of R = L delayed by d: phase +2πkd/n; the other order the opposite.
        const double sign = mode == 6 ? 1.0 : -1.0;
        for (unsigned k = kFirstBin; k < kEndBin; ++k) {
            const double expected = sign * 2.0 * std::numbers::pi * double(k * kDelay) / kSize;
            EXPECT_NEAR(WrappedDifference(std::arg(AveragedValue(C(), k)), expected), 0.0, 1e-4)
                << "mode " << mode << ", bin " << k;
        }
    }
}

TEST_F(ResultsTest, AverageOfTheChannelsIsTheirMeanPowerAtTheirMeanPhase) {
    Configure(3, 2, kSize);
    Build();
    std::mt19937 rng(51);
    const std::vector<float> x = Noise(kSize, rng), y = Noise(kSize, rng);
    Feed(L(), x);
    Feed(R(), y);
    ASSERT_TRUE(Compute());
    const std::vector<Complex> fx = Dft(x), fy = Dft(y);
    // Both channels carry the same per-bin factor, so the references may be compared in ratio
    // to a channel's own power.
    for (unsigned k = kFirstBin; k < kEndBin; ++k) {
        const double scale = double(L()->m_pAvgPower[k]) / std::norm(fx[k]);
        const double power = (std::norm(fx[k]) + std::norm(fy[k])) / 2.0 * scale;
        EXPECT_NEAR(C()->m_pAvgPower[k], power, 1e-4 * power) << k;
        const double phase = (std::arg(fx[k]) + std::arg(fy[k])) / 2.0;
        EXPECT_NEAR(WrappedDifference(std::arg(AveragedValue(C(), k)), phase), 0.0, 1e-4) << k;
    }
}

TEST_F(ResultsTest, IdenticalChannelsAverageToEachChannelAndSumToTwiceIt) {
    std::mt19937 rng(61);
    const std::vector<float> x = Noise(kSize, rng);
    for (int mode : {3, 13}) {
        Configure(mode, 2, kSize);
        Build();
        Feed(L(), x);
        Feed(R(), x);
        ASSERT_TRUE(Compute());
        const double gain = mode == 3 ? 1.0 : 4.0;  // power of the sum of two equal values
        for (unsigned k = 0; k < kEndBin; ++k) {
            EXPECT_NEAR(C()->m_pAvgPower[k], gain * L()->m_pAvgPower[k], 1e-4 * gain * L()->m_pAvgPower[k])
                << "mode " << mode << ", bin " << k;
            EXPECT_FLOAT_EQ(L()->m_pAvgPower[k], R()->m_pAvgPower[k]);
        }
    }
}

// The chain forms the two-channel results in fewer passes than its steps read one by one (cross
// spectra averaged as they are formed, one cross spectrum for the transfer function and the
// coherence, the channels averaged first). Against the steps themselves, run in their order on
// objects of their own: every value a result holds must be the same, to the bit, block after
// block, for every averaging rule, with peak hold, in narrowband and octave mode.
struct StepsCase {
    int mode;
    uint16_t averageType;
    bool octave;
};

void PrintTo(const StepsCase& c, std::ostream* out) {
    *out << "mode " << c.mode << ", averaging " << c.averageType << (c.octave ? ", octave bands" : "");
}

class StepByStepTest : public ChainFixture, public ::testing::WithParamInterface<StepsCase> {
protected:
    static uint64_t FixedClock() { return 5000; }

    std::unique_ptr<TSpectralData> Reference(int channel) {
        auto s = std::make_unique<TSpectralData>(fft, scaling[channel == 1 ? 1 : 0], channel, true);
        s->SetClock(FixedClock);
        return s;
    }

    static void ExpectSameFloats(const float* actual, const float* expected, size_t count, const char* what) {
        if (!expected) {
            EXPECT_EQ(actual, nullptr) << what;
            return;
        }
        ASSERT_NE(actual, nullptr) << what;
        EXPECT_EQ(std::memcmp(actual, expected, count * sizeof(float)), 0) << what;
    }

    static void ExpectSameResult(const TSpectralData* actual, const TSpectralData* expected) {
        const size_t bins = expected->m_NumBins, bands = expected->m_NumBands;
        ExpectSameFloats(actual->m_pWork, expected->m_pWork, 2 * bins, "work buffer");
        ExpectSameFloats(actual->m_pAvgComplex, expected->m_pAvgComplex, 2 * bins, "averaged complex");
        ExpectSameFloats(actual->m_pAvgPower, expected->m_pAvgPower, bins, "averaged power");
        ExpectSameFloats(actual->m_pAvgDb, expected->m_pAvgDb, bins, "averaged dB");
        ExpectSameFloats(actual->m_pLivePower, expected->m_pLivePower, bins, "live power");
        ExpectSameFloats(actual->m_pLiveDb, expected->m_pLiveDb, bins, "live dB");
        ExpectSameFloats(actual->m_pBandDb, expected->m_pBandDb, bands, "band levels");
        ExpectSameFloats(actual->m_pBandLiveDb, expected->m_pBandLiveDb, bands, "live band levels");
        const size_t held = expected->IsOctaveMode() ? bands : bins;
        for (size_t k = 0; k < held; ++k) ASSERT_EQ(actual->m_pPeakHold[k].Value, expected->m_pPeakHold[k].Value) << k;
        EXPECT_EQ(actual->m_PeakBin, expected->m_PeakBin);
        EXPECT_EQ(actual->m_TotalPower, expected->m_TotalPower);
        EXPECT_EQ(actual->m_TotalPowerPeak, expected->m_TotalPowerPeak);
        EXPECT_EQ(actual->m_HeldTotalPower, expected->m_HeldTotalPower);
        EXPECT_EQ(actual->m_AverageCount, expected->m_AverageCount);
    }
};

TEST_P(StepByStepTest, ResultsAreThoseOfTheStepsOneByOne) {
    const StepsCase c = GetParam();
    Configure(c.mode, 2, 1024);
    fft.SmoothingWindow = fft.SmoothingWindowR = kWindowHanning;
    fft.AverageType = c.averageType;
    fft.AverageBlocks = 3;  // the linear ring comes round twice in the blocks below
    for (ScalingSettings& s : scaling) {
        s.AmpScaleType = kAmpScaleDb;
        if (c.octave) {
            s.FreqScaleType = kFreqScaleOctave;
            s.OctaveNumber = 3;
        }
    }
    Build();
    ASSERT_NE(C(), nullptr);
    std::unique_ptr<TSpectralData> l = Reference(0), r = Reference(1), cr = Reference(0), hr;
    TSpectralData* results[2] = {C(), H()};
    if (H()) hr = Reference(0);
    for (TSpectralData* s : {C(), H(), cr.get(), hr.get()}) {
        if (!s) continue;
        s->SetClock(FixedClock);
        s->SetPeakHoldMode(4);
    }
    TSmoothing* windows[2] = {chain.Window(0), chain.Window(1)};
    const bool vector = c.averageType == 2;
    const bool rightOver = c.mode == 5 || c.mode == 9 || c.mode == 12;
    TSpectralData* num = rightOver ? r.get() : l.get();
    TSpectralData* den = rightOver ? l.get() : r.get();
    std::mt19937 rng(71);
    for (int block = 0; block < 7; ++block) {
        SCOPED_TRACE(block);
        const std::vector<float> x = Noise(1024, rng), y = Noise(1024, rng);
        Feed(L(), x);
        Feed(R(), y);
        Feed(l.get(), x);
        Feed(r.get(), y);
        ASSERT_TRUE(Compute());

        for (int ch = 0; ch < 2; ++ch) {
            TSpectralData* s = ch == 0 ? l.get() : r.get();
            windows[ch]->Apply(s->m_pWork);
            s->ComputeSpectrum();
        }
        auto setAveraging = [&](TSpectralData* s) { s->SetAveraging(fft.AverageSpeed, unsigned(fft.AverageBlocks)); };
        // The coherence modes' channel averages, in the chain's order; the vector rule first
        // takes the averaging settings again.
        auto averageBoth = [&](TSpectralData* first, TSpectralData* second) {
            if (vector) {
                setAveraging(l.get());
                setAveraging(r.get());
            }
            first->Average(false);
            second->Average(false);
        };
        switch (c.mode) {
        case 4:
        case 5:
            l->Average(false);
            r->Average(false);
            cr->ComputeCrossSpectrum(num->m_pWork, den->m_pWork);
            cr->Average(false);
            cr->ComputeRealTransferFunction(num->m_pAvgPower, den->m_pAvgPower, num->m_pAvgComplex, den->m_pAvgComplex);
            cr->UpdatePeakHold();
            break;
        case 6:
        case 7:
            cr->ComputeCrossSpectrum((c.mode == 6 ? l : r)->m_pWork, (c.mode == 6 ? r : l)->m_pWork);
            cr->Average(false);
            cr->UpdatePeakHold();
            break;
        case 8:
        case 9:
            cr->ComputeCrossSpectrum(num->m_pWork, den->m_pWork);
            cr->Average(false);
            if (vector) setAveraging(r.get());
            l->Average(false);
            r->Average(false);
            cr->ComputeTransferMagnitude(den->m_pAvgPower);
            cr->UpdatePeakHold();
            break;
        case 10:
            hr->ComputeCrossSpectrum(l->m_pWork, r->m_pWork);
            hr->Average(true);
            averageBoth(l.get(), r.get());
            hr->ComputeCoherence(l->m_pAvgPower, r->m_pAvgPower);
            hr->UpdatePeakHold();
            break;
        default:  // 11 and 12
            hr->ComputeCrossSpectrum(num->m_pWork, den->m_pWork);
            hr->Average(false);
            averageBoth(r.get(), l.get());
            hr->ComputeCoherence(num->m_pAvgPower, den->m_pAvgPower);
            cr->ComputeCrossSpectrum(num->m_pWork, den->m_pWork);
            cr->Average(true);
            cr->ComputeTransferMagnitude(den->m_pAvgPower);
            cr->UpdatePeakHold();
            break;
        }
        if (c.mode != 6 && c.mode != 7) {
            // The channels' averaged powers, which the results are formed from.
            ExpectSameFloats(L()->m_pAvgPower, l->m_pAvgPower, l->m_NumBins, "left power");
            ExpectSameFloats(R()->m_pAvgPower, r->m_pAvgPower, r->m_NumBins, "right power");
        }
        if (c.mode != 10) {
            SCOPED_TRACE("combined");
            ExpectSameResult(results[0], cr.get());
        }
        if (hr) {
            SCOPED_TRACE("coherence");
            ExpectSameResult(results[1], hr.get());
        }
    }
}

std::vector<StepsCase> StepsCases() {
    std::vector<StepsCase> cases;
    for (int mode = 4; mode <= 12; ++mode)
        for (uint16_t type : {0, 1, 2}) cases.push_back({mode, type, false});
    for (int mode : {4, 8, 10, 11, 12})
        for (uint16_t type : {0, 1}) cases.push_back({mode, type, true});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, StepByStepTest, ::testing::ValuesIn(StepsCases()), [](const auto& info) {
    return "Mode" + std::to_string(info.param.mode) + "Averaging" + std::to_string(info.param.averageType) +
           (info.param.octave ? "Octave" : "");
});

// The coherence and transfer results form their dB values when they are read. Read after
// some blocks and not after others, and once after a level offset: every read gives the
// conversion of the averaged power the last block left, to the bit, as a conversion at every
// block gives; with every averaging rule (the linear ring comes round twice).
class DbReadLaterTest : public ChainFixture, public ::testing::WithParamInterface<StepsCase> {};

TEST_P(DbReadLaterTest, ReadsGiveTheDbOfThePowerTheLastBlockLeft) {
    const int mode = GetParam().mode;
    Configure(mode, 2, 1024);
    fft.SmoothingWindow = fft.SmoothingWindowR = kWindowHanning;
    fft.AverageType = GetParam().averageType;
    fft.AverageBlocks = 4;
    for (ScalingSettings& s : scaling) s.AmpScaleType = kAmpScaleDb;
    peakHold[0] = peakHold[1] = 0;  // a peak hold reads the dB values at every block
    Build();
    std::vector<TSpectralData*> results;
    for (int k = 0; k < 2; ++k)
        if (TSpectralData* s = chain.ChannelSpectrum(mode, k)) results.push_back(s);
    ASSERT_FALSE(results.empty());
    auto converted = [](const TSpectralData* s, float offset) {
        std::vector<float> db(s->m_NumBins);
        SpectralKernels().powersToDb(s->m_pAvgPower, db.data(), db.size());
        for (float& v : db) v += offset;
        return db;
    };
    std::mt19937 rng(5);
    for (int block = 0; block < 10; ++block) {
        SCOPED_TRACE(block);
        Feed(L(), Noise(1024, rng));
        Feed(R(), Noise(1024, rng));
        ASSERT_TRUE(Compute());
        if (block % 3 != 2 && block != 7) continue;
        for (TSpectralData* s : results) {
            float offset = 0.0f;
            std::vector<float> expected = converted(s, 0.0f);
            if (block == 7) {
                offset = 3.0f;
                expected = converted(s, offset);
                s->AddLevelOffset(offset, nullptr);
            }
            const float* db = s->m_pAvgDb;
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(std::memcmp(db, expected.data(), expected.size() * sizeof(float)), 0) << s->m_Name;
        }
    }
}

std::vector<StepsCase> DbReadLaterCases() {
    std::vector<StepsCase> cases;
    for (int mode = 8; mode <= 12; ++mode)
        for (uint16_t type : {0, 1, 2}) cases.push_back({mode, type, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Modes, DbReadLaterTest, ::testing::ValuesIn(DbReadLaterCases()), [](const auto& info) {
    return "Mode" + std::to_string(info.param.mode) + "Averaging" + std::to_string(info.param.averageType);
});

}  // namespace
