#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "SpectrumTestSupport.h"
#include "analysis/SpectralKernelsCommon.h"
#include "analysis/TSmoothing.h"
#include "support/RingResidency.h"

using namespace spectrum_test;
using testsupport::RingTouched;

namespace {

FftSettings Averaging(unsigned short type, int blocks, int fftSize = 64) {
    FftSettings fft = MakeFft(48000, fftSize);
    fft.AverageType = type;
    fft.AverageBlocks = blocks;
    return fft;
}

// Puts a block whose bin 10 holds the complex value (x, 0) into the work buffer and averages it.
void AverageValue(TSpectralData& s, float x) {
    std::fill(s.m_pWork, s.m_pWork + s.m_FftSize, 0.0f);
    s.m_pWork[20] = x;
    s.Average(false);
}

TEST(SpectralAveraging, ExponentialIsThePlainMeanUntilTheBlockCountThenWeightsNewBlocks) {
    struct Case {
        unsigned short type;
        int blocks;
    };
    // Exponential, and Linear with "Infinite" blocks, which uses the same running rule.
    for (const Case& c : {Case{0, 4}, Case{0, 1}, Case{1, 100000}}) {
        TSpectralData s(Averaging(c.type, c.blocks), MakeScaling(0), 0, false);
        ASSERT_FALSE(s.m_bError);
        const float values[] = {1, 2, 3, 4, 5, 6, 7};
        double reference = 0;  // the running rule, in double
        for (int i = 0; i < 7; ++i) {
            AverageValue(s, values[i]);
            const int count = std::min(i + 1, c.blocks);
            reference = (reference * (count - 1) + double(values[i]) * values[i]) / count;
            EXPECT_EQ(s.m_AverageCount, count) << c.blocks;
            EXPECT_NEAR(s.m_pAvgPower[10], reference, 1e-5 * reference) << c.blocks << " block " << i;
        }
        if (c.blocks == 4) {
            // Blocks 1 to 4 gave the plain mean of their powers: (1 + 4 + 9 + 16) / 4.
            TSpectralData fresh(Averaging(0, 4), MakeScaling(0), 0, false);
            for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) AverageValue(fresh, v);
            EXPECT_FLOAT_EQ(fresh.m_pAvgPower[10], 7.5f);
            EXPECT_FLOAT_EQ(fresh.m_pAvgComplex[20], 2.5f);
        }
    }
}

TEST(SpectralAveraging, InfiniteLinearAveragingNeedsNoRing) {
    TSpectralData s(Averaging(1, 100000, 1048576), MakeScaling(0), 0, false);
    ASSERT_FALSE(s.m_bError);
    EXPECT_EQ(s.m_pRingPower[0], nullptr);
    s.SetAveraging(0, 3);
    EXPECT_NE(s.m_pRingPower[2], nullptr);
    s.SetAveraging(0, 100000);
    EXPECT_EQ(s.m_pRingPower[0], nullptr);
}

TEST(SpectralAveraging, LinearAveragesTheLastBlocksOfTheRing) {
    TSpectralData s(Averaging(1, 5), MakeScaling(1), 0, false);
    ASSERT_NE(s.m_pRingPower[4], nullptr);
    EXPECT_EQ(s.m_pRingPower[5], nullptr);
    std::vector<float> powers;
    for (int i = 1; i <= 12; ++i) {
        AverageValue(s, float(i));
        powers.push_back(float(i * i));
        const size_t from = powers.size() > 5 ? powers.size() - 5 : 0;
        const double mean = std::accumulate(powers.begin() + from, powers.end(), 0.0) / double(powers.size() - from);
        EXPECT_NEAR(s.m_pAvgPower[10], mean, 1e-4 * mean) << "block " << i;
        EXPECT_NEAR(s.m_pAvgDb[10], 10 * std::log10(mean), 1e-4) << "block " << i;
    }
}

TEST(SpectralAveraging, LinearWithAThousandBlocksKeepsTheLast998) {
    TSpectralData s(Averaging(1, 1000, 32), MakeScaling(0), 0, false);
    ASSERT_FALSE(s.m_bError);
    AverageValue(s, 1.0f);
    EXPECT_FLOAT_EQ(s.m_AverageBlocks, 998.0f);
    std::vector<double> powers = {1.0};
    for (int i = 2; i <= 1100; ++i) {
        AverageValue(s, float(i % 37));
        powers.push_back(double(i % 37) * (i % 37));
    }
    const double mean = std::accumulate(powers.end() - 998, powers.end(), 0.0) / 998.0;
    EXPECT_NEAR(s.m_pAvgPower[10], mean, 1e-3 * mean);
    EXPECT_EQ(s.m_AverageCount, 998);
}

