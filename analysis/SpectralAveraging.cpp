// Averaging of successive spectra (exponential, linear ring, vector), octave band levels, the
// Sound Level Meter block count and the peak hold with its hold time and decay.
#include <cmath>
#include <limits>

#include "analysis/SpectralArrays.h"
#include "analysis/SpectralKernels.h"
#include "analysis/SpectralKernelsCommon.h"
#include "analysis/TSpectralData.h"
#include "platform/core/Clock.h"

namespace {

constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

// The running rule on the powers alone of a block of `bins` pairs, the last bin not averaged.
void AveragePowersAlone(const PowerAverageTarget& target, const float* pairs, unsigned bins) {
    SpectralKernels().runningAverage(nullptr, target.avgPower, pairs, bins > 0 ? bins - 1 : 0, target.c, false,
                                     target.magnitudes);
}

// Where the running rule of `s` puts a cross spectrum averaged with c blocks.
CrossAverageTarget RunningCrossTarget(TSpectralData& s, float c) {
    return CrossAverageTarget{s.m_pWork, s.m_pAvgComplex, s.m_pAvgPower, c, s.m_AverageType == 2};
}

}  // namespace

void TSpectralData::SetClock(uint64_t (*now)()) { m_pClock = now; }

void TSpectralData::Average(bool bandsPerBin) { AverageBlock(nullptr, nullptr, bandsPerBin, Derived::All); }

void TSpectralData::AverageReference() { AverageBlock(nullptr, nullptr, false, Derived::None); }

void TSpectralData::AverageCrossSpectrum(const float* a, const float* b, bool bandsPerBin, AveragedDb db) {
    const Derived derived = db == AveragedDb::Convert ? Derived::All : Derived::AllButAveragedDb;
    if (!m_pWork || !a || !b) {
        // No cross spectrum can be formed: the work buffer is averaged as it stands.
        AverageBlock(nullptr, nullptr, bandsPerBin, derived);
        return;
    }
    m_bComplexResult = true;
    AverageBlock(a, b, bandsPerBin, derived);
}

void TSpectralData::UpdateAveragedDb() {
    if (m_AmpScaleType == 1 && m_pAvgDb.Exists() && m_pAvgPower && m_NumBins > 1) {
        m_pAvgDb.FormFrom(m_NumBins - 1);
        SpectralKernels().powersToDb(m_pAvgPower, m_pAvgDb.Storage(), m_NumBins - 1);
    }
}

void TSpectralData::KeepDbLeftToReader(Derived derived) {
    if (!m_pAvgDb.LeftToReader()) return;
    // Derived::All converts every bin but the last before anything reads them; with
    // AllButAveragedDb the caller replaces them next (ComputeCoherence, ComputeTransferMagnitude
    // or UpdateAveragedDb), and what the block reads meanwhile (peak bin, band levels, a
    // weighted total) comes from the powers. The last bin is not averaged and keeps its value.
    if (derived == Derived::None || m_NumBins == 0)
        m_pAvgDb.Form();
    else
        m_pAvgDb.FormFrom(m_NumBins - 1);
}

bool TSpectralData::CanAverage() const { return !m_bError && m_pWork && m_pAvgComplex && m_pAvgPower; }

bool TSpectralData::UsesRing() const { return m_AverageType == 1 && m_AverageBlocks <= 1000.0f; }

float TSpectralData::StepBlockCount() {
    if (m_AverageMode == 1 && m_AverageType == 1) m_AverageType = 0;
    const int blockLimit = int(m_AverageBlocks);
    if (m_AverageType != 1) {
        m_AverageCount = m_AverageCount + 1 < blockLimit ? m_AverageCount + 1 : blockLimit;
    } else if (m_AverageBlocks > float(m_AverageCount)) {
        m_RingSlot = m_AverageCount;
        ++m_AverageCount;
    } else {
        ++m_RingSlot;
        m_AverageCount = blockLimit;
        if (float(m_RingSlot) >= m_AverageBlocks) m_RingSlot = 0;
    }
    if (m_AverageCount < 1) m_AverageCount = 1;
    if (UsesRing()) {
        if (m_RingSlot < 0) m_RingSlot = 0;
        if (m_RingSlot > kRingSlots - 1) m_RingSlot = kRingSlots - 1;
        if (m_AverageBlocks < 0.0f)
            m_AverageBlocks = 1.0f;
        else if (m_AverageBlocks >= 1000.0f)
            m_AverageBlocks = 998.0f;
    }
    return float(m_AverageCount);
}

