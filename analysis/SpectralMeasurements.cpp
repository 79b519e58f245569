// Single-value readings of a spectrum: peaks, minimum, peak-hold readings, total power with a
// frequency weighting, and the distortion and noise figures (THD, THD+N, SNR, SINAD, SFDR, IMD,
// half-power bandwidth).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "analysis/BinDisplayValues.h"
#include "analysis/SpectralArrays.h"
#include "analysis/SpectralKernels.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/TCubicSpline.h"

namespace {

// Single numbers are worked out on demand from the averaged powers, the octave bands or the held
// peaks; what stays behind is scratch data, namely the interpolated frequencies and the weighting
// tables. Narrowband peak searches go through RankPeaks, PeakFrequency turns a chosen bin into
// hertz, and the THD+N, SNR and SINAD figures read powers back at that frequency. Bounds are bins
// or bands depending on the octave mode. A reading that cannot be made comes back as 0 or as a
// large negative number, and the value differs between methods. Ranks run from 0 to kMaxRank, so a
// full pick array holds kMaxRank + 1 entries.
constexpr unsigned kMaxRank = 10;

// 10·log10 of a power, −999 for a value that is not positive.
double Db(double v) { return v > 0.0 ? 10.0 * std::log10(v) : -999.0; }

// THD from the fundamental's power p1 at bin k: each harmonic h from 2 on contributes the
// largest power within 2h bins of h·k, among bins strictly between `below` and `above`.
float HarmonicDistortion(const float* power, double p1, long k, unsigned harmonics, long below, long above) {
    double sum = 0.0;
    for (unsigned h = 2; h <= harmonics; ++h) {
        double largest = 0.0;
        // An error in the fundamental's bin grows with the harmonic number, so the search window
        // grows too: k = 100 and h = 3 look at bins 294 to 306.
        const long centre = long(h) * k, reach = 2 * long(h);
        for (long j = std::max(centre - reach, below + 1); j <= centre + reach && j < above; ++j)
            largest = std::max(largest, double(power[j]));
        sum += largest;
    }
    // The ratio of amplitudes in percent: harmonic powers adding up to 0.0001 of p1 give 1 %. The
    // caller must rule out p1 = 0 first.
    return float(std::sqrt(sum) * 100.0 / std::sqrt(p1));
}

}  // namespace

// --- Peaks -------------------------------------------------------------------------------------

unsigned TSpectralData::GetPeakBin() const {
    // Narrowband mode hands back the stored peak bin without a search; only bands are scanned
    // here. Equal bands resolve to the lowest one, and if no band exceeds −999 the first valid
    // band is returned.
    if (!IsOctaveMode()) return m_PeakBin;
    unsigned best = GetFirstValidBand();
    float bestValue = -999.0f;
    for (unsigned k = GetFirstValidBand(); k < m_NumBands; ++k) {
        const float v = GetValue(k, false);
        if (v > bestValue) {
            bestValue = v;
            best = k;
        }
    }
    return best;
}

float TSpectralData::GetPeakFrequency() const {
    if (IsOctaveMode()) return BinToFrequency(GetPeakBin());
    return PeakFrequency(m_PeakBin);
}

// The frequency of a picked bin: interpolated between bins for the Gaussian window.
float TSpectralData::PeakFrequency(unsigned pick) const {
    if (m_WindowType == kWindowGaussian && m_pInterpFreq) {
        // The table is refilled on every call because it depends on the current averaged powers.
        // The lookup ignores bins below 4, so a pick of 0 (no peak) yields −999999 here, which
        // GetPowerAtFrequency reads as zero power.
        ComputeInterpolatedFrequencies();
        return GetInterpolatedPeakFrequency(pick > 0 ? pick - 1 : 0, pick + 1);
    }
    return float(pick) * m_BinWidth;
}

void TSpectralData::RankPeaks(unsigned a, unsigned b, unsigned n, unsigned* picks) const {
    RankPeaks(a, b, n, picks, nullptr);
}