// The linear rule as written: every block goes into its ring slot and the average is the sum
// of the stored blocks, in double, over the block count.
class RingModel {
public:
    RingModel(unsigned bins, float blocks) : m_Bins(bins) { SetBlocks(blocks); }
    void SetBlocks(float blocks) {
        m_Blocks = blocks;
        m_Slot = 0;
        unsigned slots = blocks > 0.0f ? unsigned(blocks) : 0;
        slots = slots == 0 ? 1 : (slots >= 1000 ? 999 : slots);
        m_Ring.assign(slots, std::vector<std::complex<double>>(m_Bins));
    }
    void Clear() {
        for (auto& slot : m_Ring) std::fill(slot.begin(), slot.end(), 0.0);
        m_Count = 0;
    }
    void Add(const std::vector<std::complex<float>>& block) {
        if (m_Blocks > float(m_Count)) {
            m_Slot = m_Count++;
        } else {
            ++m_Slot;
            m_Count = int(m_Blocks);
            if (float(m_Slot) >= m_Blocks) m_Slot = 0;
        }
        if (m_Blocks >= 1000.0f) m_Blocks = 998.0f;
        for (unsigned k = 0; k < m_Bins; ++k) m_Ring[size_t(m_Slot)][k] = std::complex<double>(block[k]);
    }
    // Averaged value and power of bin k, and the sum of the magnitudes of the stored parts (the
    // scale of a sum's rounding).
    std::complex<double> Mean(unsigned k) const {
        return Sum(k, [](std::complex<double> x) { return x; });
    }
    double MeanPower(unsigned k) const {
        return Sum(k, [](std::complex<double> x) { return std::norm(x); }).real();
    }
    double MeanMagnitudeOfParts(unsigned k) const {
        return Sum(k,
                   [](std::complex<double> x) { return std::complex<double>(std::abs(x.real()) + std::abs(x.imag())); })
            .real();
    }

private:
    template <class F>
    std::complex<double> Sum(unsigned k, F f) const {
        std::complex<double> sum = 0.0;
        for (int slot = 0; slot < int(m_Blocks) && slot < int(m_Ring.size()); ++slot) sum += f(m_Ring[size_t(slot)][k]);
        return sum / double(m_Count < 1 ? 1 : m_Count);
    }
    unsigned m_Bins;
    float m_Blocks = 1;
    int m_Count = 0;
    int m_Slot = 0;
    std::vector<std::vector<std::complex<double>>> m_Ring;
};

// Averages `blocks` random blocks (amplitude `scale`) into s and the model, checking every bin
// after every block: the average is the model's within the rounding of one float.
void AverageAndCompare(TSpectralData& s, RingModel& model, int blocks, float scale, std::mt19937& random) {
    std::normal_distribution<float> value(0.0f, scale);
    const unsigned bins = s.m_NumBins - 1;  // the top bin is not averaged
    std::vector<std::complex<float>> block(bins);
    for (int b = 0; b < blocks; ++b) {
        for (auto& x : block) x = {value(random), value(random)};
        std::fill(s.m_pWork, s.m_pWork + s.m_FftSize, 0.0f);
        for (unsigned k = 0; k < bins; ++k) {
            s.m_pWork[2 * k] = block[k].real();
            s.m_pWork[2 * k + 1] = block[k].imag();
        }
        s.Average(false);
        model.Add(block);
        for (unsigned k = 0; k < bins; ++k) {
            const std::complex<double> mean = model.Mean(k);
            const double parts = model.MeanMagnitudeOfParts(k), power = model.MeanPower(k);
            // One float rounding of the result; a sum whose parts cancel may differ by the
            // rounding of double sums of its parts.
            ASSERT_NEAR(s.m_pAvgPower[k], power, power * 1.2e-7) << "block " << b << " bin " << k;
            ASSERT_NEAR(s.m_pAvgComplex[2 * k], mean.real(), std::abs(mean.real()) * 1.2e-7 + parts * 1e-12)
                << "block " << b << " bin " << k;
            ASSERT_NEAR(s.m_pAvgComplex[2 * k + 1], mean.imag(), std::abs(mean.imag()) * 1.2e-7 + parts * 1e-12)
                << "block " << b << " bin " << k;
        }
    }
}

