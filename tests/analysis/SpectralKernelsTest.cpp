/*
 * Tests the spectral kernels by comparison. Cases() builds named runs that feed fixed
 * pseudo-random inputs to a kernel and return what it gave; one test sends them through the
 * baseline and through each set from AvailableSpectralKernels and demands equal bits. Other tests
 * compare a combined kernel with the separate steps it stands for, or a kernel with a plain loop
 * written here. The dB and ratio kernels are also measured in units in the last place against
 * double arithmetic. Seeded inputs make a failure repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/SpectralKernels.h"
#include "analysis/SpectralKernelsCommon.h"

namespace {

// An odd count, so that every kernel also runs the bins left after its last full vector.
constexpr size_t kBins = 1027;

// Same bits, signed zeros included; any NaN matches any NaN (which of two NaN operands an
// instruction passes on is not the kernels' business).
void ExpectSameValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A size mismatch ends this helper before the loop can index past the shorter vector. It does
    // not end the calling test, which goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size());
    size_t mismatches = 0;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::isnan(actual[i]) && std::isnan(expected[i])) continue;
        // The bits are compared because == would take 0.0 and −0.0 for equal. The counter rises on
        // each mismatch, but the failure text is written for the first five, so a kernel that is
        // wrong throughout does not flood the log.
        if (std::memcmp(&actual[i], &expected[i], sizeof(double)) != 0 && ++mismatches <= 5)
            ADD_FAILURE() << "value " << i << ": " << actual[i] << " instead of " << expected[i];
    }
    EXPECT_EQ(mismatches, 0u);
}

// Random values with, every few bins, the ones kernels treat apart: zeros, negative zeros,
// subnormals, infinities, NaNs.
std::vector<float> Values(size_t n, unsigned seed, bool positive) {
    // The same seed and size give the same values on every call within a run. Tests rely on this
    // to rebuild an identical start, so two arrays that should differ need different seeds.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> exponent(-20.0f, 20.0f);
    // With positive set, the sign is never drawn as negative, but the switch below still puts in
    // −0.0 and NaN. Such arrays therefore hold no value below zero, yet are not free of a sign
    // bit.
    std::bernoulli_distribution negative(positive ? 0.0 : 0.5);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) {
        // Magnitudes run from 1e-20 to 1e20. Squares therefore reach 1e40, beyond the largest
        // float of about 3.4e38, and 1e-40, below the smallest normal one, so overflow and
        // underflow inside the kernels are exercised as well.
        v[i] = std::pow(10.0f, exponent(random)) * (negative(random) ? -1.0f : 1.0f);
        // Each special value has a chance of 1 in 40, so about one value in eight is special and
        // the rest stay ordinary numbers.
        switch (random() % 40) {
        case 0: v[i] = 0.0f; break;
        case 1: v[i] = -0.0f; break;
        case 2: v[i] = 1e-41f; break;
        case 3: v[i] = std::numeric_limits<float>::infinity(); break;
        case 4: v[i] = std::numeric_limits<float>::quiet_NaN(); break;
        default: break;
        }
    }
    return v;
}

// A kernel run on fixed inputs, giving everything it wrote (floats widened to double).
struct KernelCase {
    // Shown in the trace of a failure; the variants of one kernel differ in it by their suffix.
    std::string name;
    // Called once for the baseline and once for each set under test, so it must depend on nothing
    // but the set it is given. State kept between calls would show up as a false difference.
    std::function<std::vector<double>(const SpectralKernelSet&)> run;
};

// Each float has an exact double, signed zeros included, so comparing the widened bits is as
// strict as comparing the floats and lets one helper serve floats and double sums alike.
std::vector<double> Wide(const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); }

// The lambdas capture the arrays by value, since they run after this function has returned.
// Captured copies are const inside them, so whatever a kernel changes in place is copied once
// more, which also gives the next run the same start.
std::vector<KernelCase> Cases() {
    const std::vector<float> pairs = Values(2 * kBins, 1, false), other = Values(2 * kBins, 2, false);
    const std::vector<float> power = Values(kBins, 3, true), power2 = Values(kBins, 4, true);
    const std::vector<float> factor = Values(2 * kBins, 5, false);
    std::vector<float> weights = Values(kBins, 6, true);
    // A zero at every seventh weight makes sure that zero weights turn up regularly, beyond the
    // few that the random values bring.
    for (size_t k = 0; k < kBins; k += 7) weights[k] = 0.0f;
    // Denominators with runs of zeros, to carry values over them.
    std::vector<float> sparse = power2;
    for (size_t k = 0; k < kBins; ++k)
        if (k % 9 < 3) sparse[k] = 0.0f;

    // These three kernels have no variants, so they open the list; the loops below append the
    // kernels that come in several forms.
    std::vector<KernelCase> cases = {
        {"multiply",
         [=](const SpectralKernelSet& s) {
             // The kernel works in place, so it gets a fresh copy and the copy is the result.
             auto d = pairs;
             s.multiply(d.data(), factor.data(), d.size());
             return Wide(d);
         }},
        {"scalePairs",
         [=](const SpectralKernelSet& s) {
             auto d = pairs;
             s.scalePairs(d.data(), factor.data(), kBins);
             return Wide(d);
         }},
        {"crossSpectrum",
         [=](const SpectralKernelSet& s) {
             std::vector<float> out(2 * kBins);
             s.crossSpectrum(pairs.data(), other.data(), out.data(), kBins);
             return Wide(out);
         }},
    };
    for (bool magnitudes : {false, true}) {
        const std::string m = magnitudes ? " magnitudes" : "";
        cases.push_back({"blockPowers" + m, [=](const SpectralKernelSet& s) {
                             std::vector<float> out(kBins);
                             s.blockPowers(pairs.data(), out.data(), kBins, magnitudes);
                             return Wide(out);
                         }});
        for (bool vectorRule : {false, true}) {
            // runningCrossAverage has no magnitudes argument, so it is added in one of the two
            // outer passes; without this test the same case would be in the list twice.
            if (magnitudes)
                cases.push_back(
                    {"runningCrossAverage" + std::string(vectorRule ? " vector" : ""), [=](const SpectralKernelSet& s) {
                         auto avg = other;
                         auto avgPower = power;
                         std::vector<float> cross(2 * kBins);
                         // A second target with a count and rule of its own.
                         auto avg2 = pairs;
                         auto avgPower2 = power2;
                         std::vector<float> cross2(2 * kBins);
                         // The targets differ in count, 7 and 3, and have opposite rules. A kernel
                         // that used the first target's settings for both would give wrong values
                         // in the second.
                         const CrossAverageTarget targets[2] = {
                             {cross.data(), avg.data(), avgPower.data(), 7.0f, vectorRule},
                             {cross2.data(), avg2.data(), avgPower2.data(), 3.0f, !vectorRule}};
                         s.runningCrossAverage(pairs.data(), factor.data(), kBins, targets, 2, nullptr);
                         // What the kernel wrote is joined into one vector in a fixed order, so
                         // the index in a failure tells the array. With 1027 bins, values 0 to
                         // 2053 are the first average, 2054 to 3080 its powers, and the first
                         // cross spectrum starts at 3081.
                         for (const auto* part : {&avgPower, &cross, &avg2, &avgPower2, &cross2})
                             avg.insert(avg.end(), part->begin(), part->end());
                         return Wide(avg);
                     }});
            // The form without complex averages gets a null first pointer. It is listed with the
            // vector rule off, as there are no averaged pairs for that rule to work on.
            if (!vectorRule)
                cases.push_back({"runningAverage powers" + m, [=](const SpectralKernelSet& s) {
                                     auto avgPower = power;
                                     s.runningAverage(nullptr, avgPower.data(), pairs.data(), kBins, 7.0f, false,
                                                      magnitudes);
                                     return Wide(avgPower);
                                 }});
            cases.push_back({"runningAverage" + m + (vectorRule ? " vector" : ""), [=](const SpectralKernelSet& s) {
                                 auto avg = other;
                                 auto avgPower = power;
                                 s.runningAverage(avg.data(), avgPower.data(), pairs.data(), kBins, 7.0f, vectorRule,
                                                  magnitudes);
                                 avg.insert(avg.end(), avgPower.begin(), avgPower.end());
                                 return Wide(avg);
                             }});
        }
        for (bool fresh : {true, false}) {
            cases.push_back({"ringAverage" + m + (fresh ? " fresh" : ""), [=](const SpectralKernelSet& s) {
                                 // The sums start from arbitrary values rather than zero, so that
                                 // a kernel which ignored or cleared what it finds there would
                                 // differ from the baseline. The input is repeated by the modulo
                                 // where the sums need more values than it has.
                                 std::vector<double> sums(spectralkernels::RingSumDoubles(kBins));
                                 for (size_t i = 0; i < sums.size(); ++i)
                                     sums[i] = double(pairs[i % pairs.size()]) * 3.0;
                                 auto slot = other;
                                 auto slotPower = power;
                                 std::vector<float> avg(2 * kBins), avgPower(kBins);
                                 // A third has no exact binary form, so products with it are
                                 // rounded and a different order of operations can show in the
                                 // last bit.
                                 s.ringAverage(pairs.data(), slot.data(), slotPower.data(), sums.data(), avg.data(),
                                               avgPower.data(), kBins, 1.0 / 3.0, fresh, magnitudes);
                                 for (const auto* part : {&slot, &slotPower, &avgPower})
                                     avg.insert(avg.end(), part->begin(), part->end());
                                 std::vector<double> out = Wide(avg);
                                 // The sums are appended as the doubles they are; narrowing them
                                 // to float first would hide differences in their lower bits.
                                 out.insert(out.end(), sums.begin(), sums.end());
                                 return out;
                             }});
        }
    }
    for (bool fresh : {true, false}) {
        cases.push_back({std::string("ringAverage powers") + (fresh ? " fresh" : ""), [=](const SpectralKernelSet& s) {
                             std::vector<double> sums(spectralkernels::RingSumDoubles(kBins));
                             for (size_t i = 0; i < sums.size(); ++i) sums[i] = double(pairs[i % pairs.size()]) * 3.0;
                             // In this form the complex slot and the complex average are null, and
                             // the slot powers and the averaged powers are what remains. The sums
                             // are returned whole, so a change to their complex parts would be
                             // noticed too.
                             auto slotPower = power;
                             std::vector<float> avgPower(kBins);
                             s.ringAverage(pairs.data(), nullptr, slotPower.data(), sums.data(), nullptr,
                                           avgPower.data(), kBins, 1.0 / 3.0, fresh, false);
                             std::vector<double> out = Wide(slotPower);
                             for (float v : avgPower) out.push_back(v);
                             out.insert(out.end(), sums.begin(), sums.end());
                             return out;
                         }});
    }
    // Starting at 3 moves the range off the beginning of the array, so that loads begin in the
    // middle of what would be a vector when starting at 0.
    for (size_t from : {size_t(0), size_t(3)}) {
        cases.push_back({"peakIndex from " + std::to_string(from), [=](const SpectralKernelSet& s) {
                             auto ties = power;
                             ties[700] = ties[900] = 1e30f;  // the first of two equal peaks wins
                             // A spectrum of nothing but −1 has no positive value, which tests
                             // what the search gives when it finds no power. The third call below
                             // has seven bins, fewer than a vector of eight floats.
                             const std::vector<float> none(kBins, -1.0f);
                             return std::vector<double>{double(s.peakIndex(ties.data(), from, kBins - 2, 5)),
                                                        double(s.peakIndex(none.data(), from, kBins, 5)),
                                                        double(s.peakIndex(power.data(), from, from + 7, 5))};
                         }});
        cases.push_back({"sumPowers from " + std::to_string(from), [=](const SpectralKernelSet& s) {
                             // The four sums cover no weights, weights alone, weights with a
                             // second array, and an empty range, which must be handled without
                             // reading a bin.
                             std::vector<double> sums = {
                                 s.sumPowers(power.data(), from, kBins, 1.5f, nullptr, nullptr),
                                 s.sumPowers(power.data(), from, kBins - 5, 0.5f, weights.data(), nullptr),
                                 s.sumPowers(power.data(), from, kBins, 1.0f, weights.data(), power2.data()),
                                 s.sumPowers(power.data(), from, from, 1.0f, nullptr, nullptr)};
                             return sums;
                         }});
    }
    {
        // Finite powers over 60 binary orders, more than a double holds, so that a sum taken
        // in another order shows in its bits (NaNs and infinities would hide it), with zeros
        // and subnormals; every way of weighting, over ranges that start and end anywhere in a
        // vector.
        std::mt19937 random(21);
        std::uniform_real_distribution<float> near(0.5f, 2.0f), octaves(-30.0f, 30.0f);
        std::vector<float> finite(kBins), finiteWeights(kBins), finiteTotals(kBins);
        for (size_t k = 0; k < kBins; ++k) {
            // Bins 0, 37, 74 and so on are zero, bins 41, 82 and so on are subnormal, and the
            // others lie between 2^-31 and 2^31.
            finite[k] = k % 37 == 0 ? 0.0f : k % 41 == 0 ? 1e-41f : std::exp2(octaves(random)) * near(random);
            finiteWeights[k] = k % 7 == 0 ? 0.0f : near(random);
            finiteTotals[k] = near(random);
        }
        cases.push_back({"sumPowers of finite powers", [=](const SpectralKernelSet& s) {
                             // Three starts, five ends, two factors and the presence or absence of
                             // both weight arrays make 120 sums. Lengths of 15, 16 and 47 stop
                             // just short of 16 bins, exactly there, and 15 bins past two such
                             // steps.
                             std::vector<double> sums;
                             for (size_t from : {size_t(0), size_t(3), size_t(17)})
                                 for (size_t to : {from + 15, from + 16, from + 47, kBins - 1, kBins})
                                     for (float psd2 : {1.0f, 1.5f})
                                         for (const float* std : {(const float*)nullptr, finiteWeights.data()})
                                             for (const float* total : {(const float*)nullptr, finiteTotals.data()})
                                                 sums.push_back(s.sumPowers(finite.data(), from, to, psd2, std, total));
                             return sums;
                         }});
        // One largest value at every place of a 32-bin step and of the bins after the last
        // one, with equal values after it in its vector, the next vector and the next step
        // (the first wins) and a NaN before it.
        cases.push_back({"peakIndex at every place", [=](const SpectralKernelSet& s) {
                             std::vector<double> places;
                             for (size_t from : {size_t(0), size_t(5)})
                                 for (size_t peak = from; peak < kBins; ++peak) {
                                     // Every place near either end, every 29th between.
                                     if (peak >= from + 80 && peak + 40 < kBins && (peak - from) % 29 != 0) continue;
                                     auto values = finite;
                                     values[peak] = 3.0f;
                                     for (size_t after : {1, 9, 33})
                                         if (peak + after < kBins) values[peak + after] = 3.0f;
                                     if (peak > from) values[peak - 1] = std::numeric_limits<float>::quiet_NaN();
                                     places.push_back(double(s.peakIndex(values.data(), from, kBins, kBins)));
                                 }
                             return places;
                         }});
    }
    {
        // Peaks in noise, next to NaNs and infinities, on plateaus (equal neighbours are no peak)
        // and one bin wide at the ends of the range; ranges that end the vectors anywhere.
        std::vector<float> noise = Values(kBins, 8, true);
        // This makes steps seven bins wide at the levels 0, 1 and 2. Bins 203 to 209, for example,
        // give 203/7 = 29 and 29 % 3 = 2. Inside a step a bin has an equal neighbour within reach,
        // so none of them is a peak.
        for (size_t k = 200; k < 260; ++k) noise[k] = float((k / 7) % 3);
        // Two equal values side by side, larger than the finite random ones, must cancel each
        // other: neither is strictly above its neighbour.
        noise[300] = noise[301] = 1e30f;
        noise[400] = std::numeric_limits<float>::infinity();
        cases.push_back({"localPeaks", [=](const SpectralKernelSet& s) {
                             std::vector<double> out;
                             // The kernel compares a bin with five neighbours on each side, so a
                             // range may not start before bin 5 nor end after kBins − 5. The
                             // starts 300 and 400 put the equal pair and the infinity at the very
                             // beginning of a range.
                             for (size_t from : {size_t(5), size_t(6), size_t(13), size_t(300), size_t(400)}) {
                                 // The ends give an empty range, a single bin, lengths of 8 and 9
                                 // around one vector of eight, 31 bins, and a range up to the last
                                 // bin allowed.
                                 for (size_t to : {from, from + 1, from + 8, from + 9, from + 31, kBins - 5}) {
                                     std::vector<uint32_t> peaks(kBins, 7);
                                     const size_t found = s.localPeaks(noise.data(), from, to, peaks.data());
                                     // The count goes in before the indices, so that a peak
                                     // missing from one range cannot be made up for by an extra
                                     // one in the next.
                                     out.push_back(double(found));
                                     // Entries past the count are left out: a set may use that
                                     // space as it likes, and its content is not part of the
                                     // result.
                                     out.insert(out.end(), peaks.begin(), peaks.begin() + found);
                                 }
                             }
                             return out;
                         }});
    }
    // The ratios' dB values differ between the sets as every dB conversion may; they are
    // checked against the set's own conversion of the stored values.
    for (bool onlyGrow : {false, true}) {
        const std::string g = onlyGrow ? " growing" : "";
        cases.push_back(
            {"coherence" + g, [=](const SpectralKernelSet& s) {
                 // Both runs start from the same stored values, as the kernel may read what is
                 // already there. They differ in the dB pointer, and asking for decibels must not
                 // change the stored ratios.
                 auto stored = power2;
                 s.coherence(pairs.data(), power.data(), sparse.data(), stored.data(), nullptr, kBins, onlyGrow);
                 auto withDb = power2;
                 std::vector<float> db(kBins), expectedDb(kBins);
                 s.coherence(pairs.data(), power.data(), sparse.data(), withDb.data(), db.data(), kBins, onlyGrow);
                 // The expected decibels come from the same set's powersToDb, applied to the
                 // ratios it has just stored, which ties the combined form to the separate one
                 // without comparing decibels between sets.
                 s.powersToDb(withDb.data(), expectedDb.data(), kBins);
                 ExpectSameValues(Wide(withDb), Wide(stored));
                 ExpectSameValues(Wide(db), Wide(expectedDb));
                 // The stored ratios alone go back to be compared with the baseline; the decibels
                 // have been checked here, within the set.
                 return Wide(stored);
             }});
        cases.push_back({"transferMagnitude" + g, [=](const SpectralKernelSet& s) {
                             auto stored = power2;
                             // The same two runs as for coherence, except that this ratio takes
                             // the power of one channel. Its denominators are the array with runs
                             // of zeros.
                             s.transferMagnitude(pairs.data(), sparse.data(), stored.data(), nullptr, kBins, onlyGrow);
                             auto withDb = power2;
                             std::vector<float> db(kBins), expectedDb(kBins);
                             s.transferMagnitude(pairs.data(), sparse.data(), withDb.data(), db.data(), kBins,
                                                 onlyGrow);
                             s.powersToDb(withDb.data(), expectedDb.data(), kBins);
                             ExpectSameValues(Wide(withDb), Wide(stored));
                             ExpectSameValues(Wide(db), Wide(expectedDb));
                             return Wide(stored);
                         }});
    }
    return cases;
}

TEST(SpectralKernels, EverySetGivesTheBaselinesBits) {
    // The baseline is the reference for bits, not for correctness. The tests further down check
    // the baseline's rules against loops written out or against double arithmetic.
    const SpectralKernelSet& baseline = BaselineSpectralKernels();
    // The vector returned by Cases() lives until the loop ends, so the reference to each case
    // stays valid.
    for (const KernelCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Computed once for each case, and inside the trace of the case name, because some runs
        // contain checks of their own that can already fail here.
        const std::vector<double> expected = c.run(baseline);
        for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
            SCOPED_TRACE(set->name);
            ExpectSameValues(c.run(*set), expected);
        }
    }
}

TEST(SpectralKernels, LocalPeaksStandAboveTheirFiveNeighboursOnEachSide) {
    // The baseline, which the other sets reproduce, against the definition written out.
    const std::vector<float> v = {0, 1, 2, 3, 4, 9, 4, 3, 2, 1, 0, 5, 5, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 7,
                                  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Found by the rule itself: a bin is a peak if it is strictly larger than ten neighbours. Bin
    // 5, with 9 between 0 to 4 and 4 to 0, qualifies.
    std::vector<uint32_t> expected;
    // The form j + 5 < size keeps v[j + d] inside the vector and gives the same range as the from
    // and to passed to the kernel below.
    for (size_t j = 5; j + 5 < v.size(); ++j) {
        bool peak = true;
        for (size_t d = 1; d <= 5; ++d) peak = peak && v[j] > v[j - d] && v[j] > v[j + d];
        if (peak) expected.push_back(uint32_t(j));
    }
    // 24 lies six bins from the larger 18, out of reach; 11 and 12 are equal, neither a peak.
    ASSERT_EQ(expected, (std::vector<uint32_t>{5, 18, 24}));
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        SCOPED_TRACE(set->name);
        std::vector<uint32_t> peaks(v.size());
        // The kernel gets a buffer as long as the input, since it is not told a capacity, and
        // returns how many entries it wrote. The resize then cuts the rest off, so that the
        // vectors can be compared whole.
        peaks.resize(set->localPeaks(v.data(), 5, v.size() - 5, peaks.data()));
        EXPECT_EQ(peaks, expected);
    }
}

TEST(SpectralKernels, CrossAverageIsTheCrossSpectrumAveragedByTheRunningRule) {
    const std::vector<float> a = Values(2 * kBins, 11, false), b = Values(2 * kBins, 12, false);
    const std::vector<float> startPairs = Values(2 * kBins, 13, false), startPower = Values(kBins, 14, true);
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        for (bool vectorRule : {false, true}) {
            SCOPED_TRACE(std::string(set->name) + (vectorRule ? " vector" : ""));
            // Into one target, and into two with different counts and rules: each must be what
            // the two steps give it.
            std::vector<float> cross[2] = {std::vector<float>(2 * kBins), std::vector<float>(2 * kBins)};
            // These are the starting values and stay unchanged: the kernel works on the copies
            // avgNow and powerNow, and the two separate steps start again from here for each
            // target.
            const std::array<std::vector<float>, 2> avg = {startPairs, Values(2 * kBins, 16, false)};
            const std::array<std::vector<float>, 2> avgPower = {startPower, Values(kBins, 15, true)};
            const float counts[2] = {5.0f, 2.0f};
            const bool rules[2] = {vectorRule, !vectorRule};
            std::vector<float> expectedCross(2 * kBins);
            // The first of the two steps, done once for each rule by the set under test. It serves
            // both targets, since the cross spectrum does not depend on a target's count or rule.
            set->crossSpectrum(a.data(), b.data(), expectedCross.data(), kBins);
            for (size_t targetCount : {size_t(1), size_t(2)}) {
                // Fresh copies for each target count; otherwise the run with two targets would
                // start from averages that the run with one had already moved.
                auto avgNow = avg, powerNow = avgPower;
                CrossAverageTarget targets[2];
                // Both entries are filled even when one target is passed; the count given to the
                // kernel decides how many it uses.
                for (size_t t = 0; t < 2; ++t)
                    targets[t] = {cross[t].data(), avgNow[t].data(), powerNow[t].data(), counts[t], rules[t]};
                set->runningCrossAverage(a.data(), b.data(), kBins, targets, targetCount, nullptr);
                for (size_t t = 0; t < targetCount; ++t) {
                    SCOPED_TRACE(std::to_string(targetCount) + " targets, target " + std::to_string(t));
                    auto expectedAvg = avg[t], expectedPower = avgPower[t];
                    // The second step. The final true averages magnitudes, which is the form that
                    // the combined kernel has to match.
                    set->runningAverage(expectedAvg.data(), expectedPower.data(), expectedCross.data(), kBins,
                                        counts[t], rules[t], true);
                    ExpectSameValues(Wide(cross[t]), Wide(expectedCross));
                    ExpectSameValues(Wide(avgNow[t]), Wide(expectedAvg));
                    ExpectSameValues(Wide(powerNow[t]), Wide(expectedPower));
                }
            }
        }
    }
}

TEST(SpectralKernels, ChannelsAveragedInTheCrossPassGetTheBitsOfTheirOwnRunningAverage) {
    // The channels' powers taken along in the cross spectrum's pass: each channel and each
    // target as the separate passes leave them, over counts that end inside a vector, with
    // one and two targets, either rule, channels of their own counts, powers or magnitudes;
    // and the same bits from every set.
    const std::vector<float> a = Values(2 * kBins, 41, false), b = Values(2 * kBins, 42, false);
    const std::vector<float> startPairs = Values(2 * kBins, 43, false), startPower = Values(kBins, 44, true);
    const std::vector<float> startA = Values(kBins, 45, true), startB = Values(kBins, 46, true);
    struct Case {
        // Bins to process. The arrays hold kBins whatever the count, so there is room behind it in
        // which a stray write can be seen.
        size_t count, targetCount;
        bool vectorRule, magnitudesA, magnitudesB;
        bool secondRule;  // the second target's rule
    };
    const Case cases[] = {{1, 2, false, false, false, true},      {7, 2, true, false, false, false},
                          {8, 1, false, false, true, true},       {15, 2, false, true, false, true},
                          {17, 1, true, false, false, false},     {kBins, 2, false, false, false, true},
                          {kBins, 2, true, true, true, false},    {kBins - 8, 1, false, false, false, true},
                          {kBins, 2, false, false, false, false}, {kBins - 3, 2, false, false, false, false},
                          {kBins, 2, false, true, false, false}};
    // What the kernels write, from the same start for each run; all of it, for comparing sets.
    struct Arrays {
        std::vector<float> cross[2], avg[2], power[2], powerA, powerB;
        // Joins the arrays whole, including the bins behind count and the second target when a
        // case has one. Those must keep their starting values, so a write there by one of the
        // compared runs counts as a difference.
        std::vector<double> All() const {
            std::vector<double> all = Wide(powerA);
            for (size_t t = 0; t < 2; ++t)
                for (const auto* part : {&cross[t], &avg[t], &power[t]}) {
                    const std::vector<double> wide = Wide(*part);
                    all.insert(all.end(), wide.begin(), wide.end());
                }
            const std::vector<double> wideB = Wide(powerB);
            all.insert(all.end(), wideB.begin(), wideB.end());
            return all;
        }
    };
    // Values is seeded, so every call gives the same arrays. The combined and the separate run,
    // and the runs of different sets, can therefore be compared directly.
    auto start = [&] {
        return Arrays{{std::vector<float>(2 * kBins), std::vector<float>(2 * kBins)},
                      {startPairs, Values(2 * kBins, 47, false)},
                      {startPower, Values(kBins, 48, true)},
                      startA,
                      startB};
    };
    // One entry per case, filled by the first set and used as the reference for those that follow.
    std::vector<std::vector<double>> firstSetResults;
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(set->name) + " case " + std::to_string(i));
            Arrays together = start(), apart = start();
            // Points both targets into the given arrays, with counts of 7 and 3. Combined and
            // separate runs get their targets through it, so they cannot differ in settings by
            // accident.
            auto targetsOf = [&](Arrays& arrays, CrossAverageTarget(&targets)[2]) {
                for (size_t t = 0; t < 2; ++t)
                    targets[t] = {arrays.cross[t].data(), arrays.avg[t].data(), arrays.power[t].data(), t ? 3.0f : 7.0f,
                                  t ? c.secondRule : c.vectorRule};
            };
            CrossAverageTarget targets[2], apartTargets[2];
            targetsOf(together, targets);
            targetsOf(apart, apartTargets);
            // The first entry belongs to the spectrum a and the second to b, as the separate
            // averages below show. Counts of 5 and 2 differ from each other and from the targets'
            // counts, so a mixed-up count changes the powers.
            const PowerAverageTarget channels[2] = {{together.powerA.data(), 5.0f, c.magnitudesA},
                                                    {together.powerB.data(), 2.0f, c.magnitudesB}};
            set->runningCrossAverage(a.data(), b.data(), c.count, targets, c.targetCount, channels);
            // The separate way: the same cross pass without channels, then one powers-only average
            // for each channel with the count and magnitude setting it has above.
            set->runningCrossAverage(a.data(), b.data(), c.count, apartTargets, c.targetCount, nullptr);
            set->runningAverage(nullptr, apart.powerA.data(), a.data(), c.count, 5.0f, false, c.magnitudesA);
            set->runningAverage(nullptr, apart.powerB.data(), b.data(), c.count, 2.0f, false, c.magnitudesB);

            ExpectSameValues(together.All(), apart.All());
            // This holds only while the first set runs. It adds one result per case, so from the
            // second set on the list is full and case i is found at index i.
            if (firstSetResults.size() < std::size(cases))
                firstSetResults.push_back(together.All());
            else
                ExpectSameValues(together.All(), firstSetResults[i]);
        }
    }
}

TEST(SpectralKernels, AveragingThePowersAloneGivesThePowersOfTheWholeAveraging) {
    // The forms without the complex values leave those values and their sums alone and give
    // every power exactly as the whole form does.
    const std::vector<float> block = Values(2 * kBins, 21, false), startPairs = Values(2 * kBins, 22, false);
    const std::vector<float> startPower = Values(kBins, 23, true);
    std::vector<double> startSums(spectralkernels::RingSumDoubles(kBins));
    // Nonzero starting sums make it visible if the powers-only form clears or changes the complex
    // parts, which it has to leave as they are.
    for (size_t i = 0; i < startSums.size(); ++i) startSums[i] = double(startPairs[i % startPairs.size()]) * 5.0;
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        for (bool magnitudes : {false, true}) {
            SCOPED_TRACE(std::string(set->name) + (magnitudes ? " magnitudes" : ""));
            auto avg = startPairs, avgPower = startPower, powersOnly = startPower;
            // The whole form and the powers-only form start from equal powers and take the same
            // block, count and magnitude setting; the null pointer is the one difference.
            set->runningAverage(avg.data(), avgPower.data(), block.data(), kBins, 6.0f, false, magnitudes);
            set->runningAverage(nullptr, powersOnly.data(), block.data(), kBins, 6.0f, false, magnitudes);
            ExpectSameValues(Wide(powersOnly), Wide(avgPower));
            for (bool fresh : {true, false}) {
                // The sums are copied for both forms, because each adds to them in place and the
                // second must not start from what the first left.
                auto sums = startSums, sumsPowersOnly = startSums;
                auto slot = startPairs, slotPower = startPower, slotPowerOnly = startPower;
                std::vector<float> ringAvg(2 * kBins), ringPower(kBins), ringPowerOnly(kBins);
                set->ringAverage(block.data(), slot.data(), slotPower.data(), sums.data(), ringAvg.data(),
                                 ringPower.data(), kBins, 0.25, fresh, magnitudes);
                set->ringAverage(block.data(), nullptr, slotPowerOnly.data(), sumsPowersOnly.data(), nullptr,
                                 ringPowerOnly.data(), kBins, 0.25, fresh, magnitudes);
                ExpectSameValues(Wide(ringPowerOnly), Wide(ringPower));
                ExpectSameValues(Wide(slotPowerOnly), Wide(slotPower));
                // The parts of a bin's sums are reached through RingSumIndex, so this check does
                // not depend on how they are laid out in memory.
                for (size_t k = 0; k < kBins; ++k) {
                    using namespace spectralkernels;
                    // Power parts must agree with the whole form. Comparing bytes is stricter than
                    // ExpectSameValues, since here even a NaN has to have the same bits.
                    for (RingSumPart part : {kSumPower, kFixPower})
                        ASSERT_EQ(std::memcmp(&sumsPowersOnly[RingSumIndex(k, part)], &sums[RingSumIndex(k, part)], 8),
                                  0)
                            << k;
                    // Complex parts are compared with the starting sums, not with the whole
                    // form's: not touching them is what is asked for.
                    for (RingSumPart part : {kSumRe, kSumIm, kFixRe, kFixIm})
                        ASSERT_EQ(
                            std::memcmp(&sumsPowersOnly[RingSumIndex(k, part)], &startSums[RingSumIndex(k, part)], 8),
                            0)
                            << k;
                }
            }
        }
    }
}

TEST(SpectralKernels, ABlockKeptInNoSlotGivesTheSumsAndAveragesOfABlockKeptInAFreshOne) {
    const std::vector<float> block = Values(2 * kBins, 24, false), startPairs = Values(2 * kBins, 25, false);
    std::vector<double> startSums(spectralkernels::RingSumDoubles(kBins));
    for (size_t i = 0; i < startSums.size(); ++i) startSums[i] = double(startPairs[i % startPairs.size()]) * 3.0;
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        for (bool withPairs : {false, true}) {
            for (bool magnitudes : {false, true}) {
                SCOPED_TRACE(std::string(set->name) + (withPairs ? " pairs" : " powers") +
                             (magnitudes ? " magnitudes" : ""));
                // Both runs start from equal sums. The first stores the block in a slot marked as
                // fresh, the second gets null for both slot pointers and must still reach the same
                // sums and averages.
                auto keptSums = startSums, sums = startSums;
                std::vector<float> slot(2 * kBins), slotPower(kBins);
                std::vector<float> keptAvg(2 * kBins), keptPower(kBins), avg(2 * kBins), power(kBins);
                set->ringAverage(block.data(), withPairs ? slot.data() : nullptr, slotPower.data(), keptSums.data(),
                                 withPairs ? keptAvg.data() : nullptr, keptPower.data(), kBins, 1.0 / 3.0, true,
                                 magnitudes);
                set->ringAverage(block.data(), nullptr, nullptr, sums.data(), withPairs ? avg.data() : nullptr,
                                 power.data(), kBins, 1.0 / 3.0, true, magnitudes);
                ExpectSameValues(Wide(power), Wide(keptPower));
                // In the form without pairs both vectors are still filled with zeros, so this
                // comparison has something to say only when pairs are averaged.
                ExpectSameValues(Wide(avg), Wide(keptAvg));
                ASSERT_EQ(std::memcmp(sums.data(), keptSums.data(), sums.size() * sizeof(double)), 0);
            }
        }
    }
}

TEST(SpectralKernels, RingStepsOfAnyLengthGiveTheBaselinesBitsBlockAfterBlock) {
    // Lengths that end before the first group, on a group's end and anywhere inside one; every
    // form of the step, three blocks in a row so that what one leaves in the sums and slots is
    // what the next starts from.
    const SpectralKernelSet& baseline = BaselineSpectralKernels();
    const std::vector<float> startPairs = Values(2 * kBins, 33, false);
    // Combinations of averaging complex values, keeping the block in a slot, a fresh slot, and
    // magnitudes. The forms that keep no slot are all marked fresh.
    const struct Form {
        bool withPairs, keep, fresh, magnitudes;
    } forms[] = {
        {true, true, true, false},   {true, true, false, true},   {true, false, true, true},
        {false, true, true, false},  {false, true, false, false}, {false, false, true, false},
        {false, false, true, true},  {true, true, false, false},
    };
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        // A count of 0 must write nothing, and the small counts leave different remainders after
        // groups of four or eight bins.
        for (size_t count : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(7), size_t(8), size_t(9),
                             size_t(12), size_t(13), kBins}) {
            for (const Form& f : forms) {
                SCOPED_TRACE(std::string(set->name) + " count " + std::to_string(count) +
                             (f.withPairs ? " pairs" : " powers") + (f.keep ? " kept" : "") +
                             (f.fresh ? " fresh" : "") + (f.magnitudes ? " magnitudes" : ""));
                std::vector<double> sums(spectralkernels::RingSumDoubles(count));
                for (size_t i = 0; i < sums.size(); ++i) sums[i] = double(startPairs[i % startPairs.size()]) * 3.0;
                std::vector<float> slot(startPairs.begin(), startPairs.begin() + 2 * count),
                    slotPower(startPairs.begin(), startPairs.begin() + count);
                std::vector<float> avg(2 * count), power(count);
                // The baseline gets a full set of copies, so that each side goes on from its own
                // results through the three blocks.
                auto expectedSums = sums;
                auto expectedSlot = slot, expectedSlotPower = slotPower, expectedAvg = avg, expectedPower = power;
                for (unsigned block = 0; block < 3; ++block) {
                    SCOPED_TRACE("block " + std::to_string(block));
                    // The seed changes with the block, 34 to 36, so an error that cancels out on
                    // repeated data would still show.
                    const std::vector<float> pairs = Values(2 * count, 34 + block, false);
                    // The reciprocals are 1/3, 1/4 and 1/5, as if one more block were averaged
                    // each time.
                    const double reciprocal = 1.0 / double(block + 3);
                    // Runs one step on whichever arrays it is given, so that the set and the
                    // baseline cannot get different arguments.
                    auto step = [&](const SpectralKernelSet& s, std::vector<float>& sl, std::vector<float>& slp,
                                    std::vector<double>& su, std::vector<float>& av, std::vector<float>& pw) {
                        // Pointers are null where the form leaves something out. A step without a
                        // slot is passed as fresh, since there are no earlier slot values to take
                        // into account.
                        s.ringAverage(pairs.data(), f.keep && f.withPairs ? sl.data() : nullptr,
                                      f.keep ? slp.data() : nullptr, su.data(), f.withPairs ? av.data() : nullptr,
                                      pw.data(), count, reciprocal, f.fresh || !f.keep, f.magnitudes);
                    };
                    step(*set, slot, slotPower, sums, avg, power);
                    step(baseline, expectedSlot, expectedSlotPower, expectedSums, expectedAvg, expectedPower);
                    // Checked after each block rather than at the end, so the trace names the
                    // block where a difference first appears.
                    ExpectSameValues(Wide(power), Wide(expectedPower));
                    ExpectSameValues(Wide(avg), Wide(expectedAvg));
                    ExpectSameValues(Wide(slot), Wide(expectedSlot));
                    ExpectSameValues(Wide(slotPower), Wide(expectedSlotPower));
                    ExpectSameValues(sums, expectedSums);
                }
            }
        }
    }
}

// The peak hold as a branching loop, the obvious form: a bin holds the larger of its live and
// averaged display values (dB plus the unit's offset); a held value at or below it is renewed,
// a larger one falls by the decay once expired, but not below it.
void BranchingPeakHold(const float* live, const float* averaged, float offset, float* held, uint64_t* expiry,
                       size_t count, uint64_t now, uint64_t renewedExpiry, float decay) {
    for (size_t k = 0; k < count; ++k) {
        // The held values include the offset, so it is added before the comparison. It is added to
        // both inputs separately, and a kernel has to round in the same places to reach the same
        // bits.
        const float l = live[k] + offset, a = averaged[k] + offset;
        // If the comparison is false, the averaged value is taken. A NaN in live is thus dropped,
        // a NaN in averaged is kept, and of two zeros with different signs the averaged one wins.
        const float m = l > a ? l : a;
        // Equality renews the expiry too, so a steady level does not start to fall. The test is
        // false when either side is NaN, and such a bin goes on to the expiry check.
        if (held[k] <= m) {
            held[k] = m;
            expiry[k] = renewedExpiry;
        } else if (now > expiry[k]) {
            // Example with a decay of 2: a held −10 over a current −11 falls to −12 and is lifted
            // back to −11. The expiry is not renewed here, so the next call renews the bin as
            // equal or lets it fall further. A held NaN stays NaN.
            held[k] -= decay;
            if (m > held[k]) held[k] = m;
        }
    }
}

TEST(SpectralKernels, PeakHoldGivesTheBitsOfTheBranchingForm) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // The largest 64-bit value has its top bit set. A kernel that compared expiries as signed
    // numbers would read it as −1 and let a peak fall that should be held.
    constexpr uint64_t now = 5000, forever = std::numeric_limits<uint64_t>::max();
    // dB values around each other (so that every way is taken) with the unusual ones mixed in:
    // NaN, ±∞, −999 (no power), subnormals, signed zeros; expiries before, at and after now.
    std::mt19937 random(31);
    std::uniform_real_distribution<float> level(-120.0f, 20.0f);
    const float unusual[] = {nan, inf, -inf, -999.0f, 1e-41f, -1e-41f, 0.0f, -0.0f};
    const uint64_t expiries[] = {0, now - 1, now, now + 1, forever};
    // About one value in six is an unusual one. The generator is captured by reference, so
    // successive calls give different values.
    auto values = [&](size_t n) {
        std::vector<float> v(n);
        for (float& x : v) x = random() % 6 == 0 ? unusual[random() % 8] : level(random);
        return v;
    };
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        // Lengths around the vector widths, so that every loop's remainder runs too.
        for (size_t n : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 64, 1027}) {
            // The last offset is subnormal, so adding it to a zero gives a subnormal sum; a kernel
            // that flushed such results to zero would differ.
            for (float offset : {0.0f, 93.9794f, -1e-41f}) {
                SCOPED_TRACE(std::string(set->name) + " n=" + std::to_string(n) + " offset=" + std::to_string(offset));
                const std::vector<float> live = values(n), averaged = values(n), startHeld = values(n);
                std::vector<uint64_t> startExpiry(n);
                // Drawn from five values around now. An expiry equal to now has not passed yet,
                // because the comparison is strictly greater.
                for (uint64_t& e : startExpiry) e = expiries[random() % 5];
                auto held = startHeld, expectedHeld = startHeld;
                auto expiry = startExpiry, expectedExpiry = startExpiry;
                // Renewed bins get an expiry of 6000, which is none of the starting ones, so a
                // wrongly renewed or wrongly kept bin is noticed by its expiry even where the held
                // values agree.
                set->peakHold(live.data(), averaged.data(), offset, held.data(), expiry.data(), n, now, now + 1000,
                              2.0f);
                BranchingPeakHold(live.data(), averaged.data(), offset, expectedHeld.data(), expectedExpiry.data(), n,
                                  now, now + 1000, 2.0f);
                ExpectSameValues(Wide(held), Wide(expectedHeld));
                EXPECT_EQ(expiry, expectedExpiry);
            }
        }
    }
}

// Distance in units in the last place between two finite floats of the same sign.
int64_t UlpDistance(float a, float b) {
    int32_t ia, ib;
    // Copying the bytes is the well-defined way to read a float's bits; a pointer cast would break
    // the aliasing rules.
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    // Bits of positive floats rise with the value, so neighbouring floats differ by 1. Negative
    // ones are mirrored below zero, which puts −0.0 and 0.0 both at 0. The work is done in 64 bits
    // because the difference of two such numbers may not fit in 32.
    const int64_t oa = ia < 0 ? -int64_t(ia & 0x7fffffff) : ia, ob = ib < 0 ? -int64_t(ib & 0x7fffffff) : ib;
    return oa > ob ? oa - ob : ob - oa;
}

TEST(SpectralKernels, DecibelsLieWithinTwoUnitsInTheLastPlaceOfTheCorrectlyRoundedValue) {
    // A sweep through every exponent (every 2^11-th float), dense runs around 1 and the
    // boundaries of the conversion's table, and the edge values.
    std::vector<float> powers;
    // Starts at the smallest subnormal and stops before infinity, at 0x7f800000. With 2^23 floats
    // to an exponent, a step of 2048 takes 4096 from each.
    for (uint32_t b = 1; b < 0x7f800000u; b += 2048) {
        float x;
        std::memcpy(&x, &b, 4);
        powers.push_back(x);
    }
    // 40001 values around each centre, one to two units in the last place apart. Around 1 the
    // decibels themselves approach 0, about 5.2e-7 for the next float above 1, so an absolute
    // error that is harmless elsewhere would be many units here.
    for (float centre : {1.0f, 0.69921875f, 0.76171875f, 0.94921875f, 1.0234375f, 1.3984375f, 2.0f, 0.5f})
        for (int i = -20000; i <= 20000; ++i) powers.push_back(centre + float(i) * (centre * FLT_EPSILON));
    for (float edge : {FLT_MIN, FLT_MAX, FLT_TRUE_MIN, 1e-40f, 10.0f, 100.0f, 1e10f}) powers.push_back(edge);

    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        SCOPED_TRACE(set->name);
        std::vector<float> db(powers.size());
        set->powersToDb(powers.data(), db.data(), powers.size());
        int64_t worst = 0;
        for (size_t i = 0; i < powers.size(); ++i) {
            // Computed in double and rounded once at the end, so its own error is far smaller than
            // the two units allowed.
            const float expected = float(10.0 * std::log10(double(powers[i])));
            const int64_t d = UlpDistance(db[i], expected);
            worst = d > worst ? d : worst;
            if (d > 2) ADD_FAILURE() << "power " << powers[i] << " gives " << db[i] << ", not " << expected;
        }
        EXPECT_LE(worst, 2);

        // Powers that are exact decades and 1 give exact decibels; no power gives −999, +∞
        // stays +∞.
        const std::vector<float> edges = {1.0f,  10.0f, 100.0f,        0.0f,
                                          -0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
        // Compared with == through the vectors, which works because no expected value is NaN: the
        // NaN input has to come out as −999, as do zeros and negative powers.
        const std::vector<float> expected = {0.0f,    10.0f,   20.0f,   -999.0f,
                                             -999.0f, -999.0f, -999.0f, std::numeric_limits<float>::infinity()};
        std::vector<float> out(edges.size());
        set->powersToDb(edges.data(), out.data(), edges.size());
        EXPECT_EQ(out, expected);
    }
}

TEST(SpectralKernels, RatiosLieWithinThreeUnitsInTheLastPlaceOfTheDoubleForm) {
    // Pairs and powers over the whole range of floats, so that squares and products in float
    // overflow and underflow in places: the ratio must still be the double form's, rounded.
    std::mt19937 random(21);
    // Powers of ten from −44 to 34. At the upper end a square is 1e68, beyond a float but well
    // inside a double; at the lower end 1e-44 is still a nonzero subnormal, so no denominator is
    // zero.
    std::uniform_real_distribution<float> exponent(-44.0f, 34.0f), unit(-1.0f, 1.0f);
    const size_t n = 40000;
    std::vector<float> pairs(2 * n), powerA(n), powerB(n);
    for (size_t k = 0; k < n; ++k) {
        // Mostly values of one signal (a cross spectrum no larger than its channels allow),
        // every fourth bin anything at all.
        const bool any = k % 4 == 0;
        const float a = exponent(random);
        // Usually within four decades of the first channel, and clamped so that it does not leave
        // the range that keeps powers finite and nonzero.
        const float b = any ? exponent(random) : std::clamp(a + 4.0f * unit(random), -44.0f, 34.0f);
        powerA[k] = std::pow(10.0f, a);
        powerB[k] = std::pow(10.0f, b);
        // The two roots are taken before multiplying, because the product of the powers could
        // overflow a float: 1e34 times 1e34 does, 1e17 times 1e17 does not.
        const float scale = any ? std::pow(10.0f, exponent(random)) : std::sqrt(powerA[k]) * std::sqrt(powerB[k]);
        pairs[2 * k] = scale * unit(random);
        pairs[2 * k + 1] = scale * unit(random);
        // Now and then the pair is exactly zero, for which the ratio has to be exactly or almost
        // exactly 0.
        if (k % 97 == 0) pairs[2 * k] = pairs[2 * k + 1] = 0.0f;
    }
    auto check = [](const char* what, const std::vector<float>& got, const std::vector<double>& exact) {
        int64_t worst = 0;
        for (size_t k = 0; k < got.size(); ++k) {
            const float expected = float(exact[k]);
            // A ratio too large for a float becomes infinite when rounded. Distances in units have
            // no meaning there, so the kernel must give the same infinity.
            if (!std::isfinite(expected)) {
                if (got[k] != expected) ADD_FAILURE() << what << " " << k << ": " << got[k] << " not " << expected;
                continue;
            }
            const int64_t d = UlpDistance(got[k], expected);
            worst = d > worst ? d : worst;
            if (d > 3) ADD_FAILURE() << what << " " << k << ": " << got[k] << " not " << expected;
        }
        EXPECT_LE(worst, 3) << what;
    };
    std::vector<double> coherence(n), transfer(n);
    for (size_t k = 0; k < n; ++k) {
        // Widened before multiplying, so that squares and products of these ranges neither
        // overflow nor underflow; with float operands the reference would have the very errors it
        // is to reveal.
        const double re = pairs[2 * k], im = pairs[2 * k + 1], a = powerA[k], b = powerB[k];
        coherence[k] = (re * re + im * im) / (a * b);
        // The transfer ratio divides by the second channel's power squared, so powerA plays no
        // part in it and is not passed to that kernel.
        transfer[k] = (re * re + im * im) / (b * b);
    }
    for (const SpectralKernelSet* set : AvailableSpectralKernels()) {
        SCOPED_TRACE(set->name);
        std::vector<float> stored(n);
        set->coherence(pairs.data(), powerA.data(), powerB.data(), stored.data(), nullptr, n, false);
        check("coherence", stored, coherence);
        // The buffer still holds the coherences. With the final argument false, the new ratios
        // must replace them whether they are larger or smaller.
        set->transferMagnitude(pairs.data(), powerB.data(), stored.data(), nullptr, n, false);
        check("transfer", stored, transfer);
    }
}

}  // namespace