// candidates null: a buffer of this call's own.
void TSpectralData::RankPeaks(unsigned a, unsigned b, unsigned n, unsigned* picks,
                              std::vector<uint32_t>* candidates) const {
    // Zero marks a rank without a peak. It cannot be mistaken for a result, since the search
    // starts at bin 5 or higher. The array must have room for n + 1 entries, and they are set even
    // when the search is abandoned.
    for (unsigned r = 0; r <= n; ++r) picks[r] = 0;
    // A peak needs five neighbours on both sides, so 11 bins are the least that can hold one:
    // there the lower bound 5 and the upper bound m_NumBins − 6 meet at bin 5.
    if (!m_pAvgPower || m_NumBins < 11) return;
    const unsigned lowBin = FrequencyToNarrowbandBin(m_LowLimit);
    if (a < lowBin) a = lowBin;
    if (a < 5) a = 5;
    const unsigned top = m_NumBins - 6;
    const unsigned from = std::min(a, top), to = std::min(b, top);
    // A peak stands strictly above the five powers on either side. Collect them once, then
    // take the highest (the lowest bin of equal powers first), rank by rank.
    const float* p = m_pAvgPower;
    // The range becomes half-open. Reversed bounds collapse to an empty range: from = 20 and to =
    // 10 give end = 20. The count is still kept at 1 or more so that the buffer is never of zero
    // size.
    const size_t end = std::max(size_t(to) + 1, size_t(from));
    const size_t count = std::max<size_t>(end - from, 1);
    // Not zeroed: the kernel writes every entry that is read.
    std::unique_ptr<uint32_t[]> own;
    uint32_t* list = nullptr;
    if (candidates) {
        try {
            // The caller's buffer only grows, so repeated searches over similar ranges stop
            // allocating. If it cannot grow, the picks stay at zero as if no peak had been found.
            if (candidates->size() < count) candidates->resize(count);
        } catch (const std::bad_alloc&) {
            return;
        }
        list = candidates->data();
    } else {
        own.reset(new (std::nothrow) uint32_t[count]);
        list = own.get();
    }
    if (!list) return;
    const size_t found = SpectralKernels().localPeaks(p, from, end, list);
    // Only the first n + 1 places need to be in order, which a partial sort does without sorting
    // all the candidates. With fewer peaks than ranks, the remaining picks keep their zero.
    const size_t wanted = std::min<size_t>(n + 1, found);
    std::partial_sort(list, list + wanted, list + found,
                      [p](uint32_t x, uint32_t y) { return p[x] > p[y] || (p[x] == p[y] && x < y); });
    for (size_t r = 0; r < wanted; ++r) picks[r] = list[r];
}

// Convenience form that allocates its candidate buffer on each call; the overload below lets a
// caller that asks repeatedly keep one.
unsigned TSpectralData::FindNthPeakBin(unsigned a, unsigned b, float* freq, float* level, unsigned n) const {
    return PickNthPeakBin(a, b, freq, level, n, nullptr);
}

unsigned TSpectralData::FindNthPeakBin(unsigned a, unsigned b, float* freq, float* level, unsigned n,
                                       std::vector<uint32_t>& candidates) const {
    return PickNthPeakBin(a, b, freq, level, n, &candidates);
}

unsigned TSpectralData::PickNthPeakBin(unsigned a, unsigned b, float* freq, float* level, unsigned n,
                                       std::vector<uint32_t>* candidates) const {
    // On this exit freq and level are not written, so a caller that reads them must initialise
    // them beforehand.
    if (n > kMaxRank || !m_pAvgPower) return 0;
    unsigned picks[kMaxRank + 1];
    RankPeaks(a, b, n, picks, candidates);
    // A missing rank gives pick 0, and level is then the display value of bin 0; the returned bin
    // tells the two cases apart.
    const unsigned pick = picks[n];
    if (freq) *freq = PeakFrequency(pick);
    if (level) *level = GetValue(pick, false);
    return pick;
}

// Bands are ranked by value alone, without the five-neighbour test used for bins, so two adjacent
// bands can take ranks 0 and 1. Each rank costs one more pass over the range.
unsigned TSpectralData::FindNthPeakBand(unsigned a, unsigned b, float* freq, float* level, unsigned n) const {
    if (n > kMaxRank || !m_pBandDb) return 0;
    if (a < GetFirstValidBand()) a = GetFirstValidBand();
    // The upper bound is excluded here, whereas RankPeaks includes it for bins.
    const unsigned end = std::min(b, m_NumBands);
    unsigned picks[kMaxRank + 1] = {};
    for (unsigned r = 0; r <= n; ++r) {
        float best = -999.0f;
        unsigned bestBand = 0;
        for (unsigned k = a; k < end; ++k) {
            // The search covers the slot being filled, which still holds 0, so band 0 is passed
            // over and a pick of 0 means that no band was found.
            if (std::find(picks, picks + r + 1, k) != picks + r + 1) continue;  // already picked
            if (m_pBandDb[k] > best) {
                best = m_pBandDb[k];
                bestBand = k;
            }
        }
        picks[r] = bestBand;
    }
    const unsigned pick = picks[n];
    if (freq) *freq = BinToFrequency(pick);
    if (level) *level = GetValue(pick, false);
    return pick;
}

unsigned TSpectralData::FindNthPeak(unsigned a, unsigned b, float* freq, float* level, unsigned n) const {
    if (n > kMaxRank) return 0;
    return IsOctaveMode() ? FindNthPeakBand(a, b, freq, level, n) : FindNthPeakBin(a, b, freq, level, n);
}

float TSpectralData::GetNthPeakFrequency(float fLow, float fHigh, unsigned n, bool peakHold) const {
    const unsigned a = IsOctaveMode() ? FrequencyToBand(fLow) : FrequencyToNarrowbandBin(fLow);
    const unsigned b = IsOctaveMode() ? FrequencyToBand(fHigh) : FrequencyToNarrowbandBin(fHigh);
    // The peak-hold reading knows only the highest value in the range, so the rank n has no effect
    // on it.
    if (peakHold) return GetPeakHoldMaxFrequency(int(a), int(b));
    if (n > kMaxRank) return 0.0f;
    // Starts at 0 because the search can return without writing a frequency, for instance when the
    // averaged powers are absent.
    float freq = 0.0f;
    FindNthPeak(a, b, &freq, nullptr, n);
    return freq;
}

