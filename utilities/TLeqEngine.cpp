/*
 * Feeds each block of samples to six differently weighted and averaged spectra and reduces them to
 * nine sound level readings. The constructor turns the settings into one spectrum a group and
 * reserves three level histories. ProcessBlock windows, transforms and averages the block in each
 * spectrum, then appends a level to each history. Recalculate takes the time-related readings from
 * the averaged spectra and the peak, extreme and percentile readings from the sorted histories.
 * ClearForNextInterval belongs after a Recalculate, since it drops what the readings are made
 * from.
 */
#include "utilities/TLeqEngine.h"

#include <algorithm>
#include <cmath>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/ZeroedMemory.h"
#include "wavedata/TSampleBlock.h"

namespace {

// 10·log10 of a power product; products of 0 or less count as 1e-8, so that an empty or
// silent measurement reads a finite level.
float PowerToDb(double power) { return float(10.0 * std::log10(power > 0.0 ? power : 1e-8)); }

}  // namespace

int32_t LeqAverageBlocks(int speed) {
    switch (speed) {
    case 1: return 2;
    case 2: return 4;
    case 3: return 11;
    case 4: return 10000;
    default: return 1;
    }
}

TLeqEngine::TLeqEngine(LeqSettings settings, ScalingSettings scaling, CalibrationSettings calibration,
                       float elapsedTime, FftSettings fft)
    : m_Settings(settings), m_ElapsedTime(elapsedTime) {
    m_Settings.Lpk_Avg = 0;  // the peak level is never averaged
    auto* window = new TSmoothing(kBlockSize, kWindowHanning, kNormEnergy);
    // A window that reports an error is dropped and the pointer stays null, which IsComplete then
    // reports.
    if (window->m_bError) {
        delete window;
    } else {
        m_pWindow = window;
    }

    for (int g = 0; g < kGroupCount; ++g) {
        FftSettings f = fft;
        f.FFTsize = int32_t(kBlockSize);
        f.DecimationRatio = 1;
        f.ApplyLowPassFilter = 0;
        f.AverageType = 0;
        f.AverageMode = 1;
        f.AverageSpeed = uint16_t(GroupSpeed(g));
        // The speed code is translated into a block count here: code 3 gives 11 blocks, and the
        // peak group's code 0 gives 1.
        f.AverageBlocks = LeqAverageBlocks(GroupSpeed(g));
        f.SmoothingWindow = kWindowHanning;
        f.SmoothingWindowR = kWindowHanning;
        f.OverlapPercent = 50;
        f.ChannelProcessing = 0;
        f.DelayChannel = 0;
        f.DelayTimeMsec = 0.0f;
        f.DelaySamples = 0;
        f.EnableOverloadDetection = 0;
        f.ExcludeOverloadFlag = 0;
        f.SamplingRateCorrectionFactor = 1.0f;
        f.IndependentScalingAndCalibration = 0;
        f.Format.Set(f.Format.SamplingRate, f.Format.NumChannels, f.Format.BytesPerSample, f.Format.IsFloat != 0);

        ScalingSettings s = scaling;
        s.AmpScaleType = kAmpScaleDb;
        s.FreqScaleType = kFreqScaleOctave;
        s.OctaveNumber = 3;
        s.SpectralDensityFlag = 0;
        s.SpectralDensityType = 0;
        // The same weighting goes into both fields, and GroupLevel asks for it again when it reads
        // the total power.
        s.StandardWeighting = uint16_t(GroupWeighting(g));
        s.TotalPowerWeighting = uint16_t(GroupWeighting(g));

        auto* spectrum = new TSpectralData(f, s, 0, true);
        // One failed group leaves its slot null and the others are still made, but the engine as a
        // whole then counts as incomplete.
        if (spectrum->m_bError) {
            delete spectrum;
            continue;
        }
        if (calibration.IsEnabled) spectrum->SetCalibration(&calibration);
        m_pSpectrum[g] = spectrum;
    }
    // Zero pages: a day's capacity costs memory only as far as a measurement fills it.
    for (float*& history : m_pHistory) history = static_cast<float*>(platform::AllocateZeroedPages(HistoryBytes()));
    m_Capacity = kCapacity;
}

TLeqEngine::~TLeqEngine() {
    delete m_pWindow;
    for (TSpectralData* spectrum : m_pSpectrum) delete spectrum;
    // The size must match the one allocated. HistoryBytes goes by kCapacity rather than
    // m_Capacity, so lowering m_Capacity does not change what is freed here.
    for (float* history : m_pHistory)
        if (history) platform::FreeZeroedPages(history, HistoryBytes());
}

int TLeqEngine::GroupWeighting(int group) const {
    switch (group) {
    case kLeqT: return m_Settings.LeqT_Weight;
    case kLeq: return m_Settings.Leq_Weight;
    case kLsel: return m_Settings.Lsel_Weight;
    case kLpk: return m_Settings.Lpk_Weight;
    case kLmaxMin: return m_Settings.Lmaxmin_Weight;
    case kLstats: return m_Settings.Lstats_Weight;
    default: return 0;
    }
}

int TLeqEngine::GroupSpeed(int group) const {
    switch (group) {
    case kLeqT: return m_Settings.LeqT_Avg;
    case kLeq: return m_Settings.Leq_Avg;
    case kLsel: return m_Settings.Lsel_Avg;
    case kLmaxMin: return m_Settings.Lmaxmin_Avg;
    case kLstats: return m_Settings.Lstats_Avg;
    default: return 0;  // Lpk
    }
}