void TSpectralData::AverageStep(const float* crossA, const float* crossB, float c, bool withComplex) {
    const SpectralKernelSet& kernels = SpectralKernels();
    const unsigned averaged = m_NumBins > 0 ? m_NumBins - 1 : 0;  // bin B−1 is not averaged
    if (UsesRing()) {
        if (crossA) kernels.crossSpectrum(crossA, crossB, m_pWork, m_NumBins);
        AverageRing(c, withComplex);
    } else if (crossA) {
        // The cross spectrum formed and averaged in one pass; the last bin is only formed.
        const CrossAverageTarget target = RunningCrossTarget(*this, c);
        kernels.runningCrossAverage(crossA, crossB, averaged, &target, 1, nullptr);
        kernels.crossSpectrum(crossA + 2 * size_t(averaged), crossB + 2 * size_t(averaged),
                              m_pWork + 2 * size_t(averaged), m_NumBins - averaged);
    } else {
        // The running rule; vector averaging takes the power of the averaged complex value, so
        // that what is not correlated from block to block averages down.
        kernels.runningAverage(withComplex ? m_pAvgComplex : nullptr, m_pAvgPower, m_pWork, averaged, c,
                               m_AverageType == 2, m_bComplexResult);
    }
}

void TSpectralData::AverageBlock(const float* crossA, const float* crossB, bool bandsPerBin, Derived derived) {
    if (!CanAverage()) {
        if (crossA && m_pWork) SpectralKernels().crossSpectrum(crossA, crossB, m_pWork, m_NumBins);
        return;
    }
    KeepDbLeftToReader(derived);
    // A reference channel's complex average serves nothing but the vector rule's power.
    const bool withComplex = derived != Derived::None || m_AverageType == 2;
    AverageStep(crossA, crossB, StepBlockCount(), withComplex);
    if (derived != Derived::None) DeriveFromAverages(bandsPerBin, derived);
}

void TSpectralData::AverageCrossSpectrumWith(TSpectralData& other, const float* a, const float* b, bool bandsPerBin,
                                             bool otherBandsPerBin, AveragedDb db) {
    AverageCrossSpectrumAndChannels(&other, a, b, bandsPerBin, otherBandsPerBin, db, nullptr);
}

bool TSpectralData::StepReferenceUpToPowers(unsigned bins, PowerAverageTarget& waiting) {
    if (!CanAverage()) return false;
    KeepDbLeftToReader(Derived::None);
    const float c = StepBlockCount();
    const bool vectorRule = m_AverageType == 2;
    if (UsesRing() || vectorRule || m_NumBins != bins) {
        AverageStep(nullptr, nullptr, c, vectorRule);
        return false;
    }
    waiting = PowerAverageTarget{m_pAvgPower, c, m_bComplexResult};
    return true;
}

void TSpectralData::AverageChannelsAndCrossSpectrumWith(TSpectralData& other, TSpectralData& channelA,
                                                        TSpectralData& channelB, bool bandsPerBin,
                                                        bool otherBandsPerBin, AveragedDb db) {
    AverageChannelsAndCross(&other, channelA, channelB, bandsPerBin, otherBandsPerBin, db);
}

void TSpectralData::AverageChannelsAndCrossSpectrum(TSpectralData& channelA, TSpectralData& channelB, bool bandsPerBin,
                                                    AveragedDb db) {
    AverageChannelsAndCross(nullptr, channelA, channelB, bandsPerBin, false, db);
}

void TSpectralData::AverageChannelsAndCross(TSpectralData* other, TSpectralData& channelA, TSpectralData& channelB,
                                            bool bandsPerBin, bool otherBandsPerBin, AveragedDb db) {
    const float* a = channelA.m_pWork;
    const float* b = channelB.m_pWork;
    const bool apart =
        &channelA != &channelB && &channelA != this && &channelA != other && &channelB != this && &channelB != other;
    if (!apart) {
        channelB.AverageReference();
        channelA.AverageReference();
        AverageCrossSpectrumAndChannels(other, a, b, bandsPerBin, otherBandsPerBin, db, nullptr);
        return;
    }
    PowerAverageTarget channels[2];
    const bool waitingB = channelB.StepReferenceUpToPowers(m_NumBins, channels[1]);
    const bool waitingA = channelA.StepReferenceUpToPowers(m_NumBins, channels[0]);
    if (waitingA && waitingB) {
        AverageCrossSpectrumAndChannels(other, a, b, bandsPerBin, otherBandsPerBin, db, channels);
        return;
    }
    if (waitingB) AveragePowersAlone(channels[1], b, m_NumBins);
    if (waitingA) AveragePowersAlone(channels[0], a, m_NumBins);
    AverageCrossSpectrumAndChannels(other, a, b, bandsPerBin, otherBandsPerBin, db, nullptr);
}