void TSpectralData::FindMinimum(unsigned a, unsigned b, float* freq, float* level) const {
    // Private-buffer form for callers that rank only now and then, such as FundamentalAndPeaks.
    float best = 1e14f;
    float bestFreq;
    if (IsOctaveMode()) {
        bestFreq = BinToFrequency(0);
        // Bands stop before b, while the narrowband search further down includes b. If the range
        // is empty, level comes back as the starting value 1e14 with the frequency of band 0.
        const unsigned end = std::min(b, m_NumBands);
        for (unsigned k = a; k < end; ++k) {
            const float v = GetValue(k, false);
            if (v < best) {
                best = v;
                bestFreq = BinToFrequency(k);
            }
        }
    } else {
        // Nothing is written to freq or level for a spectrum without bins.
        if (m_NumBins == 0) return;
        const unsigned lowBin = FrequencyToNarrowbandBin(m_LowLimit);
        if (a < lowBin) a = lowBin;
        const unsigned from = std::min(a, m_NumBins - 1), to = std::min(b, m_NumBins - 1);
        // Built once for the whole range. When only the level is wanted its fast path may answer
        // directly; if that declines, the loop below does the work bin by bin.
        const BinDisplayValues values(*this, false);
        // The level alone, as the live views ask it for every block: one run over stored dB.
        if (!freq && level && values.SmallestStoredDb(from, to, best, *level)) return;
        bestFreq = BinToFrequency(from);
        for (unsigned k = from; k <= to; ++k) {
            const float v = values.At(k);
            if (v < best) {
                best = v;
                bestFreq = BinToFrequency(k);
            }
        }
    }
    if (freq) *freq = bestFreq;
    if (level) *level = best;
}

// Builds the display-value reader for a single query; a caller with several ranges can build one
// and pass it to the other overload.
float TSpectralData::GetMaxValue(int a, int b) const { return GetMaxValue(BinDisplayValues(*this, false), a, b); }

float TSpectralData::GetMaxValue(const BinDisplayValues& values, int a, int b) const {
    if (IsOctaveMode()) {
        // Two adjacent bounds, or a negative lower one, ask for the single reading at b and not
        // for a maximum: a = 7 and b = 8 read band 8 alone. The bin branch and the peak-hold
        // methods follow the same convention.
        if (b == a + 1 || a < 0) return GetValue(unsigned(b), false);
        float best = -999999.0f;
        for (int k = a; k <= b && k < int(m_NumBands); ++k) best = std::max(best, GetValue(unsigned(k), false));
        return best;
    }
    if (b == a + 1 || a < 0) return values.At(unsigned(b));
    float best = -999999.0f;
    for (int k = a; k <= b && k < int(m_NumBins); ++k) best = std::max(best, values.At(unsigned(k)));
    return best;
}

void TSpectralData::ComputeInterpolatedFrequencies() const {
    if (!m_pInterpFreq || !m_pWork || !m_pAvgPower) return;
    const float df = m_BinWidth;
    for (unsigned k = 0; k + 1 < m_NumBins; ++k) {
        // A power that is not positive has no logarithm, so 1.0 stands in for the scaled value.
        const float u = m_pAvgPower[k] > 0.0f ? 2.5f * std::log(m_pAvgPower[k]) : 1.0f;
        const float w = m_pAvgPower[k + 1] > 0.0f ? 2.5f * std::log(m_pAvgPower[k + 1]) : 1.0f;
        // Entry k lies between bins k and k + 1. For a Gaussian window the log spectrum near a
        // tone is a parabola, so the difference of neighbouring logs shifts linearly with the
        // tone's position. With df = 10 and k = 100, equal powers give 1005 Hz, and a difference w
        // − u of −1 gives 1000 Hz. The last bin has no upper neighbour and its entry is not
        // written.
        m_pInterpFreq[k] = float(k) * df + df / 2 + (w - u) * df / 2;
    }
}

// Chooses the bin by display value but returns its table entry, so ComputeInterpolatedFrequencies
// must have run on the current powers first. A range that ends below bin 4 returns −999999.
float TSpectralData::GetInterpolatedPeakFrequency(unsigned a, unsigned b) const {
    if (!m_pInterpFreq || m_NumBins == 0) return -999999.0f;
    float best = -999999.0f;
    float result = -999999.0f;
    for (unsigned k = std::max(a, 4u); k <= std::min(b, m_NumBins - 1); ++k) {
        const float v = GetValue(k, false);
        if (v > best) {
            best = v;
            result = m_pInterpFreq[k];
        }
    }
    return result;
}