// ProcessBlock and Recalculate use the window, spectra and histories without further null checks,
// so this has to cover every pointer they follow, the work buffers included.
bool TLeqEngine::IsComplete() const {
    if (!m_pWindow) return false;
    for (const TSpectralData* spectrum : m_pSpectrum)
        if (!spectrum || !spectrum->m_pWork) return false;
    for (const float* history : m_pHistory)
        if (!history) return false;
    return true;
}

float TLeqEngine::Result(int index) const {
    const float results[kResultCount] = {m_LeqT, m_Leq, m_Lsel, m_Lpk, m_Lmax, m_Lmin, m_L10, m_L50, m_L90};
    return index >= 0 && index < kResultCount ? results[index] : 0.0f;
}

size_t TLeqEngine::HistoryBytes() const { return size_t(kCapacity) * sizeof(float); }

float TLeqEngine::GroupLevel(int group) {
    TSpectralData& s = *m_pSpectrum[group];
    return s.GetTotalPower(s.GetFirstBin(), s.GetLastBin(), 1, GroupWeighting(group), false);
}

void TLeqEngine::ProcessBlock(const TSampleBlock* block) {
    if (!block || block->m_bError || !block->GetSamplePointer(0) || !IsComplete()) return;
    const uint32_t length = std::min(m_pSpectrum[0]->m_FftSize, kBlockSize);
    for (uint32_t i = 0; i < length; ++i) {
        const float sample = block->ReadSample(i, false);
        // Each spectrum gets its own copy of the samples, because the window is applied to its
        // work buffer below.
        for (TSpectralData* spectrum : m_pSpectrum) spectrum->m_pWork[i] = sample;
    }
    for (TSpectralData* spectrum : m_pSpectrum) {
        m_pWindow->Apply(spectrum->m_pWork);
        spectrum->ComputeSpectrum();
        spectrum->Average(false);
    }
    // Read only after Average, so that an entry is the level at the group's own averaging speed.
    m_pHistory[kPeakHistory][m_WritePosition] = GroupLevel(kLpk);
    m_pHistory[kMaxMinHistory][m_WritePosition] = GroupLevel(kLmaxMin);
    m_pHistory[kStatsHistory][m_WritePosition] = GroupLevel(kLstats);
    // The count stops at the capacity while the position wraps to 0, so a full history is written
    // over from its start.
    if (m_StoredCount < m_Capacity) ++m_StoredCount;
    if (++m_WritePosition >= m_Capacity) m_WritePosition = 0;
}

void TLeqEngine::Recalculate() {
    if (!IsComplete()) return;
    // The last stored slot is left out: after 11 blocks n is 10 and the statistics cover slots 0
    // to 9. With no entry n is −1, which the steps below must bear.
    const int32_t n = m_StoredCount - 1;
    const double t = double(m_ElapsedTime);
    const double referenceTime = double(m_Settings.LeqT_RefTimeSec);
    // Back from dB to a power, so that it can be multiplied by a time: 60 dB becomes 1,000,000.
    auto power = [this](int group) { return std::pow(10.0, double(GroupLevel(group)) / 10.0); };
    // A reference time of 0 (refused by the options, but possible in a hand-edited record)
    // leaves the product at 0, which reads as the silent level instead of dividing by zero.
    m_LeqT = PowerToDb(referenceTime != 0.0 ? power(kLeqT) * t / referenceTime : 0.0);
    m_Leq = GroupLevel(kLeq);
    // The whole energy as if it fell within one second: 60 dB held for 100 s gives 60 + 20 = 80
    // dB.
    m_Lsel = PowerToDb(power(kLsel) * t);

    // Sorted upwards in place, which loses the order in time; the readings need only the values.
    if (n >= 2)
        for (float* history : m_pHistory) std::sort(history, history + n);
    // The highest level is in the last sorted slot. With fewer than two entries stored, slot 0 is
    // read instead.
    const int32_t m = std::max(n - 1, 0);
    m_Lpk = m_pHistory[kPeakHistory][m];
    m_Lmax = m_pHistory[kMaxMinHistory][m];
    m_Lmin = m_pHistory[kMaxMinHistory][0];
    // The slot nearest to the fraction q of the sorted entries. For n = 10, q = 0.9 gives int(9.5)
    // = 9 and q = 0.1 gives int(1.5) = 1. For n = 3, q = 0.9 gives 3, which is cut to the last
    // slot, 2; an n of 0 or less ends at slot 0.
    auto index = [n](double q) {
        int32_t i = int32_t(double(n) * q + 0.5);
        i = std::min(i, n - 1);
        return i < 0 ? 0 : i;
    };
    const float* stats = m_pHistory[kStatsHistory];
    // L10 is the level exceeded for 10% of the time, so it lies at 0.9 of the upward order, and
    // L90 at 0.1.
    m_L10 = stats[index(0.9)];
    m_L50 = stats[index(0.5)];
    m_L90 = stats[index(0.1)];
}

void TLeqEngine::ClearForNextInterval() {
    for (TSpectralData* spectrum : m_pSpectrum) {
        // Unlike the other steps this one runs on an incomplete engine too, hence the check.
        if (!spectrum) continue;
        spectrum->ClearAverages();
        spectrum->ResetPeakHold();
    }
    // Resetting the position and count is enough to empty the histories: the old values stay in
    // memory and are written over. The nine results keep their last values until the next
    // Recalculate.
    m_WritePosition = 0;
    m_StoredCount = 0;
}