void TSpectralData::AverageCrossSpectrumAndChannels(TSpectralData* other, const float* a, const float* b,
                                                    bool bandsPerBin, bool otherBandsPerBin, AveragedDb db,
                                                    const PowerAverageTarget* channels) {
    const SpectralKernelSet& kernels = SpectralKernels();
    const unsigned averaged = m_NumBins > 0 ? m_NumBins - 1 : 0;
    // Channels left waiting by a pass that cannot take them are averaged on their own.
    auto averageChannelsApart = [&] {
        if (!channels) return;
        AveragePowersAlone(channels[0], a, m_NumBins);
        AveragePowersAlone(channels[1], b, m_NumBins);
    };
    const bool otherAveragesApart = other && (other == this || !other->CanAverage() || other->m_NumBins != m_NumBins);
    if (!a || !b || !CanAverage() || otherAveragesApart) {
        averageChannelsApart();
        AverageCrossSpectrum(a, b, bandsPerBin, db);
        if (other) other->AverageCrossSpectrum(a, b, otherBandsPerBin, db);
        return;
    }
    m_bComplexResult = true;
    if (other) other->m_bComplexResult = true;
    const Derived derived = db == AveragedDb::Convert ? Derived::All : Derived::AllButAveragedDb;
    KeepDbLeftToReader(derived);
    if (other) other->KeepDbLeftToReader(derived);
    const float c = StepBlockCount(), otherC = other ? other->StepBlockCount() : 0.0f;
    if (UsesRing() || (other && other->UsesRing())) {
        averageChannelsApart();
        AverageStep(a, b, c, true);
        if (other) other->AverageStep(a, b, otherC, true);
    } else {
        // By the running rule: the cross spectrum is formed once for both objects.
        const CrossAverageTarget targets[2] = {RunningCrossTarget(*this, c),
                                               other ? RunningCrossTarget(*other, otherC) : CrossAverageTarget{}};
        kernels.runningCrossAverage(a, b, averaged, targets, other ? 2 : 1, channels);
        for (TSpectralData* s : {this, other})
            if (s)
                kernels.crossSpectrum(a + 2 * size_t(averaged), b + 2 * size_t(averaged),
                                      s->m_pWork + 2 * size_t(averaged), m_NumBins - averaged);
    }
    DeriveFromAverages(bandsPerBin, derived);
    if (other) other->DeriveFromAverages(otherBandsPerBin, derived);
}

void TSpectralData::DeriveFromAverages(bool bandsPerBin, Derived derived) {
    const SpectralKernelSet& kernels = SpectralKernels();
    const unsigned averaged = m_NumBins > 0 ? m_NumBins - 1 : 0;
    const bool peakHoldOn = m_PeakHoldMode != 0;
    if (peakHoldOn && m_pLivePower) kernels.blockPowers(m_pWork, m_pLivePower, averaged, m_bComplexResult);

    // The peak: the largest positive averaged power strictly above the low limit's bin.
    const unsigned lowBin = FrequencyToNarrowbandBin(m_LowLimit);
    if (lowBin + 1 < averaged) m_PeakBin = unsigned(kernels.peakIndex(m_pAvgPower, lowBin + 1, averaged, m_PeakBin));

    if (m_AmpScaleType == 1 && m_pAvgDb.Exists()) {
        if (derived == Derived::All) kernels.powersToDb(m_pAvgPower, m_pAvgDb.Storage(), averaged);
        if (peakHoldOn && m_pLiveDb && m_pLivePower) kernels.powersToDb(m_pLivePower, m_pLiveDb, averaged);
    }

    unsigned last;
    if (IsOctaveMode()) {
        ComputeBandLevels(bandsPerBin, false);
        last = GetLastBand();
    } else {
        last = GetLastBin();
    }
    const unsigned first = GetFirstBin();
    m_TotalPower = GetTotalPower(first, last, m_AmpScaleType, m_TotalPowerWeighting, false);
    if (peakHoldOn) {
        if (IsOctaveMode()) ComputeBandLevels(bandsPerBin, true);
        const float live = GetTotalPower(first, last, m_AmpScaleType, m_TotalPowerWeighting, true);
        m_TotalPowerPeak = live > m_TotalPower ? live : m_TotalPower;
    }
}