// --- Peak-hold readings -------------------------------------------------------------------------

float TSpectralData::GetPeakHoldValue(unsigned k) const {
    const unsigned count = IsOctaveMode() ? m_NumBands : m_NumBins;
    if (!m_pPeakHold || count == 0) return -999.0f;
    // An index past the end reads the last entry. For a coherence result the held value is in dB
    // and is converted to a ratio.
    const float v = m_pPeakHold[std::min(k, count - 1)].Value;
    return m_bCoherenceResult ? DbToAmplitudeRatio(v) : v;
}

float TSpectralData::GetPeakHoldMax(int a, int b) const {
    if (!m_pPeakHold) return -999.0f;
    if (b == a + 1 || a < 0) return GetPeakHoldValue(unsigned(b));
    // Tested after the single-reading case, because a negative lower bound is a request for b and
    // not a reversed range.
    if (b < a) return -999999.0f;
    const int count = int(IsOctaveMode() ? m_NumBands : m_NumBins);
    float best = -999999.0f;
    // GetPeakHoldValue's reading with its checks made once: every k here is in range.
    if (m_bCoherenceResult) {
        for (int k = a; k <= b && k < count; ++k) best = std::max(best, DbToAmplitudeRatio(m_pPeakHold[k].Value));
    } else {
        for (int k = a; k <= b && k < count; ++k) best = std::max(best, m_pPeakHold[k].Value);
    }
    return best;
}

float TSpectralData::GetPeakHoldMaxFrequency(int a, int b) const {
    if (!m_pPeakHold) return -999.0f;
    if (b == a + 1 || a < 0) return BinToFrequency(unsigned(b));
    if (b < a) return -999999.0f;
    const int count = int(IsOctaveMode() ? m_NumBands : m_NumBins);
    float best = -999999.0f;
    // If no held value beats the starting level, the answer is the frequency of a. Held values are
    // compared without the coherence conversion, which keeps their order and so cannot change the
    // winner.
    int bestK = a;
    for (int k = a; k <= b && k < count; ++k) {
        const float v = m_pPeakHold[k].Value;
        if (v > best) {
            best = v;
            bestK = k;
        }
    }
    return BinToFrequency(unsigned(bestK));
}

// --- Total power --------------------------------------------------------------------------------

const float* TSpectralData::TotalPowerWeighting(int weighting) const {
    // Null means that no table applies, and GetPeakHoldTotalPower then multiplies by nothing.
    if (weighting < 1 || weighting > 3) return nullptr;
    // A reference to the cache slot, so the table that is built on first use stays there for later
    // calls.
    float*& table = m_pTotalWeighting[weighting - 1];
    // Only the cache changes: the spectrum reads the same before and after.
    if (!table) const_cast<TSpectralData*>(this)->BuildWeightingTable(&table, weighting);
    return table;
}

// A negative weighting totals what the display shows; any other value totals the underlying powers
// with the display weighting exchanged for the requested one. A scale of 1 returns dB, other
// scales the square root of the sum.
float TSpectralData::GetTotalPower(unsigned a, unsigned b, unsigned short scale, int weighting, bool live) const {
    const bool useLive = live && m_PeakHoldMode != 0;
    const float psd2 = m_bPsd ? m_PsdFactor * m_PsdFactor : 1.0f;
    if (weighting < 0) {
        // The total of the displayed values.
        double sum = 0.0;
        auto add = [&](unsigned k) {
            double v = GetValue(k, useLive);
            // Levels in dB cannot be added, so they go back to amplitudes and are squared in the
            // loop. Two bands at −20 dB become 0.01 each, and their sum 0.02 reads as −16.99 dB,
            // or as 0.141 on a linear scale.
            if (m_AmpScaleType == 1) v = std::pow(10.0, v / 20.0);
            return v;
        };
        if (IsOctaveMode()) {
            if (m_NumBands == 0) return 0.0f;
            const unsigned last = m_NumBands - 1;
            for (unsigned k = std::min(a, last); k <= std::min(b, last); ++k) {
                const double v = add(k);
                sum += v * v;
            }
        } else {
            if (!m_pAvgPower || m_NumBins == 0) return 0.0f;
            const unsigned lowBin = FrequencyToNarrowbandBin(m_LowLimit);
            if (a < lowBin) a = lowBin;
            for (unsigned k = std::min(a, m_NumBins - 1); k <= std::min(b, m_NumBins - 1); ++k) {
                const double v = add(k) * psd2;
                sum += v * v;
            }
            // A smoothing window spreads a tone over neighbouring bins, so a sum over bins needs
            // the window's correction. Band values are summed without it.
            sum *= GetWindowPowerCorrection();
        }
        // Written as a negation so that a NaN sum also returns 0.
        if (!(sum > 0.0)) return 0.0f;
        return float(scale == 1 ? 10.0 * std::log10(sum) : std::sqrt(sum));
    }

    if (!m_pAvgPower || m_NumBins == 0) return 0.0f;
    const float* totalWeighting = TotalPowerWeighting(weighting);
    if (IsOctaveMode() && m_pBands && m_NumBands) {
        // Band numbers become the bins from the lower edge of the first band to the upper edge of
        // the last, because this path sums narrowband powers even in octave mode.
        a = FrequencyToNarrowbandBin(m_pBands[std::min(a, m_NumBands - 1)].LowerEdge);
        b = FrequencyToNarrowbandBin(m_pBands[std::min(b, m_NumBands - 1)].UpperEdge);
    }
    const unsigned lowBin = FrequencyToNarrowbandBin(m_LowLimit);
    if (a < lowBin) a = lowBin;
    // The live powers are used only while a peak-hold mode is active and the array exists;
    // otherwise the averaged ones take their place.
    const float* power = (useLive && m_pLivePower) ? m_pLivePower : m_pAvgPower;
    // Take the displayed spectrum's weighting off, then apply the total's.
    const unsigned from = std::min(a, m_NumBins - 1), last = std::min(b, m_NumBins - 1);
    // The kernel takes a half-open range, hence the + 1; it is widened to size_t before the
    // addition so that it cannot wrap. Reversed bounds give a zero sum without calling the kernel.
    double sum = last >= from
                     ? SpectralKernels().sumPowers(power, from, size_t(last) + 1, psd2, m_pStdWeighting, totalWeighting)
                     : 0.0;
    if (!IsOctaveMode()) sum *= GetWindowPowerCorrection();
    float result = sum > 0.0 ? float(scale == 1 ? 10.0 * std::log10(sum) : std::sqrt(sum)) : -999.0f;
    // These sums come from stored powers and not from display values, so the unit's offset has to
    // be added here.
    if (scale == 1) result += GetUnitDbOffset();
    return result;
}