TEST(SpectralAveraging, LinearAverageIsTheSumOfTheStoredBlocksThroughWrapsCountChangesAndClears) {
    TSpectralData s(Averaging(1, 40), MakeScaling(0), 0, false);
    ASSERT_FALSE(s.m_bError);
    RingModel model(s.m_NumBins - 1, 40.0f);
    std::mt19937 random(12);
    AverageAndCompare(s, model, 130, 1000.0f, random);  // the ring wraps three times
    // A new block count empties the ring and keeps the count.
    s.SetAveraging(0, 25);
    model.SetBlocks(25.0f);
    AverageAndCompare(s, model, 60, 1000.0f, random);
    s.ClearAverages();
    model.Clear();
    AverageAndCompare(s, model, 30, 1000.0f, random);
    // A thousand blocks keep the last 998, here over more than 1000 blocks.
    s.SetAveraging(0, 1000);
    model.SetBlocks(1000.0f);
    AverageAndCompare(s, model, 1100, 1000.0f, random);
    EXPECT_EQ(s.m_AverageCount, 998);
}

TEST(SpectralAveraging, LinearAverageKeepsNoTraceOfALoudBlockThatLeftTheRing) {
    // A block 180 dB above the rest: once it leaves the ring, the average is that of the quiet
    // blocks to the last digit, as if it had been summed again from the stored blocks.
    TSpectralData s(Averaging(1, 10), MakeScaling(0), 0, false);
    RingModel model(s.m_NumBins - 1, 10.0f);
    std::mt19937 random(13);
    AverageAndCompare(s, model, 1, 1e6f, random);
    AverageAndCompare(s, model, 40, 1e-3f, random);
}

// The same random block averaged into each spectrum: as a block of its own, as the cross
// spectrum of two blocks, or as a reference channel's powers alone.
enum class Feed { Block, Cross, PowersAlone };
void AverageRandomBlock(std::initializer_list<TSpectralData*> spectra, Feed feed, std::mt19937& random) {
    std::normal_distribution<float> value(0.0f, 300.0f);
    const unsigned n = (*spectra.begin())->m_FftSize;
    std::vector<float> a(n), b(n);
    for (float& x : a) x = value(random);
    for (float& x : b) x = value(random);
    for (TSpectralData* s : spectra) {
        std::copy(a.begin(), a.end(), s->m_pWork);
        if (feed == Feed::Cross)
            s->AverageCrossSpectrum(a.data(), b.data(), false);
        else if (feed == Feed::PowersAlone)
            s->AverageReference();
        else
            s->Average(false);
    }
}

// Every averaged value of `s` has the bits of the one in `kept`.
void ExpectSameAverages(const TSpectralData& s, const TSpectralData& kept, bool complexToo, const std::string& where) {
    using spectralkernels::BitsOf;
    const unsigned bins = s.m_NumBins - 1;
    ASSERT_EQ(s.m_AverageCount, kept.m_AverageCount) << where;
    for (unsigned k = 0; k < bins; ++k) {
        ASSERT_EQ(BitsOf(s.m_pAvgPower[k]), BitsOf(kept.m_pAvgPower[k])) << where << " power, bin " << k;
        if (!complexToo) continue;
        for (unsigned part = 0; part < 2; ++part) {
            ASSERT_EQ(BitsOf(s.m_pAvgComplex[2 * k + part]), BitsOf(kept.m_pAvgComplex[2 * k + part]))
                << where << " complex, bin " << k;
        }
        if (s.m_AmpScaleType == 1) {
            ASSERT_EQ(BitsOf(s.m_pAvgDb[k]), BitsOf(kept.m_pAvgDb[k])) << where << " dB, bin " << k;
        }
    }
}

TEST(SpectralAveraging, ARunThatNoBlockLeavesKeepsNoBlocksAndGivesTheBitsOfTheKeptRing) {
    constexpr int kRing = 16;
    const struct Case {
        int blocks;  // expected, and then averaged
        Feed feed;
        bool keepsNone;
    } cases[] = {
        {kRing - 1, Feed::Block, true},
        {kRing, Feed::Block, true},  // the ring full: its last slot filled, none taken out
        {kRing - 1, Feed::Cross, true},
        {kRing, Feed::Cross, true},
        {kRing, Feed::PowersAlone, true},
        {kRing + 1, Feed::Block, false},  // the first block leaves with the last one
        {kRing + 1, Feed::Cross, false},
        {3 * kRing + 5, Feed::PowersAlone, false},
    };
    std::mt19937 random(31);
    for (const Case& c : cases) {
        const std::string where = "blocks " + std::to_string(c.blocks) + " feed " + std::to_string(int(c.feed));
        TSpectralData kept(Averaging(1, kRing, 8192), MakeScaling(1), 0, false);
        TSpectralData expecting(Averaging(1, kRing, 8192), MakeScaling(1), 0, false);
        ASSERT_FALSE(kept.m_bError || expecting.m_bError);
        expecting.ExpectBlocksBeforeClear(uint64_t(c.blocks));
        for (int b = 1; b <= c.blocks; ++b) {
            AverageRandomBlock({&kept, &expecting}, c.feed, random);
            ExpectSameAverages(expecting, kept, c.feed != Feed::PowersAlone, where + " block " + std::to_string(b));
            // The block itself, a cross spectrum formed on the way, stays for what reads it next.
            ASSERT_EQ(std::memcmp(expecting.m_pWork, kept.m_pWork, sizeof(float) * 2 * kept.m_NumBins), 0) << where;
        }
        EXPECT_TRUE(RingTouched(kept, kRing)) << where;
        EXPECT_EQ(RingTouched(expecting, kRing), !c.keepsNone) << where;
    }
}