void TSpectralData::ExpectBlocksBeforeClear(uint64_t blocks) {
    const bool noneLeaves = blocks <= uint64_t(int(m_AverageBlocks));
    if (UsesRing() && m_pRingSums && noneLeaves && m_AverageCount == 0 && m_RingHighWater == 0)
        m_RingKeepsNoBlocks = true;
}

void TSpectralData::AverageIntoSumsAlone(float c, bool withComplex) {
    const unsigned averaged = m_NumBins > 0 ? m_NumBins - 1 : 0;
    ++m_RingBlocksSummed;
    // Up to the ring's length the count is the block count c itself.
    const double count = double(m_RingBlocksSummed) > double(c) ? double(m_RingBlocksSummed) : double(c);
    SpectralKernels().ringAverage(m_pWork, nullptr, nullptr, m_pRingSums, withComplex ? m_pAvgComplex : nullptr,
                                  m_pAvgPower, averaged, 1.0 / count, true, m_bComplexResult);
}

void TSpectralData::AverageRing(float c, bool withComplex) {
    if (m_RingKeepsNoBlocks && m_pRingSums) {
        AverageIntoSumsAlone(c, withComplex);
        return;
    }
    const unsigned averaged = m_NumBins > 0 ? m_NumBins - 1 : 0;
    const int slots = int(m_AverageBlocks);
    float* ringPower = m_pRingPower[m_RingSlot];
    float* ringComplex = m_pRingComplex[m_RingSlot];
    if (m_pRingSums && ringPower && ringComplex && m_RingSlot < slots && slots <= kRingSlots) {
        // The sums go on from the last block when they cover the same slots; the ring is summed
        // again only when the block count changed with blocks stored.
        if (slots != m_RingSumSlots && m_RingHighWater > 0) SumRingAgain(slots);
        m_RingSumSlots = slots;
        if (withComplex) m_RingComplexWritten = true;
        SpectralKernels().ringAverage(m_pWork, withComplex ? ringComplex : nullptr, ringPower, m_pRingSums,
                                      withComplex ? m_pAvgComplex : nullptr, m_pAvgPower, averaged, 1.0 / double(c),
                                      m_RingSlot >= m_RingHighWater, m_bComplexResult);
        if (m_RingSlot >= m_RingHighWater) m_RingHighWater = m_RingSlot + 1;
        return;
    }
    // A ring without its sums, or a slot outside the averaged ones: store the block where
    // there is a slot for it and sum the stored blocks (slots not yet filled hold zeros).
    if (ringPower && ringComplex) {
        m_RingComplexWritten = true;
        for (unsigned k = 0; k < averaged; ++k) {
            ringComplex[2 * k] = m_pWork[2 * k];
            ringComplex[2 * k + 1] = m_pWork[2 * k + 1];
        }
        SpectralKernels().blockPowers(m_pWork, ringPower, averaged, m_bComplexResult);
        if (m_RingSlot >= m_RingHighWater) m_RingHighWater = m_RingSlot + 1;
    }
    SumRingAgain(slots);
    if (!m_pRingSums) {
        // No ring at all: the sum of no stored blocks.
        FillArray(m_pAvgComplex, 2 * size_t(averaged), 0.0f);
        FillArray(m_pAvgPower, averaged, 0.0f);
        return;
    }
    using namespace spectralkernels;
    const double reciprocal = 1.0 / double(c);
    const double* sums = m_pRingSums;
    auto mean = [&](unsigned k, RingSumPart sum, RingSumPart fix) {
        return float((sums[RingSumIndex(k, sum)] + sums[RingSumIndex(k, fix)]) * reciprocal);
    };
    for (unsigned k = 0; k < averaged; ++k) {
        m_pAvgComplex[2 * k] = mean(k, kSumRe, kFixRe);
        m_pAvgComplex[2 * k + 1] = mean(k, kSumIm, kFixIm);
        m_pAvgPower[k] = mean(k, kSumPower, kFixPower);
    }
}