float TSpectralData::GetPeakHoldTotalPower(unsigned a, unsigned b, int weighting) const {
    if (!m_pPeakHold) return -99999.9f;
    const bool db = m_AmpScaleType == 1;
    const bool octave = IsOctaveMode();
    const unsigned count = octave ? m_NumBands : m_NumBins;
    if (count == 0) return -999999.0f;
    if (!octave) {
        const unsigned lowBin = FrequencyToNarrowbandBin(m_LowLimit);
        // The low frequency limit applies to bins only; bands are taken as asked for.
        if (a < lowBin) a = lowBin;
    }
    const unsigned from = std::min(a, count - 1), to = std::min(b, count - 1);
    const float psd2 = (!octave && m_bPsd) ? m_PsdFactor * m_PsdFactor : 1.0f;
    auto linear = [&](unsigned k) {
        double v = m_pPeakHold[k].Value;
        if (m_bCoherenceResult || db) v = std::pow(10.0, v / 20.0);
        return v;
    };
    double sum = 0.0;
    // With this weighting the held values are summed as they stand. Any other one goes through
    // both weighting tables below.
    if (weighting == m_TotalPowerWeighting) {
        for (unsigned k = from; k <= to; ++k) {
            const double v = linear(k) * psd2;
            sum += v * v;
        }
        if (!octave) sum *= GetWindowPowerCorrection();
        if (!(sum > 0.0)) return -999999.0f;
    } else {
        const float* totalWeighting = TotalPowerWeighting(weighting);
        for (unsigned k = from; k <= to; ++k) {
            // In octave mode a band takes the weighting of the bin at its centre.
            const unsigned bin = octave ? FrequencyToNarrowbandBin(m_pBands[k].ExactCentre) : k;
            const double v = linear(k);
            double e = v * v * psd2;
            // The tables hold amplitude factors, so powers are divided by their square: a factor
            // of 0.5 turns a power of 1 back into 4. A zero factor cannot be undone, and that bin
            // keeps its value.
            if (m_pStdWeighting && m_pStdWeighting[bin] != 0.0f)
                e /= double(m_pStdWeighting[bin]) * m_pStdWeighting[bin];
            if (totalWeighting) e *= double(totalWeighting[bin]) * totalWeighting[bin];
            sum += e;
        }
        if (!octave) sum *= GetWindowPowerCorrection();
    }
    // The held values are display values that already carry the unit's dB offset: it is not
    // added a second time.
    return sum > 0.0 ? float(db ? 10.0 * std::log10(sum) : std::sqrt(sum)) : -999.0f;
}

// --- Distortion and noise -----------------------------------------------------------------------

float TSpectralData::GetPowerAtFrequency(float f) const {
    if (!m_pAvgPower || m_NumBins == 0 || f < 0.0f) return 0.0f;
    const unsigned k = FrequencyToNarrowbandBin(f);
    // The lowest three and highest two bins count as zero power: with 1024 bins only 3 to 1021 are
    // read. The f < 0 test above also catches the negative result of a failed interpolation.
    return (k >= 3 && k + 3 <= m_NumBins) ? m_pAvgPower[k] : 0.0f;
}