TEST(SpectralAveraging, ChannelsAveragedWithTheCrossSpectrumGetTheBitsOfTheStepsApart) {
    // Two channels, a coherence and a transfer object, fed the same random spectra two ways:
    // each channel's reference step and then the cross spectrum into both results, or all in
    // one call; followed, as the transfer and coherence mode does, by the coherence and the
    // transfer magnitude. The same with the coherence object alone, as the coherence mode
    // averages (the transfer objects then stay untouched). Every averaging type for the channels and the results (the running
    // rule, a ring, the vector rule, a linear average too long for a ring, the Sound Level
    // Meter mode), and a block too short for one vector.
    struct Case {
        unsigned short channelType, otherChannelType;
        int channelBlocks;
        unsigned short resultType;
        int resultBlocks;
        unsigned short mode;
        int fftSize;
    };
    const Case cases[] = {
        {0, 0, 8, 0, 8, 0, 64}, {0, 0, 3, 0, 5, 0, 64},         {1, 1, 3, 0, 8, 0, 64}, {0, 0, 8, 1, 4, 0, 64},
        {2, 2, 4, 2, 4, 0, 64}, {2, 2, 4, 0, 8, 0, 64},         {0, 0, 6, 2, 3, 0, 64}, {1, 0, 3, 0, 8, 0, 64},
        {0, 2, 3, 0, 8, 0, 64}, {1, 1, 100000, 1, 2000, 0, 64}, {1, 1, 8, 1, 8, 1, 64}, {0, 0, 8, 0, 8, 0, 8},
        {1, 1, 5, 0, 5, 0, 8},  {0, 0, 2, 0, 9, 0, 1024},
    };
    std::mt19937 random(41);
    for (size_t i = 0; i < 2 * std::size(cases); ++i) {
        const Case& c = cases[i % std::size(cases)];
        const bool alone = i >= std::size(cases);
        // The second channel and the transfer object count one block more than their partners, and
        // the second channel may average by a type of its own.
        FftSettings channelFft = Averaging(c.channelType, c.channelBlocks, c.fftSize);
        FftSettings otherChannelFft = Averaging(c.otherChannelType, c.channelBlocks + 1, c.fftSize);
        FftSettings resultFft = Averaging(c.resultType, c.resultBlocks, c.fftSize);
        FftSettings otherResultFft = Averaging(c.resultType, c.resultBlocks + 1, c.fftSize);
        for (FftSettings* fft : {&channelFft, &otherChannelFft, &resultFft, &otherResultFft}) fft->AverageMode = c.mode;
        auto objects = [&] {
            std::vector<std::unique_ptr<TSpectralData>> o;
            for (const FftSettings* fft : {&channelFft, &otherChannelFft, &resultFft, &otherResultFft})
                o.push_back(std::make_unique<TSpectralData>(*fft, MakeScaling(1), 0, false));
            return o;
        };
        auto apart = objects(), together = objects();
        std::normal_distribution<float> value(0.0f, 300.0f);
        for (int block = 0; block < 12; ++block) {
            const std::string where =
                "case " + std::to_string(i) + (alone ? " alone" : "") + ", block " + std::to_string(block);
            for (int channel = 0; channel < 2; ++channel) {
                std::vector<float> spectrum(size_t(c.fftSize));
                for (float& x : spectrum) x = value(random);
                std::copy(spectrum.begin(), spectrum.end(), apart[channel]->m_pWork);
                std::copy(spectrum.begin(), spectrum.end(), together[channel]->m_pWork);
            }
            TSpectralData &a = *apart[0], &b = *apart[1], &coherence = *apart[2], &transfer = *apart[3];
            b.AverageReference();
            a.AverageReference();
            TSpectralData &a2 = *together[0], &b2 = *together[1], &coherence2 = *together[2], &transfer2 = *together[3];
            if (alone) {
                coherence.AverageCrossSpectrum(a.m_pWork, b.m_pWork, true, TSpectralData::AveragedDb::LeftToCaller);
                coherence2.AverageChannelsAndCrossSpectrum(a2, b2, true, TSpectralData::AveragedDb::LeftToCaller);
            } else {
                coherence.AverageCrossSpectrumWith(transfer, a.m_pWork, b.m_pWork, false, true,
                                                   TSpectralData::AveragedDb::LeftToCaller);
                coherence2.AverageChannelsAndCrossSpectrumWith(transfer2, a2, b2, false, true,
                                                               TSpectralData::AveragedDb::LeftToCaller);
            }
            for (size_t o = 0; o < 4; ++o) {
                const TSpectralData& kept = *apart[o];
                const TSpectralData& s = *together[o];
                ExpectSameAverages(s, kept, true, where + ", object " + std::to_string(o));
                ASSERT_EQ(s.m_PeakBin, kept.m_PeakBin) << where << ", object " << o;
                ASSERT_EQ(spectralkernels::BitsOf(s.m_TotalPower), spectralkernels::BitsOf(kept.m_TotalPower))
                    << where << ", object " << o;
                for (unsigned k = 0; k < s.m_FftSize; ++k)
                    ASSERT_EQ(spectralkernels::BitsOf(s.m_pWork[k]), spectralkernels::BitsOf(kept.m_pWork[k]))
                        << where << ", object " << o << ", work " << k;
            }
            coherence.ComputeCoherence(a.m_pAvgPower, b.m_pAvgPower);
            transfer.ComputeTransferMagnitude(b.m_pAvgPower);
            coherence2.ComputeCoherence(a2.m_pAvgPower, b2.m_pAvgPower);
            transfer2.ComputeTransferMagnitude(b2.m_pAvgPower);
        }
    }
}