void TSpectralData::SumRingAgain(int slots) {
    m_RingSumSlots = slots;
    if (!m_pRingSums) return;
    using namespace spectralkernels;
    const size_t bins = m_NumBins;
    double* sums = m_pRingSums;
    FillArray(sums, RingSumDoubles(bins), 0.0);
    // Slots from the high-water mark on hold zeros.
    for (int slot = 0; slot < slots && slot < m_RingHighWater && slot < kRingSlots; ++slot) {
        const float* power = m_pRingPower[slot];
        const float* complex = m_pRingComplex[slot];
        if (!power || !complex) continue;
        // With the rounding compensations, as the block-by-block sums keep them.
        for (size_t k = 0; k < bins; ++k) {
            AddExactly(sums[RingSumIndex(k, kSumRe)], sums[RingSumIndex(k, kFixRe)], complex[2 * k]);
            AddExactly(sums[RingSumIndex(k, kSumIm)], sums[RingSumIndex(k, kFixIm)], complex[2 * k + 1]);
            AddExactly(sums[RingSumIndex(k, kSumPower)], sums[RingSumIndex(k, kFixPower)], power[k]);
        }
    }
}

void TSpectralData::ComputeBandLevels(bool perBin, bool live) {
    if (!m_pAvgPower || !m_pBandBins || !m_pBandDb) return;
    const bool useLive = live && m_PeakHoldMode != 0 && m_pLivePower && m_pBandLiveDb;
    const float* inner = useLive ? m_pLivePower : m_pAvgPower;
    float* levels = useLive ? m_pBandLiveDb : m_pBandDb;
    for (unsigned band = 0; band < m_NumBands; ++band) {
        const TBandBins& bins = m_pBandBins[band];
        const unsigned f = bins.FirstBin, l = bins.LastBin;
        double sum = double(m_pAvgPower[f]) * bins.FirstWeight + double(m_pAvgPower[l]) * bins.LastWeight;
        if (l > f + 1)
            for (unsigned k = f + 1; k < l; ++k) sum += inner[k];
        if (perBin) {
            const double width = double(l) - double(f) - 1.0 + bins.FirstWeight + bins.LastWeight;
            sum /= width != 0.0 ? width : 1.0;
        }
        levels[band] = sum > 0.0 ? float(10.0 * std::log10(sum)) : -999.0f;
    }
}

void TSpectralData::ClearAverages() {
    if (m_pWork) FillArray(m_pWork, m_FftSize, 0.0f);
    if (m_pAvgComplex) FillArray(m_pAvgComplex, 2 * size_t(m_NumBins), 0.0f);
    if (m_pAvgPower) FillArray(m_pAvgPower, m_NumBins, 0.0f);
    ClearWrittenSlots();
    if (m_pRingSums) FillArray(m_pRingSums, spectralkernels::RingSumDoubles(m_NumBins), 0.0);
    if (m_pAvgDb.Exists()) FillArray(m_pAvgDb.Storage(), m_NumBins, -999.0f);
    m_pAvgDb.Replaced();
    if (m_pBandDb) FillArray(m_pBandDb, m_NumBands, -999.0f);
    m_AverageCount = 0;
    m_TotalPower = -999.0f;
}

void TSpectralData::ClearWrittenSlots() {
    // Slots from the high-water mark on were never written since the ring was emptied and hold
    // zeros, as do the complex parts of a ring of powers alone: leaving them alone keeps their
    // pages untouched.
    for (int slot = 0; slot < m_RingHighWater && slot < kRingSlots; ++slot) {
        if (m_pRingPower[slot]) FillArray(m_pRingPower[slot], m_NumBins, 0.0f);
        if (m_pRingComplex[slot] && m_RingComplexWritten) FillArray(m_pRingComplex[slot], 2 * size_t(m_NumBins), 0.0f);
    }
    m_RingHighWater = 0;
    m_RingComplexWritten = false;
    m_RingKeepsNoBlocks = false;
    m_RingBlocksSummed = 0;
}