float TSpectralData::GetThd() const {
    if (!m_pAvgPower) return 0.0f;
    const unsigned k = m_PeakBin;
    const double p1 = m_pAvgPower[k];
    if (p1 == 0.0) return 0.0f;
    const double f1 = double(k) * m_BinWidth;
    // A peak at or below 1 Hz is not accepted as a fundamental, which also keeps the division
    // below away from zero.
    if (f1 <= 1.0) return 0.0f;
    // A 1000 Hz fundamental with a 20000 Hz limit gives 21, so harmonics 2 to 21 are tried. The
    // cap of 40 bounds the work for a low fundamental.
    const unsigned harmonics = std::min(unsigned(m_HighLimit / f1) + 1, 40u);
    return HarmonicDistortion(m_pAvgPower, p1, long(k), harmonics, 0, long(m_NumBins));
}

float TSpectralData::GetThdInRange(float fLow, float fHigh) const {
    if (!m_pAvgPower) return 0.0f;
    const unsigned lo = FrequencyToNarrowbandBin(fLow), hi = FrequencyToNarrowbandBin(fHigh);
    // Both edges are excluded from the harmonic search, so at least one bin must lie between them.
    if (!(hi > lo + 1)) return 0.0f;
    float f1 = 0.0f;
    FindNthPeakBin(lo, hi, &f1, nullptr, 0);
    // Back from hertz to a bin, since for the Gaussian window the frequency is interpolated and
    // may round to a neighbour of the picked bin.
    const unsigned k = FrequencyToNarrowbandBin(f1);
    const double p1 = m_pAvgPower[k];
    if (p1 == 0.0 || f1 <= 1.0f) return 0.0f;
    const unsigned harmonics = std::min(unsigned(fHigh / f1) + 1, 40u);
    return HarmonicDistortion(m_pAvgPower, p1, long(k), harmonics, long(lo), long(hi));
}

// The fundamental is the highest peak from `fundamentalFrom`, the ten next-highest peaks from
// a stand for harmonics and noise together; their powers are read at their rounded bins.
void TSpectralData::FundamentalAndPeaks(unsigned a, unsigned b, unsigned fundamentalFrom, float* p1, float* sum) const {
    unsigned picks[kMaxRank + 1];
    RankPeaks(fundamentalFrom, b, 0, picks);
    *p1 = GetPowerAtFrequency(PeakFrequency(picks[0]));
    // Reuses the same array, so the fundamental's power has to be read before this call. Rank 0 is
    // the highest peak again, which is why the sum starts at rank 1.
    RankPeaks(a, b, kMaxRank, picks);
    double s = 0.0;
    for (unsigned i = 1; i <= kMaxRank; ++i) s += picks[i] ? GetPowerAtFrequency(PeakFrequency(picks[i])) : 0.0f;
    *sum = float(s);
}

float TSpectralData::GetThdN() const {
    if (!m_pAvgPower || m_NumBins == 0) return 0.0f;
    float p1, s;
    // RankPeaks raises any start to the low limit and to bin 5, so the 3 ends up at the same lower
    // bound as the first argument and both rankings agree on the highest peak.
    FundamentalAndPeaks(FrequencyToNarrowbandBin(m_LowLimit), m_NumBins - 1, 3, &p1, &s);
    // An amplitude ratio in percent: s = 0.0004 with p1 = 1 gives 2 %. Without a fundamental the
    // reading is 0.
    return p1 > 0.0f ? float(std::sqrt(double(s)) * 100.0 / std::sqrt(double(p1))) : 0.0f;
}

float TSpectralData::GetThdNInRange(float fLow, float fHigh) const {
    if (!m_pAvgPower) return 0.0f;
    const unsigned lo = FrequencyToNarrowbandBin(fLow), hi = FrequencyToNarrowbandBin(fHigh);
    if (!(hi > lo + 1)) return 0.0f;
    float p1, s;
    FundamentalAndPeaks(lo, hi, lo, &p1, &s);
    return p1 > 0.0f ? float(std::sqrt(double(s)) * 100.0 / std::sqrt(double(p1))) : 0.0f;
}

float TSpectralData::GetSnr() const {
    if (!m_pAvgPower || m_NumBins == 0) return 0.0f;
    float p1, s;
    FundamentalAndPeaks(FrequencyToNarrowbandBin(m_LowLimit), m_NumBins - 1, 3, &p1, &s);
    // If no other peak exists, s is 0 and Db gives −999, so the result is roughly 999 dB above the
    // fundamental's level.
    return float(Db(p1) - Db(s));
}

float TSpectralData::GetSinad() const {
    if (!m_pAvgPower || m_NumBins == 0) return 0.0f;
    float p1, s;
    FundamentalAndPeaks(FrequencyToNarrowbandBin(m_LowLimit), m_NumBins - 1, 3, &p1, &s);
    // The fundamental is counted together with the rest: p1 = 0.99 and s = 0.01 give 0 − (−20) =
    // 20 dB, where GetSnr gives 19.96 dB.
    return float(Db(double(p1) + s) - Db(s));
}