TEST(SpectralAveraging, MoreBlocksThanExpectedAverageEveryBlockSinceTheClearUntilTheNextClear) {
    constexpr int kRing = 16;
    TSpectralData s(Averaging(1, kRing, 1024), MakeScaling(1), 0, false);
    // What a ring long enough for them all gives, and after a clear the sliding ring.
    TSpectralData all(Averaging(1, 2 * kRing, 1024), MakeScaling(1), 0, false);
    TSpectralData sliding(Averaging(1, kRing, 1024), MakeScaling(1), 0, false);
    std::mt19937 random(32);
    s.ExpectBlocksBeforeClear(kRing - 6);
    for (int b = 1; b <= 2 * kRing; ++b) {
        AverageRandomBlock({&s, &all}, Feed::Block, random);
        const unsigned k = 100;
        ASSERT_EQ(spectralkernels::BitsOf(s.m_pAvgPower[k]), spectralkernels::BitsOf(all.m_pAvgPower[k]))
            << "block " << b;
        ASSERT_EQ(spectralkernels::BitsOf(s.m_pAvgComplex[2 * k]), spectralkernels::BitsOf(all.m_pAvgComplex[2 * k]))
            << "block " << b;
    }
    EXPECT_EQ(s.m_AverageCount, kRing);
    s.ClearAverages();
    for (int b = 1; b <= 3 * kRing; ++b) {
        AverageRandomBlock({&s, &sliding}, Feed::Block, random);
        ExpectSameAverages(s, sliding, true, "after the clear, block " + std::to_string(b));
    }
    // Expecting no more blocks than the ring holds, with blocks already in it, changes nothing.
    s.ExpectBlocksBeforeClear(1);
    for (int b = 1; b <= kRing; ++b) {
        AverageRandomBlock({&s, &sliding}, Feed::Block, random);
        ExpectSameAverages(s, sliding, true, "expected late, block " + std::to_string(b));
    }
}

TEST(SpectralAveraging, VectorAveragingOfUncorrelatedNoiseFallsWhilePowerAveragingStays) {
    const unsigned n = 1024;
    const int blocks = 100;
    TSpectralData power(Averaging(0, blocks, n), MakeScaling(0), 0, false);
    TSpectralData vector(Averaging(2, blocks, n), MakeScaling(0), 0, false);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, 3000.0f);
    std::vector<float> block(n);
    for (int b = 0; b < blocks; ++b) {
        for (float& v : block) v = noise(random);
        for (TSpectralData* s : {&power, &vector}) {
            std::copy(block.begin(), block.end(), s->m_pWork);
            s->ComputeSpectrum();
            s->Average(false);
        }
    }
    double sumPower = 0, sumVector = 0;
    for (unsigned k = 1; k + 1 < power.m_NumBins; ++k) {
        sumPower += power.m_pAvgPower[k];
        sumVector += vector.m_pAvgPower[k];
        // The vector average's power is that of its averaged complex value.
        const float re = vector.m_pAvgComplex[2 * k], im = vector.m_pAvgComplex[2 * k + 1];
        EXPECT_FLOAT_EQ(vector.m_pAvgPower[k], re * re + im * im);
    }
    // The coherent sum of unrelated blocks has 1/blocks of their mean power.
    EXPECT_NEAR(sumVector / sumPower, 1.0 / blocks, 0.3 / blocks);
}