void TSpectralData::ResetPeakHold() {
    const unsigned entries = IsOctaveMode() ? m_NumBands : m_NumBins;
    if (IsOctaveMode()) {
        if (m_pBandLiveDb) FillArray(m_pBandLiveDb, m_NumBands, -999.0f);
    } else {
        if (m_pLivePower) FillArray(m_pLivePower, m_NumBins, -999.0f);
    }
    if (m_pPeakHold) FillArray(m_pPeakHold, entries, TPeakHoldEntry{-999.0f});
    if (m_pPeakHoldExpiry) FillArray(m_pPeakHoldExpiry, entries, uint64_t(0));
    m_TotalPowerPeak = -999.0f;
    m_HeldTotalPower = -999.0f;
    m_HeldTotalExpiry = 0;
}

void TSpectralData::SetPeakHoldMode(unsigned short mode) {
    m_PeakHoldMode = mode;
    ResetPeakHold();
}

void TSpectralData::SetAveraging(unsigned short speed, unsigned blocks) {
    m_AverageSpeed = speed;
    m_AverageBlocks = float(blocks);
    AllocateLinearAverages();
}

void TSpectralData::UpdateSlmAverageCount(float t) {
    if (m_AverageMode != 1) return;
    float dt = t - m_LastTime;
    if (dt <= 0.0f) dt = 0.001f;
    m_LastTime = t;
    // The ratio and the products are formed in double and stored as floats: in float
    // arithmetic 1 ms apart at Fast would give 180 blocks instead of 179.99998 (179 counted).
    const float r = float(0.1 / double(dt));
    switch (m_AverageSpeed) {
    case 0: m_AverageBlocks = (m_bTransferResult || m_bComplexResult || m_bCoherenceResult) ? 1.1f : 1.0f; break;
    case 1: m_AverageBlocks = float(r * 1.8); break;
    case 2: m_AverageBlocks = float(r * 2.7097); break;
    case 3: m_AverageBlocks = float(r * 11.365); break;
    case 4: m_AverageBlocks = 100000.0f; break;
    default: m_AverageBlocks = 1.0f; break;
    }
}

void TSpectralData::UpdatePeakHold() {
    if (m_bError || !m_pPeakHold) return;
    // Holds expire by a clock that never wraps, so a hold that spans midnight still ends.
    const uint64_t t = m_pClock ? m_pClock() : platform::MonotonicMs();
    uint64_t holdMs = 0;
    switch (m_PeakHoldMode) {
    case 1: holdMs = 1000; break;
    case 2: holdMs = 5000; break;
    case 3: holdMs = 10000; break;
    case 4: holdMs = kForever; break;
    default: break;
    }
    const uint64_t expiry = holdMs == kForever || t > kForever - holdMs ? kForever : t + holdMs;
    const float decay = m_PeakHoldMode != 0 ? 2.0f : 0.0f;

    unsigned count = 0;
    if (IsOctaveMode())
        count = m_pBandDb ? m_NumBands : 0;
    else
        count = m_pAvgPower ? m_NumBins : 0;
    if (m_PeakHoldMode != 0 && m_pPeakHoldExpiry) {
        // dB bins (the usual display) are the stored dB values plus the unit's offset, as
        // GetValue gives them: the kernel reads them directly, in one pass.
        if (!IsOctaveMode() && m_AmpScaleType == 1 && m_pAvgDb.Exists() && !m_bCoherenceResult && !m_bPsd) {
            const float* liveDb = m_pLiveDb ? m_pLiveDb : m_pAvgDb;
            // One float an entry (TSpectralData.h): the held values are a float array.
            float* held = reinterpret_cast<float*>(m_pPeakHold);
            SpectralKernels().peakHold(liveDb, m_pAvgDb, GetUnitDbOffset(), held, m_pPeakHoldExpiry, count, t, expiry,
                                       decay);
        } else {
            // The larger of a bin's live and averaged display values holds, decaying once expired.
            for (unsigned k = 0; k < count; ++k)
                spectralkernels::HoldPeak(spectralkernels::LargerDisplayValue(GetValue(k, true), GetValue(k, false)),
                                          m_pPeakHold[k].Value, m_pPeakHoldExpiry[k], t, expiry, decay);
        }
    }

    if (m_TotalPowerPeak > m_HeldTotalPower) {
        m_HeldTotalPower = m_TotalPowerPeak;
        m_HeldTotalExpiry = expiry;
    } else if (t > m_HeldTotalExpiry) {
        m_HeldTotalPower -= decay;
        if (m_TotalPower > m_HeldTotalPower) m_HeldTotalPower = m_TotalPowerPeak;
    }
}