float TSpectralData::GetSinadInRange(float fLow, float fHigh) const {
    if (!m_pAvgPower) return 0.0f;
    const unsigned lo = FrequencyToNarrowbandBin(fLow), hi = FrequencyToNarrowbandBin(fHigh);
    if (!(hi >= lo + 2)) return 0.0f;
    float p1, s;
    FundamentalAndPeaks(lo, hi, lo, &p1, &s);
    return float(Db(double(p1) + s) - Db(s));
}

// The bounds are bin numbers passed as floats, not hertz as in the other range methods. Noise is
// the sum of all bins beside the peak, where GetSnr adds up only the ten next peaks.
float TSpectralData::GetSnrInRange(float lowBin, float highBin) const {
    if (!m_pAvgPower || m_NumBins == 0) return 0.0f;
    const unsigned limitBin = FrequencyToNarrowbandBin(m_LowLimit);
    unsigned lo = lowBin > 0.0f ? unsigned(lowBin) : 0;
    unsigned hi = highBin > 0.0f ? unsigned(highBin) : 0;
    if (lo < limitBin) lo = limitBin;
    lo = std::min(lo, m_NumBins - 1);
    hi = std::min(hi, m_NumBins - 1);
    float f = 0.0f;
    FindNthPeakBin(lo, hi, &f, nullptr, 0);
    const long k = long(FrequencyToNarrowbandBin(f));
    // Keeps the index inside the array and leaves bins 0 to 3 out of both sums.
    auto counts = [this](long j) { return j > 3 && j < long(m_NumBins); };
    double signal = 0.0, noise = 0.0;
    // The nine bins around the peak are signal and the rest of the range is noise, with hi itself
    // excluded. For a peak at bin 100 in 50 to 200, signal is 96 to 104 and noise is 50 to 95 and
    // 105 to 199.
    for (long j = k - 4; j <= k + 4; ++j)
        if (counts(j)) signal += m_pAvgPower[j];
    for (long j = long(lo); j <= k - 5; ++j)
        if (counts(j)) noise += m_pAvgPower[j];
    for (long j = k + 5; j <= long(hi) - 1; ++j)
        if (counts(j)) noise += m_pAvgPower[j];
    return float(Db(signal) - Db(noise));
}

float TSpectralData::GetSfdr() const {
    if (!m_pAvgPower || m_NumBins < 5) return 0.0f;
    const long bins = long(m_NumBins);
    const long k = long(m_PeakBin);
    const float* p = m_pAvgPower;
    // The valleys on either side of the peak: walk outward while the power stays within twice
    // the lowest value seen.
    long left = std::max(3L, k - 5);
    float minimum = p[left];
    for (long i = left - 1; i > 3; --i) {
        // The factor of two lets the walk cross small ripples. Powers 1.0, 0.6, 0.4, 0.7, 0.9 stop
        // at 0.9, which is above 0.8, and leave the valley at the 0.4 bin.
        if (p[i] > 2.0f * minimum) break;
        if (p[i] <= minimum) {
            minimum = p[i];
            left = i;
        }
    }
    long right = std::min(k + 5, bins - 1);
    minimum = p[right];
    for (long i = right + 1; i < bins; ++i) {
        if (p[i] > 2.0f * minimum) break;
        if (p[i] <= minimum) {
            minimum = p[i];
            right = i;
        }
    }
    // The largest power outside the peak's skirts. The right valley's own bin is included, so at
    // least one bin is always compared.
    double spur = -999999.9;
    for (long j = 4; j < left; ++j) spur = std::max(spur, double(p[j]));
    for (long j = std::max(right, 4L); j < bins; ++j) spur = std::max(spur, double(p[j]));
    return float(Db(p[k]) - Db(spur));
}

// A display value as a power: dB values as 10^(x/10), amplitudes squared, power densities as
// they are, so that sums of levels mean the same in every scale.
float TSpectralData::DisplayValueAsPower(float value) const {
    if (m_AmpScaleType == 1) return DbToPowerRatio(value);
    if (m_bPsd && m_PsdType == 0) return value;
    return value * value;
}

// The largest display value within three bins of a tone's bin, as a power.
float TSpectralData::ToneLevel(long bin) const {
    // Too close to the bottom for a full window, so the single bin three above is read instead:
    // bin 1 reads bin 4.
    if (bin - 3 < 0) return DisplayValueAsPower(GetValue(unsigned(bin + 3), false));
    float best = -999999.0f;
    for (long j = bin - 3; j <= bin + 3; ++j) best = std::max(best, GetValue(unsigned(j), false));
    return DisplayValueAsPower(best);
}