TEST(SpectralAveraging, TopBinIsNeverAveragedAndThePeakLiesAboveTheLowLimit) {
    TSpectralData s(Averaging(0, 3), MakeScaling(1), 0, false);
    for (int b = 0; b < 5; ++b) {
        for (unsigned j = 0; j < s.m_FftSize; ++j) s.m_pWork[j] = 1.0f;
        s.m_pWork[2] = 50.0f;   // bin 1: at or below the low limit's bin (2)
        s.m_pWork[4] = 50.0f;   // bin 2
        s.m_pWork[14] = 10.0f;  // bin 7
        s.Average(false);
    }
    EXPECT_EQ(s.m_pAvgPower[31], 0.0f);
    EXPECT_EQ(s.m_pAvgDb[31], -999.0f);
    EXPECT_EQ(s.m_PeakBin, 7u);
    EXPECT_EQ(s.GetPeakBin(), 7u);
}

TEST(SpectralAveraging, SoundLevelMeterCountsFollowTheBlockSpacing) {
    struct Case {
        unsigned short speed;
        bool coherence;
        float expected;
    };
    const Case cases[] = {{0, false, 1.0f},    {0, true, 1.1f},       {1, false, 1.8f}, {2, false, 2.7097f},
                          {3, false, 11.365f}, {4, false, 100000.0f}, {7, false, 1.0f}};
    for (const Case& c : cases) {
        FftSettings fft = Averaging(1, 10);
        fft.AverageMode = 1;
        fft.AverageSpeed = c.speed;
        TSpectralData s(fft, MakeScaling(1), 0, false);
        EXPECT_EQ(s.m_AverageType, 0) << "a linear average becomes exponential";
        s.m_bCoherenceResult = c.coherence;
        s.UpdateSlmAverageCount(5.0f);
        s.UpdateSlmAverageCount(5.1f);  // blocks 0.1 s apart: r = 1
        EXPECT_NEAR(s.m_AverageBlocks, c.expected, c.expected * 1e-4) << c.speed;
        EXPECT_FLOAT_EQ(s.m_LastTime, 5.1f);
    }
    FftSettings fft = Averaging(0, 10);
    fft.AverageMode = 1;
    fft.AverageSpeed = 1;
    TSpectralData slow(fft, MakeScaling(1), 0, false);
    slow.UpdateSlmAverageCount(1.0f);
    slow.UpdateSlmAverageCount(1.2f);  // 0.2 s apart: half as many blocks
    EXPECT_NEAR(slow.m_AverageBlocks, 0.9f, 1e-4f);
    slow.UpdateSlmAverageCount(1.2f);  // no time passed: counted as 1 ms
    EXPECT_NEAR(slow.m_AverageBlocks, 180.0f, 0.01f);

    TSpectralData freeRun(Averaging(0, 10), MakeScaling(1), 0, false);
    freeRun.UpdateSlmAverageCount(3.0f);
    EXPECT_FLOAT_EQ(freeRun.m_AverageBlocks, 10.0f) << "only in Sound Level Meter mode";
}

TEST(SpectralAveraging, SoundLevelMeterCountsAreExactToTheLastDigit) {
    struct Case {
        unsigned short speed;
        float previous, now;
        double blocksPerTenthOfASecond;
    };
    const Case cases[] = {
        {1, 1.2f, 1.2f, 1.8},  // no time passed: counted as 1 ms
        {1, 2.0f, 2.0f + 4096.0f / 48000, 1.8},
        {2, 2.0f, 2.0f + 2048.0f / 48000, 2.7097},
        {3, 2.0f, 2.0f + 1024.0f / 48000, 11.365},
    };
    for (const Case& c : cases) {
        FftSettings fft = Averaging(0, 10);
        fft.AverageMode = 1;
        fft.AverageSpeed = c.speed;
        TSpectralData s(fft, MakeScaling(1), 0, false);
        s.UpdateSlmAverageCount(c.previous);
        s.UpdateSlmAverageCount(c.now);
        float dt = c.now - c.previous;
        if (dt <= 0.0f) dt = 0.001f;
        // r = 0.1/dt as a float; the count r times the speed's factor, stored as a float.
        const float r = float(0.1 / double(dt));
        EXPECT_EQ(s.m_AverageBlocks, float(double(r) * c.blocksPerTenthOfASecond)) << c.speed << " " << dt;
    }
    // 1 ms at Fast is 179.99998 blocks: the average holds 179 blocks, not 180.
    FftSettings fft = Averaging(0, 10);
    fft.AverageMode = 1;
    fft.AverageSpeed = 1;
    TSpectralData s(fft, MakeScaling(1), 0, false);
    s.UpdateSlmAverageCount(0.0f);
    for (int i = 0; i < 200; ++i) AverageValue(s, 1.0f);
    EXPECT_EQ(s.m_AverageCount, 179);
}

