// Construction, scaling, calibration, octave bands, conversions and the transforms of a spectrum.
#include "analysis/TSpectralData.h"

#include <cmath>
#include <cstring>

#include "analysis/RealFft.h"
#include "analysis/SpectralArrays.h"
#include "analysis/SpectralKernels.h"
#include "analysis/SpectralKernelsCommon.h"
#include "analysis/TSmoothing.h"
#include "platform/core/MessageBoxService.h"

namespace {

// Sets up one spectrum and turns a block of samples into scaled bins and back. The constructor
// fixes the sizes and the frequency axis, makes the linear-average ring, takes the scaling, and
// only then allocates the arrays, because the scales and the window type decide which arrays
// exist. Scaling and calibration changes all end in ComputeBinFactors, whose single factor per bin
// both forward transforms apply and InverseFft takes off again. A failure along the way sets
// m_bError, and the remaining construction steps are then skipped.
constexpr const char* kRingMemoryMessage = "Insufficient memory for linear averaging - try using exponential average";
constexpr unsigned kLargestFftSize = 1048576;

// The string is built on the first call, so the folder can be set or read even while other static
// objects are still being constructed.
std::string& MicFolder() {
    static std::string folder;
    return folder;
}

// The preferred numbers the nominal centres of the coarser band fractions are rounded to.
constexpr int kPreferredNumbers[81] = {
    100, 103, 106, 109, 112, 115, 118, 121, 125, 130, 133, 137, 140, 145, 150, 155, 160, 165, 170, 175, 180,
    185, 190, 195, 200, 206, 212, 218, 224, 230, 237, 244, 250, 257, 265, 272, 280, 290, 300, 307, 315, 325,
    335, 345, 355, 365, 375, 387, 400, 412, 425, 437, 450, 462, 475, 487, 500, 515, 530, 545, 560, 580, 600,
    615, 630, 650, 670, 690, 710, 730, 750, 775, 800, 825, 850, 875, 900, 925, 950, 975, 1000};

// The decade exponent e of the scale 10^e that brings a centre to a whole number of the wanted
// significance: topExponent below 10 Hz, one less for each decade above, five decades in all.
int DecadeScale(double c, int topExponent) {
    // With topExponent 2, a centre of 1258.9 passes the limits 10, 100 and 1000 and gives e = -1,
    // which scales it to 125.89.
    int e = topExponent;
    double limit = 10.0;
    while (c >= limit && e > topExponent - 5) {
        --e;
        limit *= 10.0;
    }
    return e;
}

// x·10^e without the rounding error of multiplying by 0.1 or 0.01.
double TimesPowerOfTen(double x, int e) {
    // Powers of ten up to 10^22 are exact in a double, so dividing by 100 rounds once, where
    // multiplying by 0.01 would add the error of 0.01 itself.
    double p = 1.0;
    for (int i = 0; i < (e < 0 ? -e : e); ++i) p *= 10.0;
    return e >= 0 ? x * p : x / p;
}

// Centres are clamped to 1 Hz … 1 MHz, the span in which DecadeScale's five steps always reach the
// wanted digits. With more than 24 bands per octave 1036.6 becomes 1036, since the preferred
// numbers would be too coarse to tell neighbouring bands apart.
float NominalCentre(double c, int bandsPerOctave) {
    if (c <= 1.0) return 1.0f;
    if (c >= 1000000.0) return 1000000.0f;
    if (bandsPerOctave > 24) {
        // Four significant digits, truncated.
        int e = DecadeScale(c, 3);
        return float(TimesPowerOfTen(std::trunc(TimesPowerOfTen(c, e)), -e));
    }
    // Three significant digits, rounded to the nearest preferred number.
    int e = DecadeScale(c, 2);
    // For a third-octave centre of 1258.9, m is 126; the nearest preferred number is 125, and
    // scaling back gives 1250. A centre of 31.62 gives 316, then 315, then 31.5.
    double m = std::trunc(TimesPowerOfTen(c, e) + 0.5);
    int best = kPreferredNumbers[0];
    double bestDistance = std::fabs(m - best);
    for (int value : kPreferredNumbers) {
        double distance = std::fabs(m - value);
        // The strict comparison keeps the lower preferred number when two are equally near.
        if (distance < bestDistance) {
            best = value;
            bestDistance = distance;
        }
    }
    return float(TimesPowerOfTen(best, -e));
}

// n & (n - 1) clears the lowest set bit, so nothing is left only when there was a single one; zero
// has to be ruled out separately.
bool IsPowerOfTwo(unsigned n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

// The two differ by a factor of two in the exponent: 20 dB is a power ratio of 100 but an
// amplitude ratio of 10.
float DbToPowerRatio(float db) { return float(std::pow(10.0, db / 10.0)); }
float DbToAmplitudeRatio(float db) { return float(std::pow(10.0, db / 20.0)); }

void TSpectralData::SetMicCompensationFolder(const std::string& folder) { MicFolder() = folder; }
const std::string& TSpectralData::GetMicCompensationFolder() { return MicFolder(); }

// An early return still leaves a constructed object with null arrays and m_bError set, so callers
// have to test the flag. The order matters: the ring needs m_NumBins, ApplyScaling must run while
// m_pWork is still null to accept the scale types, and AllocateArrays needs those types and the
// window type.
TSpectralData::TSpectralData(const FftSettings& fft, const ScalingSettings& scaling, int channel, bool loadMicComp) {
    SetName(nullptr);
    // The subtraction is done in double so that a wide integer range cannot overflow. Limits of
    // -32768 and 32767 give 32767.5.
    m_HalfRange = float((double(fft.Format.MaxSample) - double(fft.Format.MinSample)) * 0.5);

    // A size the transform cannot take (zero, negative, not a power of two, too large) would
    // make every later step read past its arrays: refuse it like a zero size.
    m_FftSize = fft.FFTsize > 0 ? unsigned(fft.FFTsize) : 0;
    if (m_FftSize < 2 || m_FftSize > kLargestFftSize || !IsPowerOfTwo(m_FftSize)) {
        m_FftSize = 0;
        m_bError = true;
        return;
    }

    // At 48000 Hz, no decimation and 1024 points there are 512 bins, a Nyquist frequency of 24000
    // Hz and a bin width of 46.875 Hz; the limits become 93.75 Hz and 23760 Hz, which keep
    // searches off the DC bins and the very top of the axis.
    m_NumBins = m_FftSize / 2;
    float rate = float(double(fft.Format.SamplingRate) * double(fft.SamplingRateCorrectionFactor));
    unsigned decimation = fft.DecimationRatio ? fft.DecimationRatio : 1;
    m_Nyquist = float(rate * 0.5 / decimation);
    // A rate correction read from a damaged file can make the axis meaningless.
    if (!std::isfinite(m_Nyquist) || m_Nyquist <= 0.0f) {
        m_bError = true;
        return;
    }
    m_BinWidth = m_Nyquist / float(m_NumBins);
    m_LowLimit = m_NumBins > 2 ? 2.0f * m_BinWidth : m_Nyquist;
    m_HighLimit = float(0.99 * m_Nyquist);

    SetUncalibratedDefaults();

    m_AverageType = fft.AverageType;
    m_AverageSpeed = fft.AverageSpeed;
    m_AverageMode = fft.AverageMode;
    m_AverageCount = 0;
    m_AverageBlocks = float(fft.AverageBlocks);
    AllocateLinearAverages();
    m_LastTime = 0.0f;

    m_WindowType = channel == 1 ? fft.SmoothingWindowR : fft.SmoothingWindow;
    // Windows whose shape is set by a parameter carry their noise bandwidth in their
    // coefficients; the others use fixed constants (GetWindowPowerCorrection).
    if (m_WindowType == kWindowKaiser || m_WindowType == kWindowParzen || m_WindowType == kWindowForce) {
        // The window object is needed only for its noise bandwidth and is dropped at the end of
        // the block. If it could not be built, the correction falls back to 1, meaning none.
        TSmoothing window(m_FftSize, m_WindowType, kNormNone);
        window.SetParameters(fft.KaiserWindowAlpha, fft.ForceWindowWidth, fft.ExponentialWindowTimeConstant);
        float bandwidth = window.GetNoiseBandwidth();
        m_WindowPowerCorrection = (!window.m_bError && bandwidth > 0.0f) ? 1.0f / bandwidth : 1.0f;
    }

    m_PeakBin = 0;
    m_PeakHoldMode = 0;
    m_TotalPower = m_TotalPowerPeak = m_HeldTotalPower = -999.0f;
    m_HeldTotalExpiry = 0;

    ApplyScaling(scaling, loadMicComp);
    if (!m_bError) AllocateArrays();
    // ApplyScaling has already asked for the factors, but that call did nothing because
    // m_pBinFactor did not exist yet.
    if (!m_bError) ComputeBinFactors();
}

TSpectralData::~TSpectralData() {
    FreeArray(m_pWork);
    FreeArray(m_pAvgComplex);
    FreeArray(m_pAvgPower);
    FreeArray(m_pAvgDb.Storage());
    FreeArray(m_pBands);
    FreeArray(m_pBandDb);
    FreeArray(m_pBandBins);
    FreeArray(m_pStdWeighting);
    FreeArray(m_pMicComp);
    FreeArray(m_pTimeSignal);
    FreeArray(m_pBinFactor);
    FreeArray(m_pInterpFreq);
    FreeArray(m_pLivePower);
    FreeArray(m_pLiveDb);
    FreeArray(m_pBandLiveDb);
    FreeArray(m_pPeakHold);
    FreeArray(m_pPeakHoldExpiry);
    for (float*& table : m_pTotalWeighting) FreeArray(table);
    FreeRing();
}

void TSpectralData::SetName(const char* name) {
    CopyFixedText(m_Name, sizeof m_Name, (name && *name) ? name : "Spectrum");
}

// A null argument leaves that label as it was, so either can be changed alone.
void TSpectralData::SetUnitLabels(const char* linear, const char* log) {
    if (linear) CopyFixedText(m_Cal.LabelLinear, sizeof m_Cal.LabelLinear, linear);
    if (log) CopyFixedText(m_Cal.LabelLog, sizeof m_Cal.LabelLog, log);
}

// Resets the record only. m_CalFactor is left alone, so SetCalibration puts it back to 1 itself,
// and the constructor relies on the field's initial value.
void TSpectralData::SetUncalibratedDefaults() {
    m_Cal = CalibrationSettings{};
    m_Cal.IsEnabled = 0;
    m_Cal.RefLevel = 1.0f;
    m_Cal.RefType = 0;
    m_Cal.RefUnits = 4;
    CopyFixedText(m_Cal.LabelLinear, sizeof m_Cal.LabelLinear, "Percent Full Scale");
    CopyFixedText(m_Cal.LabelLog, sizeof m_Cal.LabelLog, "Relative Amplitude (dBFS)");
    m_Cal.LabelType = 0;
    m_Cal.PctFullScale = 1.0f;
    m_Cal.CalRatio = 1.0f;
    m_Cal.ConversionType = 0;
    m_Cal.IntegrationType = 0;
}

void TSpectralData::ReportWorkingMemoryFailure() {
    platform::ShowErrorMessage(kSpectralWorkingMemoryMessage);
    m_bError = true;
}

// The && chains stop at the first failure; arrays allocated before it stay in their fields for the
// destructor to free. The work buffer's n floats hold the samples first and then the packed
// spectrum, two floats for each of the n/2 bins.
void TSpectralData::AllocateArrays() {
    const unsigned n = m_FftSize, bins = m_NumBins;
    bool ok = AllocateArray(m_pWork, n) && AllocateArray(m_pAvgComplex, 2 * size_t(bins)) &&
              AllocateArray(m_pAvgPower, bins) && AllocateArray(m_pLivePower, bins) &&
              AllocateArray(m_pBinFactor, bins);
    if (ok && m_WindowType == kWindowGaussian) ok = AllocateArray(m_pInterpFreq, bins);
    // The averaged and live dB arrays exist only for amplitude scale type 1, so other code has to
    // expect them to be missing.
    if (ok && m_AmpScaleType == 1) {
        ok = AllocateArray(m_pAvgDb.Storage(), bins) && AllocateArray(m_pLiveDb, bins);
        if (ok) {
            FillArray(m_pAvgDb.Storage(), bins, -999.0f);
            FillArray(m_pLiveDb, bins, -999.0f);
        }
    }
    if (!ok) {
        ReportWorkingMemoryFailure();
        return;
    }
    // The held values start at −999, their expiries at 0 (zeroed memory).
    if (IsOctaveMode()) {
        // BuildBandTables has already shown the message and set the error flag when it fails, so
        // returning here avoids a second message. It must run first because it determines
        // m_NumBands, which sizes the arrays below.
        if (!BuildBandTables()) return;
        ok = AllocateArray(m_pBandDb, m_NumBands) && AllocateArray(m_pBandLiveDb, m_NumBands) &&
             AllocateArray(m_pPeakHold, m_NumBands) && AllocateArray(m_pPeakHoldExpiry, m_NumBands);
        if (ok) {
            FillArray(m_pBandDb, m_NumBands, -999.0f);
            FillArray(m_pBandLiveDb, m_NumBands, -999.0f);
            FillArray(m_pPeakHold, m_NumBands, TPeakHoldEntry{-999.0f});
        }
    } else {
        ok = AllocateArray(m_pPeakHold, bins) && AllocateArray(m_pPeakHoldExpiry, bins);
        if (ok) FillArray(m_pPeakHold, bins, TPeakHoldEntry{-999.0f});
    }
    if (!ok) ReportWorkingMemoryFailure();
}

// Band k is centred at 10^(3k/(10N)) Hz for N bands an octave, so band 0 is at 1 Hz and, with N =
// 3, band 30 is at 1000 Hz. Bands are counted while their centre lies below Nyquist: at 24000 Hz
// band 43 (19953 Hz) is the last and band 44 (25119 Hz) is left out, which makes 44 bands.
bool TSpectralData::BuildBandTables() {
    const int bandsPerOctave = m_OctaveNumber > 0 ? m_OctaveNumber : 1;
    auto centre = [bandsPerOctave](unsigned k) { return std::pow(10.0, 3.0 * k / (10.0 * bandsPerOctave)); };
    unsigned count = 0;
    if (m_Nyquist > 0.0f) {
        count = 1;
        while (centre(count) < m_Nyquist) ++count;
    }
    m_NumBands = count;
    if (!AllocateArray(m_pBands, count) || !AllocateArray(m_pBandBins, count)) {
        ReportWorkingMemoryFailure();
        return false;
    }
    // Each edge lies half a band from the centre: for whole octaves the ratios are 1.4142 and
    // 0.7071.
    const double upperRatio = std::pow(2.0, 0.5 / bandsPerOctave);
    const double lowerRatio = std::pow(0.5, 0.5 / bandsPerOctave);
    for (unsigned k = 0; k < count; ++k) {
        double c = centre(k);
        TOctaveBand& band = m_pBands[k];
        band.ExactCentre = float(c);
        band.NominalCentre = NominalCentre(c, bandsPerOctave);
        band.UpperEdge = float(c * upperRatio);
        // Each band starts exactly where the one before it ends. Edges computed from both centres
        // would not meet, as the centres step by 10^0.3 = 1.9953 and not by 2: above 1000 Hz one
        // formula gives 1414.2 and the other 1410.9. FrequencyToBand relies on there being no
        // gaps.
        band.LowerEdge = k == 0 ? float(c * lowerRatio) : m_pBands[k - 1].UpperEdge;
    }
    for (unsigned k = 0; k < count; ++k) {
        const TOctaveBand& band = m_pBands[k];
        TBandBins& bins = m_pBandBins[k];
        // Bin k is taken to span half a bin width on either side of its centre. With 10 Hz bins, a
        // lower edge of 707 Hz falls in bin 71 (705 to 715 Hz), of which 0.8 lies inside the band;
        // an upper edge of 1414 Hz falls in bin 141 (1405 to 1415 Hz) with weight 0.9.
        bins.FirstBin = FrequencyToNarrowbandBin(band.LowerEdge);
        bins.FirstWeight = ((BinFrequency(bins.FirstBin) + m_BinWidth / 2) - band.LowerEdge) / m_BinWidth;
        bins.LastBin = FrequencyToNarrowbandBin(band.UpperEdge);
        bins.LastWeight = (band.UpperEdge - (BinFrequency(bins.LastBin) - m_BinWidth / 2)) / m_BinWidth;
    }
    return true;
}

void TSpectralData::ApplyScaling(const ScalingSettings& scaling, bool loadMicComp) {
    // A built object keeps the scales its arrays were made for.
    const bool built = m_pWork != nullptr;
    if (!built) {
        m_AmpScaleType = scaling.AmpScaleType;
        m_FreqScaleType = scaling.FreqScaleType;
        m_OctaveNumber = scaling.OctaveNumber;
    }
    // Without loadMicComp the compensation table already held stays in force, while the weightings
    // and the spectral density are replaced on every call.
    m_StandardWeighting = scaling.StandardWeighting;
    m_TotalPowerWeighting = scaling.TotalPowerWeighting;
    if (loadMicComp) {
        // The name field need not hold its terminating zero when it is full.
        const std::string name(scaling.MicCompFilename,
                               strnlen(scaling.MicCompFilename, sizeof scaling.MicCompFilename));
        LoadMicCompensation(name.c_str(), scaling.MicCompEnable != 0);
    }
    BuildWeightingTable(&m_pStdWeighting, m_StandardWeighting);
    m_bPsd = scaling.SpectralDensityFlag != 0;
    m_PsdType = scaling.SpectralDensityType != 0 ? 1 : 0;
    // The factors act on amplitudes, so a density per hertz divides by the square root of the bin
    // width: 4 Hz bins halve the amplitude and quarter the power. Octave bands are not divided.
    m_PsdFactor = (m_bPsd && !IsOctaveMode()) ? std::sqrt(m_BinWidth) : 1.0f;
    // Has to come last, since it reads the weighting table, the compensation and m_PsdFactor set
    // above.
    ComputeBinFactors();
}

// Copies the record and recomputes the bin factors, which take effect from the next transform;
// averages already gathered are not rescaled here.
void TSpectralData::SetCalibration(const CalibrationSettings* cal) {
    if (!cal || cal->IsEnabled == 0) {
        SetUncalibratedDefaults();
        m_CalFactor = 1.0f;
    } else {
        m_Cal = *cal;
        // Units per g of the velocity or displacement that the acceleration is converted to.
        double perG = 1.0;
        // The conversion types come in pairs that share a target unit; types not listed keep perG
        // at 1, which leaves the calibration ratio unconverted.
        switch (cal->ConversionType) {
        case 1:
        case 4: perG = 32.174; break;
        case 2:
        case 5: perG = 386.088; break;
        case 3:
        case 6: perG = 9806.6352; break;
        case 7:
        case 8: perG = 386088.0; break;
        case 9:
        case 10: perG = 386088000.0; break;
        default: break;
        }
        double u = 1.0;
        // Unit 3 takes the whole factor per g. Unit 18 has the g divided out: type 1 gives 32.174
        // / 9.80665 = 3.2808. Types 3 and 6 use exactly 1000, because their tabulated constant
        // would give 999.9985.
        if (cal->RefUnits == 3) {
            u = perG;
        } else if (cal->RefUnits == 18 && perG != 1.0) {
            // From m/s² it is a length conversion alone: one g is 9.80665 m/s².
            u = (cal->ConversionType == 3 || cal->ConversionType == 6) ? 1000.0 : perG / 9.80665;
        }
        m_CalFactor = float(cal->CalRatio * u);
    }
    ComputeBinFactors();
}

// Rebuilds the factors from the current settings without reading the old ones, so it can be called
// any number of times. It must be called after a change to any setting it reads, and does nothing
// until the array exists.
void TSpectralData::ComputeBinFactors() {
    if (!m_pBinFactor) return;
    // The transform length and the sample half range are divided out together: 1024 points, a half
    // range of 32768 and a calibration factor of 1 give about 2.98e-8.
    float b = m_CalFactor / (float(m_FftSize) * m_HalfRange) / m_PsdFactor;
    if (m_Cal.LabelType == 1)
        b *= 0.7071067811865f;
    else if (m_Cal.LabelType == 2)
        b *= 2.0f;
    const double twoPi = 6.283185308;
    for (unsigned k = 0; k < m_NumBins; ++k) {
        float factor = b;
        if (m_pStdWeighting) factor *= m_pStdWeighting[k];
        if (m_pMicComp) factor /= m_pMicComp[k];
        float f = float(k) * m_BinWidth;
        // Each integration divides a sinusoid's amplitude by 2πf, 6283.2 at 1000 Hz, and double
        // integration by its square. Bin 0 is left out because its frequency is zero, so it keeps
        // the unintegrated factor.
        if (f > 0.0001f) {
            if (m_Cal.IntegrationType == 1)
                factor = float(factor / (twoPi * f));
            else if (m_Cal.IntegrationType == 2)
                factor = float(factor / ((twoPi * f) * (twoPi * f)));
        }
        m_pBinFactor[k] = factor;
    }
}

// The n real samples are transformed as n/2 complex points, which the split step then separates
// into the spectrum of the real signal. This happens in place, so the samples are gone afterwards
// and the buffer must be refilled before the next call.
void TSpectralData::ComputeSpectrum() {
    if (!m_pWork) return;
    // A time signal made by InverseFft belongs to an earlier spectrum and is dropped.
    FreeArray(m_pTimeSignal);
    ComplexFft(m_pWork, int(m_FftSize / 2), 1);
    RealFftSplit(m_pWork, int(m_FftSize), 1);
    if (m_pBinFactor) SpectralKernels().scalePairs(m_pWork, m_pBinFactor, m_NumBins);
}

void TSpectralData::ComputeWindowedSpectrum(const TSmoothing& window) {
    if (!m_pWork) return;
    // A uniform window, or one without coefficients, changes nothing and is passed on as null.
    const bool unchanged = window.m_Type == kWindowUniform || !window.m_pCoefficients;
    // The combined transform takes one coefficient per sample of the FFT, so a window of another
    // length goes through Apply and the separate steps instead.
    if (!unchanged && window.m_Length != m_FftSize) {
        window.Apply(m_pWork);
        ComputeSpectrum();
        return;
    }
    FreeArray(m_pTimeSignal);
    RealFftWindowedScaled(m_pWork, int(m_FftSize), unchanged ? nullptr : window.m_pCoefficients, m_pBinFactor);
}

// Takes each bin's magnitude from the averaged power and its phase from the averaged complex
// value, since the two averages need not agree in magnitude. If the buffer cannot be allocated the
// message is shown, but m_bError is left as it is.
void TSpectralData::InverseFft() {
    if (!m_pAvgComplex || !m_pAvgPower) return;
    FreeArray(m_pTimeSignal);
    if (!AllocateArray(m_pTimeSignal, m_FftSize)) {
        platform::ShowErrorMessage(kSpectralWorkingMemoryMessage);
        return;
    }
    for (unsigned k = 0; k < m_NumBins; ++k) {
        float power = m_pAvgPower[k];
        float magnitude = power > 0.0f ? std::sqrt(power) : power;
        float re = m_pAvgComplex[2 * k], im = m_pAvgComplex[2 * k + 1];
        double phase = (re == 0.0f && im == 0.0f) ? 0.0 : std::atan2(im, re);
        float x = float(magnitude * std::cos(phase)), y = float(magnitude * std::sin(phase));
        // Each bin carries its own factor (weighting, compensation, integration): take it off
        // here, before the bins are mixed into time samples.
        float factor = m_pBinFactor ? m_pBinFactor[k] : 0.0f;
        // A zero factor cannot be divided out without producing infinities or NaN, so such a bin
        // goes in as it stands.
        if (factor != 0.0f) {
            x /= factor;
            y /= factor;
        }
        m_pTimeSignal[2 * k] = x;
        m_pTimeSignal[2 * k + 1] = y;
    }
    RealFft(m_pTimeSignal, int(m_FftSize), -1);
}

// Returns the ring to its empty state, bookkeeping included, so that no counter or slot pointer
// outlives the memory it describes.
void TSpectralData::FreeRing() {
    platform::FreeZeroedPages(m_pRingMemory, m_RingMemoryBytes);
    m_pRingMemory = nullptr;
    m_RingMemoryBytes = 0;
    for (int i = 0; i < kRingSlots; ++i) m_pRingPower[i] = m_pRingComplex[i] = nullptr;
    FreeArray(m_pRingSums);
    m_RingSumSlots = 0;
    m_RingHighWater = 0;
    m_RingComplexWritten = false;
    m_RingKeepsNoBlocks = false;
    m_RingBlocksSummed = 0;
}

TSpectralData::RingMemory TSpectralData::TakeRingMemory() {
    // Clearing comes first because it needs the slots and the record of what was written, both of
    // which FreeRing resets. The memory field is then emptied so that FreeRing does not release
    // what is being handed out; the caller owns the result and must free it or pass it on.
    ClearWrittenSlots();
    const RingMemory taken{m_pRingMemory, m_RingMemoryBytes};
    m_pRingMemory = nullptr;
    m_RingMemoryBytes = 0;
    FreeRing();
    return taken;
}

void TSpectralData::AdoptRingMemory(RingMemory* spare, size_t count) {
    // A ring that already holds blocks is left alone, as swapping its memory would lose them.
    if (!m_pRingMemory || m_RingHighWater > 0 || m_RingComplexWritten) return;
    for (size_t i = 0; i < count; ++i) {
        // Only an exact match in bytes will do, because the slot layout is computed back from the
        // size. The spare memory must read zero, as unwritten slots are taken to hold zeros.
        if (!spare[i].memory || spare[i].bytes != m_RingMemoryBytes) continue;
        platform::FreeZeroedPages(m_pRingMemory, m_RingMemoryBytes);
        m_pRingMemory = spare[i].memory;
        // Emptying the entry marks the change of owner; otherwise the same pages could be freed
        // twice.
        spare[i] = RingMemory{};
        PointSlots(unsigned(m_RingMemoryBytes / (3 * sizeof(float) * size_t(m_NumBins))));
        return;
    }
}

// With 4 slots of 512 bins the complex spectra start at floats 0, 1024, 2048 and 3072, and the
// powers at 4096, 4608 and so on, filling 4 · 3 · 512 = 6144 floats.
void TSpectralData::PointSlots(unsigned slots) {
    const size_t bins = m_NumBins;
    float* powers = m_pRingMemory + slots * 2 * bins;
    for (unsigned i = 0; i < slots; ++i) {
        m_pRingComplex[i] = m_pRingMemory + i * 2 * bins;
        m_pRingPower[i] = powers + i * bins;
    }
}

void TSpectralData::AllocateLinearAverages() {
    m_RingSlot = 0;
    // Averaging mode 1 does not combine with the Linear type, so the type is changed to 0 and no
    // ring is made.
    if (m_AverageMode == 1 && m_AverageType == 1) m_AverageType = 0;
    // The slot count is kept within 1 … 999: a block count of zero or less gives one slot, and
    // exactly 1000 blocks still get a ring, of 999 slots.
    unsigned slots = m_AverageBlocks > 0.0f ? unsigned(m_AverageBlocks) : 0;
    if (slots == 0) slots = 1;
    if (slots >= 1000) slots = 999;
    RingMemory previous = TakeRingMemory();
    // Above 1000 blocks the running rule serves the Linear type too: no ring is needed, and a
    // ring of 999 slots of a large FFT would hold gigabytes.
    const bool ring = m_AverageType == 1 && m_AverageBlocks <= 1000.0f;
    // All slots in one block of pages that get memory only as the blocks arrive: a ring is
    // mostly written long after it is made, and a run may end before it is full. The complex
    // spectra of all slots come first, then their powers: a channel that averages its powers
    // alone never touches the first part. Each part fills slot by slot from its start, so huge
    // pages serve it.
    const size_t bytes = ring ? slots * 3 * size_t(m_NumBins) * sizeof(float) : 0;
    // Memory of the same size is reused, already cleared by TakeRingMemory. When no ring is
    // wanted, bytes is 0 and any old memory is released here, so the return below leaks nothing.
    if (previous.bytes != bytes) {
        platform::FreeZeroedPages(previous.memory, previous.bytes);
        previous = RingMemory{};
    }
    if (!ring) return;
    const size_t sums = spectralkernels::RingSumDoubles(m_NumBins);
    // The allocation writes the sums' zeros, so that each of their pages faults in once, for
    // writing: the first block reads each sum before it writes it, which would map them twice.
    bool ok = AllocateArray(m_pRingSums, sums);
    if (ok) {
        m_RingMemoryBytes = bytes;
        m_pRingMemory = previous.memory ? previous.memory
                                        : static_cast<float*>(platform::AllocateZeroedPages(bytes, platform::PageSize::Huge));
        // Ownership has moved to the ring, or there was nothing to move, so the failure branch
        // frees the old memory only when the sums could not be allocated.
        previous = RingMemory{};
        ok = m_pRingMemory != nullptr;
        if (!ok) m_RingMemoryBytes = 0;
    }
    if (!ok) {
        platform::FreeZeroedPages(previous.memory, previous.bytes);
        FreeArray(m_pRingSums);
        platform::ShowErrorMessage(kRingMemoryMessage);
        m_bError = true;
        return;
    }
    PointSlots(slots);
}

// --- Conversions -----------------------------------------------------------------------------

float TSpectralData::BinFrequency(unsigned k) const { return k < m_NumBins ? float(k) * m_BinWidth : m_Nyquist; }

// Octave mode gives the rounded nominal centre, not the exact one, and 0 for a band that does not
// exist.
float TSpectralData::BinToFrequency(unsigned k) const {
    if (IsOctaveMode()) return (m_pBands && k < m_NumBands) ? m_pBands[k].NominalCentre : 0.0f;
    return BinFrequency(k);
}

unsigned TSpectralData::FrequencyToNarrowbandBin(float f) const {
    // Written as !(f >= 0) so that NaN goes to bin 0 together with negative frequencies, before
    // any conversion to unsigned.
    if (m_NumBins == 0 || !(f >= 0.0f)) return 0;
    if (f > m_Nyquist) return m_NumBins - 1;
    // Rounds to the nearest bin: with 46.875 Hz bins, 1000 Hz is 21.33 widths and gives bin 21,
    // while 1010 Hz gives 22. Just below Nyquist this can round up to m_NumBins, which the next
    // line brings back to the last bin.
    unsigned k = unsigned(double(f / m_BinWidth) + 0.5);
    return k < m_NumBins ? k : m_NumBins - 1;
}

// Frequencies outside the bands go to the first or last one. Inside, the lower edge belongs to the
// band and the upper edge to the next, so a frequency on a shared edge matches exactly one band.
unsigned TSpectralData::FrequencyToBand(float f) const {
    if (!m_pBands || m_NumBands == 0) return 0;
    if (f < m_pBands[0].LowerEdge) return 0;
    if (f >= m_pBands[m_NumBands - 1].UpperEdge) return m_NumBands - 1;
    for (unsigned k = 0; k < m_NumBands; ++k)
        if (m_pBands[k].LowerEdge <= f && f < m_pBands[k].UpperEdge) return k;
    return 0;
}

unsigned TSpectralData::FrequencyToBin(float f) const {
    return IsOctaveMode() ? FrequencyToBand(f) : FrequencyToNarrowbandBin(f);
}

// The first band that touches at least three bins; low bands are narrower than the bin spacing and
// have no resolution of their own. Bins 21 to 23 qualify, 21 to 22 do not. The result is also 0
// when no band qualifies.
unsigned TSpectralData::GetFirstValidBand() const {
    if (!m_pBandBins) return 0;
    for (unsigned k = 0; k < m_NumBands; ++k)
        if (m_pBandBins[k].LastBin >= m_pBandBins[k].FirstBin + 2) return k;
    return 0;
}

unsigned TSpectralData::GetLastBand() const { return m_NumBands ? m_NumBands - 1 : 0; }

unsigned TSpectralData::GetFirstBin() const {
    return IsOctaveMode() ? GetFirstValidBand() : FrequencyToNarrowbandBin(m_LowLimit);
}

// With 512 bins the upper limit of 0.99 Nyquist lies at 506.88 bin widths, so the last bin used is
// 507, not 511.
unsigned TSpectralData::GetLastBin() const {
    return IsOctaveMode() ? GetLastBand() : FrequencyToNarrowbandBin(m_HighLimit);
}

// In octave mode the limit is the lower edge of the first band with enough bins, in step with
// GetFirstBin.
float TSpectralData::GetLowerFrequencyLimit() const {
    if (!IsOctaveMode()) return m_LowLimit;
    return m_pBands ? m_pBands[GetFirstValidBand()].LowerEdge : 0.0f;
}

float TSpectralData::GetUpperFrequencyLimit() const {
    if (!IsOctaveMode()) return m_HighLimit;
    return (m_pBands && m_NumBands) ? m_pBands[m_NumBands - 1].UpperEdge : 0.0f;
}

// The fixed values are base-10 logarithms of the correction: Hanning's -0.1755 gives 0.668, the
// reciprocal of a noise bandwidth of about 1.5 bins. Adjustable windows return the value the
// constructor computed, and windows not listed need no correction.
float TSpectralData::GetWindowPowerCorrection() const {
    if (m_bPsd) return 1.0f;
    double x;
    switch (m_WindowType) {
    case kWindowBartlett:
    case kWindowTriangular: x = -0.125; break;
    case kWindowBlackman: x = -0.23804; break;
    case kWindowFlattop: x = -0.534; break;
    case kWindowHamming: x = -0.1335; break;
    case kWindowHanning: x = -0.1755; break;
    case kWindowGaussian: x = -0.45; break;
    case kWindowKaiser:
    case kWindowParzen:
    case kWindowForce: return m_WindowPowerCorrection;
    default: return 1.0f;
    }
    return float(std::pow(10.0, x));
}