float TSpectralData::GetImd() const {
    if (!m_pAvgPower || m_NumBins == 0) return 0.0f;
    const long bins = long(m_NumBins);
    const long peak = long(m_PeakBin);
    const double f1 = BinFrequency(m_PeakBin);
    // The second tone: the largest display value away from the first.
    long second = -1;
    float best = -9999.0f;
    const long lowBin = long(FrequencyToNarrowbandBin(m_LowLimit));
    const long highBin = long(FrequencyToNarrowbandBin(m_HighLimit));
    for (long j = lowBin; j < highBin; ++j) {
        // Skips the same three bins on either side that ToneLevel reads, so the first tone's
        // skirts are not taken for the second tone.
        if (std::labs(j - peak) <= 3) continue;
        const float v = GetValue(unsigned(j), false);
        if (v > best) {
            best = v;
            second = j;
        }
    }
    if (second < 0) return 0.0f;
    const double f2 = double(second) * m_BinWidth;
    const double l1 = ToneLevel(peak), l2 = ToneLevel(second);
    if (l1 == 0.0 || l2 == 0.0 || l1 + l2 == 0.0) return 0.0f;

    // Second- and third-order products, each counted once; a difference counts by its size,
    // so the reading does not depend on which tone is the larger.
    const double products[] = {f2 + f1,         f2 - f1,     f2 + 2 * f1, f2 - 2 * f1,
                               2 * f2 + 2 * f1, 2 * f2 + f1, 2 * f2 - f1, 2 * f2 - 2 * f1};
    std::vector<long> counted;
    double sum = 0.0;
    for (double product : products) {
        // Rounded to the nearest bin after the sign is dropped: with 10 Hz bins, −6940 Hz and 6940
        // Hz both land on bin 694.
        const long c = long(std::fabs(product) / m_BinWidth + 0.5);
        if (!(c + 3 < bins && c > 0)) continue;
        // Different products can share a bin. Tones at 1000 and 2000 Hz give 3000 Hz both as f2 +
        // f1 and as 2·f2 − f1, and it is added once.
        if (std::find(counted.begin(), counted.end(), c) != counted.end()) continue;
        // A product whose search window reaches into a tone's would read the tone itself.
        if (std::labs(c - peak) <= 6 || std::labs(c - second) <= 6) continue;
        counted.push_back(c);
        sum += ToneLevel(c);
    }
    // Percent of the two tones' combined level: products adding up to 0.0002 against a total of 2
    // give 1 %.
    return float(std::sqrt(sum) * 100.0 / std::sqrt(l1 + l2));
}

float TSpectralData::GetHalfPowerBandwidth(float fLow, float fHigh, bool peakHold) const {
    if (!m_pAvgPower || (peakHold && !m_pPeakHold)) return 0.0f;
    const bool octave = IsOctaveMode();
    if (octave && !m_pBandDb) return 0.0f;
    const unsigned lo = octave ? FrequencyToBand(fLow) : FrequencyToNarrowbandBin(fLow);
    const unsigned hi = octave ? FrequencyToBand(fHigh) : FrequencyToNarrowbandBin(fHigh);
    if (hi < lo) return -999.0f;
    const unsigned count = hi - lo + 1;
    SplinePoint* points = nullptr;
    if (!AllocateArray(points, count)) {
        platform::ShowErrorMessage(kSpectralWorkingMemoryMessage);
        return 0.0f;
    }
    for (unsigned i = 0; i < count; ++i) {
        const unsigned k = lo + i;
        // The curve is fitted to powers and not to dB, so the half-power level is simply half the
        // peak's value.
        points[i].x = BinToFrequency(k);
        if (peakHold)
            points[i].y = DbToPowerRatio(m_pPeakHold[k].Value);
        else
            points[i].y = octave ? DbToPowerRatio(m_pBandDb[k]) : m_pAvgPower[k];
    }
    float result;
    {
        TCubicSpline spline(points, count, TCubicSpline::kCubic);
        const double fp = GetNthPeakFrequency(fLow, fHigh, 0, peakHold);
        // With a NaN or infinite start the walk below would never meet its limit and would not
        // end.
        if (!std::isfinite(fp)) {
            FreeArray(points);
            return -999.0f;
        }
        const double half = spline.Evaluate(float(fp)) / 2.0;
        // Walk from the peak in steps of 0.1 Hz to the first point at or below half power.
        auto edge = [&](double limit, double step, double* found) {
            for (long i = 0;; ++i) {
                // Computed from the step count and not by repeated addition, so rounding errors do
                // not build up over a long walk.
                const double v = fp + step * double(i);
                if (spline.Evaluate(float(v)) <= half) {
                    *found = v;
                    return true;
                }
                // Gives up before a step would reach the range limit, so the limit itself is not
                // tested.
                if ((step < 0 && v + step <= limit) || (step > 0 && v + step >= limit)) return false;
            }
        };
        double lower = 0.0, upper = 0.0;
        const bool haveLower = edge(fLow, -0.1, &lower);
        const bool haveUpper = edge(fHigh, 0.1, &upper);
        // Both crossings are needed: 998.3 and 1001.9 Hz give 3.6 Hz, while a curve that stays
        // above half power on one side gives −999.
        result = (haveLower && haveUpper) ? float(upper - lower) : -999.0f;
    }
    FreeArray(points);
    return result;
}