TEST(SpectralAveraging, ClearAndSetAveragingEmptyTheAverages) {
    TSpectralData s(Averaging(1, 4), MakeScaling(1, 2, 3), 0, false);
    for (int i = 0; i < 3; ++i) AverageValue(s, 5.0f);
    s.ClearAverages();
    EXPECT_EQ(s.m_AverageCount, 0);
    EXPECT_EQ(s.m_pAvgPower[10], 0.0f);
    EXPECT_EQ(s.m_pAvgDb[10], -999.0f);
    EXPECT_EQ(s.m_pRingPower[0][10], 0.0f);
    EXPECT_EQ(s.m_TotalPower, -999.0f);
    EXPECT_EQ(s.m_pBandDb[0], -999.0f);

    // A new block count makes a new, empty ring of that many slots.
    for (int i = 0; i < 3; ++i) AverageValue(s, 5.0f);
    s.SetAveraging(0, 8);
    EXPECT_FLOAT_EQ(s.m_AverageBlocks, 8.0f);
    ASSERT_NE(s.m_pRingPower[7], nullptr);
    EXPECT_EQ(s.m_pRingPower[8], nullptr);
    EXPECT_EQ(s.m_pRingPower[0][10], 0.0f);
    TSpectralData exponential(Averaging(0, 2), MakeScaling(1), 0, false);
    exponential.SetAveraging(0, 6);
    EXPECT_EQ(exponential.m_pRingPower[0], nullptr);
}

TEST(SpectralAveraging, BandLevelsSumTheirBinsWithEdgeWeights) {
    TSpectralData s(MakeFft(48000, 8192), MakeScaling(1, 2, 3), 0, false);
    for (unsigned k = 0; k < s.m_NumBins; ++k) s.m_pAvgPower[k] = 1.0f;
    s.ComputeBandLevels(false, false);
    const TBandBins& b = s.m_pBandBins[30];
    const double width = double(b.LastBin) - b.FirstBin - 1 + b.FirstWeight + b.LastWeight;
    EXPECT_NEAR(s.m_pBandDb[30], 10 * std::log10(width), 1e-4);
    s.ComputeBandLevels(true, false);
    EXPECT_NEAR(s.m_pBandDb[30], 0.0, 1e-5) << "per bin: the mean power";
}

// --- Peak hold -----------------------------------------------------------------------------

uint64_t g_nowMs = 0;
uint64_t TestClock() { return g_nowMs; }

// A spectrum in dB with one block averaged, whose bin 10 is `db` (of full scale).
void AverageToneAt(TSpectralData& s, float db) {
    std::fill(s.m_pWork, s.m_pWork + s.m_FftSize, 0.0f);
    s.m_pWork[20] = std::pow(10.0f, db / 20.0f);
    s.Average(false);
    s.UpdatePeakHold();
}

TEST(SpectralPeakHold, HoldsForItsTimeThenFallsTwoDecibelsAnUpdate) {
    // Starting half a second before midnight, as a time of day: the hold still ends.
    for (uint64_t start : {uint64_t(1000), uint64_t(86399500)}) {
        TSpectralData s(Averaging(0, 1), MakeScaling(1), 0, false);
        s.SetClock(TestClock);
        s.SetPeakHoldMode(1);
        g_nowMs = start;
        AverageToneAt(s, 0.0f);
        EXPECT_NEAR(s.GetPeakHoldValue(10), 0.0f, 1e-4f);
        const float heldTotal = s.m_HeldTotalPower;
        EXPECT_NEAR(heldTotal, 10 * std::log10(s.GetWindowPowerCorrection()), 1e-4f);
        g_nowMs = start + 500;
        AverageToneAt(s, -10.0f);  // the tone has dropped
        EXPECT_NEAR(s.GetPeakHoldValue(10), 0.0f, 1e-4f);
        g_nowMs = start + 1000;
        AverageToneAt(s, -10.0f);
        EXPECT_NEAR(s.GetPeakHoldValue(10), 0.0f, 1e-4f) << "held for the whole second";
        EXPECT_FLOAT_EQ(s.m_HeldTotalPower, heldTotal);
        const float expected[] = {-2, -4, -6, -8, -10, -10};
        for (float e : expected) {
            g_nowMs += 100;
            AverageToneAt(s, -10.0f);
            EXPECT_NEAR(s.GetPeakHoldValue(10), e, 1e-4f) << start;
            EXPECT_NEAR(s.m_HeldTotalPower, heldTotal + e, 1e-4f) << start;
        }
        // A new, higher value renews the hold.
        AverageToneAt(s, -1.0f);
        g_nowMs += 900;
        AverageToneAt(s, -10.0f);
        EXPECT_NEAR(s.GetPeakHoldValue(10), -1.0f, 1e-4f);
    }
}

TEST(SpectralPeakHold, HoldTimesByModeAndForEver) {
    const std::pair<unsigned short, uint64_t> modes[] = {{1, 1000}, {2, 5000}, {3, 10000}};
    for (auto [mode, holdMs] : modes) {
        TSpectralData s(Averaging(0, 1), MakeScaling(1), 0, false);
        s.SetClock(TestClock);
        s.SetPeakHoldMode(mode);
        g_nowMs = 0;
        AverageToneAt(s, 0.0f);
        g_nowMs = holdMs;
        AverageToneAt(s, -20.0f);
        EXPECT_NEAR(s.GetPeakHoldValue(10), 0.0f, 1e-4f) << mode;
        g_nowMs = holdMs + 1;
        AverageToneAt(s, -20.0f);
        EXPECT_NEAR(s.GetPeakHoldValue(10), -2.0f, 1e-4f) << mode;
    }
    TSpectralData forever(Averaging(0, 1), MakeScaling(1), 0, false);
    forever.SetClock(TestClock);
    forever.SetPeakHoldMode(4);
    g_nowMs = 5;
    AverageToneAt(forever, 0.0f);
    g_nowMs = uint64_t(1) << 50;
    AverageToneAt(forever, -20.0f);
    EXPECT_NEAR(forever.GetPeakHoldValue(10), 0.0f, 1e-4f);
}

// Every bin holds the larger of its live and averaged display values, as GetValue gives them,
// whatever the scale: linear, dB, dB in a calibrated unit with its offset, PSD in dB.
TEST(SpectralPeakHold, HoldsTheLargerDisplayValueOfEveryBinAtEveryScale) {
    const struct {
        const char* name;
        unsigned short ampScale;
        uint8_t calibrated;
        uint16_t refUnits;
        bool psd;
    } rows[] = {
        {"linear", 0, 0, 0, false},
        {"dB", 1, 0, 0, false},
        {"dB SPL", 1, 1, 2, false},
        {"PSD dB", 1, 0, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TSpectralData s(Averaging(0, 4, 256), MakeScaling(row.ampScale), 0, false);
        ASSERT_FALSE(s.m_bError);
        s.m_Cal.IsEnabled = row.calibrated;
        s.m_Cal.RefUnits = row.refUnits;
        s.m_bPsd = row.psd;
        s.SetClock(TestClock);
        s.SetPeakHoldMode(4);
        g_nowMs = 1000;
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 0.1f);
        std::vector<float> held(s.m_NumBins, -999.0f);
        for (int block = 0; block < 5; ++block) {
            for (uint32_t i = 0; i < s.m_FftSize; ++i) s.m_pWork[i] = noise(random);
            s.Average(false);
            for (unsigned k = 0; k < s.m_NumBins; ++k) {
                const float live = s.GetValue(k, true), averaged = s.GetValue(k, false);
                held[k] = std::max(held[k], std::max(live, averaged));
            }
            s.UpdatePeakHold();
            for (unsigned k = 0; k < s.m_NumBins; ++k) ASSERT_EQ(s.GetPeakHoldValue(k), held[k]) << block << " " << k;
        }
    }
}

TEST(SpectralPeakHold, LinearScaleDecaysInDisplayUnits) {
    TSpectralData s(Averaging(0, 1), MakeScaling(0), 0, false);
    s.SetClock(TestClock);
    s.SetPeakHoldMode(1);
    g_nowMs = 0;
    AverageToneAt(s, 20 * std::log10(0.5f));  // 50 % of full scale
    EXPECT_NEAR(s.GetPeakHoldValue(10), 50.0f, 1e-3f);
    g_nowMs = 2000;
    AverageToneAt(s, 20 * std::log10(0.1f));
    EXPECT_NEAR(s.GetPeakHoldValue(10), 48.0f, 1e-3f);
    s.ResetPeakHold();
    EXPECT_EQ(s.GetPeakHoldValue(10), -999.0f);
    EXPECT_EQ(s.m_HeldTotalPower, -999.0f);
    EXPECT_EQ(s.m_TotalPowerPeak, -999.0f);
}

TEST(SpectralPeakHold, OffLeavesTheHeldValuesAlone) {
    TSpectralData s(Averaging(0, 1), MakeScaling(1), 0, false);
    AverageToneAt(s, 0.0f);
    EXPECT_EQ(s.GetPeakHoldValue(10), -999.0f);
    EXPECT_EQ(s.m_pLivePower[10], 0.0f) << "the live power is kept only while holding";
}

}  // namespace
