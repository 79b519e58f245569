// The frame's processing chain: building the per-channel sample blocks, windows and spectra and
// the combined and coherence results for the channel-processing mode, handing them to the open
// views, and the per-block computation of every mode.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "utilities/CDataView.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

enum ChannelProcessingMode : int {
    kLeftOnly = 0,
    kRightOnly = 1,
    kBothChannels = 2,
    kAverage = 3,
    kRatioLeftOverRight = 4,
    kRatioRightOverLeft = 5,
    kCrossLeftRight = 6,
    kCrossRightLeft = 7,
    kTransferLeftOverRight = 8,
    kTransferRightOverLeft = 9,
    kCoherence = 10,
    kTransferLeftOverRightCoherence = 11,
    kTransferRightOverLeftCoherence = 12,
    kSum = 13,
};

constexpr uint16_t kVectorAveraging = 2;
// The averaging of a result whose averaged power (and dB values) the next step replaces.
constexpr TSpectralData::AveragedDb kDbReplacedNext = TSpectralData::AveragedDb::LeftToCaller;
constexpr size_t kLabelChars = 60;  // the calibration record's label fields

// The modes whose combined result is a transfer function, with the left channel as numerator.
bool IsTransferMode(int mode) {
    switch (mode) {
    case kRatioLeftOverRight: case kRatioRightOverLeft:
    case kTransferLeftOverRight: case kTransferRightOverLeft:
    case kTransferLeftOverRightCoherence: case kTransferRightOverLeftCoherence:
        return true;
    default:
        return false;
    }
}
bool LeftIsNumerator(int mode) {
    return mode == kRatioLeftOverRight || mode == kTransferLeftOverRight ||
           mode == kTransferLeftOverRightCoherence;
}

template <class T>
void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

// A fixed text field that may fill its whole field without a terminating zero.
template <size_t N>
std::string_view Field(const char (&field)[N]) { return std::string_view(field, strnlen(field, N)); }

// Linear and dB label of a vibration transfer function, by the numerator's conversion code:
// what an acceleration, velocity or displacement over a force is called. Empty for other codes.
void VibrationTransferLabels(int conversionType, bool metricAcceleration, bool forceInNewton,
                             char* linear, char* log) {
    static const char* const kNames[11] = {
        nullptr,                    // 0: acceleration, by the numerator's unit
        "Mobility (ft/sec/",        "Mobility (in/sec/",        "Mobility (mm/sec/",
        "Compliance (ft/",          "Compliance (in/",          "Compliance (mm/",
        "Mobility (mils/sec/",      "Compliance (mils/",
        "Mobility (micro in/sec/",  "Compliance (micro in/",
    };
    if (conversionType < 0 || conversionType > 10) {
        linear[0] = log[0] = '\0';
        return;
    }
    const char* name = kNames[conversionType];
    if (!name) name = metricAcceleration ? "Accelerance (m/s^2/" : "Accelerance (G/";
    const char* force = forceInNewton ? "N" : "lb-ft";
    std::snprintf(linear, kLabelChars, "%s%s)", name, force);
    std::snprintf(log, kLabelChars, "%s%s dB)", name, force);
}

}  // namespace

void CMainFrame::FreeProcessingChain() {
    for (int c = 0; c < 2; ++c) {
        DeleteAndClear(m_pSampleBlock[c]);
        DeleteAndClear(m_pWindow[c]);
        DeleteAndClear(m_pSpectrum[c]);
    }
    DeleteAndClear(m_pCombinedSpectrum);
    DeleteAndClear(m_pCoherenceSpectrum);
}

void CMainFrame::BuildChannelChain(int c) {
    const FftSettings& fft = m_FftSettings;
    const ScalingSettings& scaling = m_Scaling[c];
    const unsigned blockLength = unsigned(fft.DecimationRatio) * unsigned(fft.FFTsize > 0 ? fft.FFTsize : 0);
    m_pSampleBlock[c] = new TSampleBlock(blockLength, fft.Format, fft.DecimationRatio, fft.ApplyLowPassFilter != 0);

    // Octave bands and spectral densities sum power over many bins, so their window keeps the
    // signal's energy; narrowband spectra read a tone's amplitude.
    const bool energy = scaling.FreqScaleType == kFreqScaleOctave || scaling.SpectralDensityFlag == 1;
    auto* window = new TSmoothing(unsigned(fft.FFTsize > 0 ? fft.FFTsize : 0),
                                  c == 0 ? fft.SmoothingWindow : fft.SmoothingWindowR,
                                  energy ? kNormEnergy : kNormAmplitude);
    window->m_KaiserAlpha = fft.KaiserWindowAlpha;
    window->m_ForceWidth = fft.ForceWindowWidth;
    window->m_ExpTimeConstant = fft.ExponentialWindowTimeConstant;
    window->AllocateCoefficients();
    window->ComputeCoefficients();
    m_pWindow[c] = window;

    auto* spectrum = new TSpectralData(fft, scaling, c, true);
    const bool ownPeakHold = c == 0 || fft.IndependentScalingAndCalibration;
    spectrum->m_PeakHoldMode = uint16_t(m_SpectrumOpts[ownPeakHold ? c : 0].PeakHold);
    spectrum->ResetPeakHold();
    m_pSpectrum[c] = spectrum;

    const CalibrationSettings& cal = m_Calibration[c];
    if (cal.IsEnabled) {
        m_pSampleBlock[c]->SetCalibration(&cal);
        spectrum->SetCalibration(&cal);
    }
    spectrum->SetName(std::string(Field(cal.ChannelName)).c_str());
}

void CMainFrame::SetupProcessingChain() {
    FreeProcessingChain();
    const int mode = m_FftSettings.ChannelProcessing;
    const bool stereo = m_FftSettings.Format.NumChannels == 2;

    BuildChannelChain(0);
    if (stereo) BuildChannelChain(1);
    // The wave's samples read in the units of the channels' calibration; a channel that is not
    // calibrated reads fractions of full scale, whatever ratio its record still holds.
    if (m_pWaveFile)
        m_pWaveFile->SetChannelScales(CalibratedChannelScale(m_Calibration[0]), CalibratedChannelScale(m_Calibration[1]));

    if (stereo && mode >= kAverage) {
        auto* combined = new TSpectralData(m_FftSettings, m_Scaling[0], 0, true);
        const std::string left(Field(m_Calibration[0].ChannelName));
        const std::string right(Field(m_Calibration[1].ChannelName));
        const char* format = "";
        bool leftFirst = true;
        switch (mode) {
        case kAverage: format = "Average (%s and %s)"; break;
        case kRatioLeftOverRight: case kTransferLeftOverRight: case kTransferLeftOverRightCoherence:
            format = "Transfer Function (%s/%s)"; break;
        case kRatioRightOverLeft: case kTransferRightOverLeft: case kTransferRightOverLeftCoherence:
            format = "Transfer Function (%s/%s)"; leftFirst = false; break;
        case kCrossLeftRight: format = "Cross Spectrum (%s*%s)"; break;
        case kCrossRightLeft: format = "Cross Spectrum (%s*%s)"; leftFirst = false; break;
        case kSum: format = "Sum of (%s and %s)"; break;
        default: break;  // the coherence mode's combined object keeps the default name
        }
        char name[256] = {};
        if (*format)
            std::snprintf(name, sizeof name, format, (leftFirst ? left : right).c_str(), (leftFirst ? right : left).c_str());
        combined->SetName(name);

        if (mode == kAverage || mode == kCrossLeftRight || mode == kCrossRightLeft || mode == kSum) {
            combined->SetCalibration(&m_Calibration[0]);
        } else if (mode == kRatioLeftOverRight || mode == kRatioRightOverLeft) {
            // A ratio of two powers in the same units: calibrated, with a unit factor.
            CalibrationSettings unit{};
            unit.IsEnabled = 1;
            unit.CalRatio = 1.0f;
            combined->SetCalibration(&unit);
        }
        if (IsTransferMode(mode)) {
            char linear[kLabelChars] = {}, log[kLabelChars] = {};
            GetTransferFunctionLabels(linear, log);
            combined->SetUnitLabels(linear, log);
        }
        m_pCombinedSpectrum = combined;
    }

    if (stereo && mode >= kCoherence && mode <= kTransferRightOverLeftCoherence) {
        auto* coherence = new TSpectralData(m_FftSettings, m_Scaling[0], 0, true);
        coherence->SetName("Coherence");
        const std::string linear(Field(m_Calibration[0].LabelLinear));
        const std::string log(Field(m_Calibration[0].LabelLog));
        coherence->SetUnitLabels(linear.c_str(), log.c_str());
        m_pCoherenceSpectrum = coherence;
    }

    HandChainToViews();
}

void CMainFrame::HandChainToViews() {
    if (m_pSeriesPlot) {
        m_pSeriesPlot->m_pLeftBlock = m_pSampleBlock[0];
        m_pSeriesPlot->m_pRightBlock = m_pSampleBlock[1];
        m_pSeriesPlot->m_pWaveFile = m_pWaveFile;
        m_pSeriesPlot->RefreshPlot();
    }
    for (int c = 0; c < 2; ++c) {
        TSpectralData* primary = GetViewSpectralData(c);
        TSpectralData* secondary = GetViewSecondarySpectralData(c);
        if (TSpectraPlot* view = m_pSpectraPlot[c]) {
            view->m_PSpectrum = primary;
            view->m_PSecondSpectrum = secondary;
            if (view->m_PDataView) view->m_PDataView->SetDataSource(primary, secondary);
            view->RefreshPlot();
        }
        if (TPhasePlot* view = m_pPhasePlot[c]) {
            view->m_pSpectrum = primary;
            view->m_pSpectrum2 = secondary;
            if (view->m_pDataView) view->m_pDataView->SetDataSource(primary, secondary);
            view->SetScalingSettings(m_Scaling[c]);
            view->RefreshPlot();
        }
        if (TSpectrogram* view = m_pSpectrogram[c]) {
            view->m_pSpectrum = primary;
            view->m_pSpectrum2 = secondary;
            view->m_Scaling = m_Scaling[c];
            view->ResetHistory();
            view->RefreshPlot();
        }
        if (TSurfacePlot* view = m_pSurfacePlot[c]) {
            view->m_pSpectrum = primary;
            view->m_pSpectrum2 = secondary;
            view->m_Scaling = m_Scaling[c];
            view->ResetHistory();
            view->RefreshPlot();
        }
    }
}

void CMainFrame::GetTransferFunctionLabels(char* linear, char* log) const {
    const int mode = m_FftSettings.ChannelProcessing;
    if (!linear || !log || !IsTransferMode(mode)) return;
    const bool leftOverRight = LeftIsNumerator(mode);
    const CalibrationSettings& num = m_Calibration[leftOverRight ? 0 : 1];
    const CalibrationSettings& den = m_Calibration[leftOverRight ? 1 : 0];

    if (num.RefUnits == den.RefUnits) {
        std::snprintf(linear, kLabelChars, "%.*s", int(Field(m_Calibration[0].LabelLinear).size()), m_Calibration[0].LabelLinear);
        std::snprintf(log, kLabelChars, "%.*s", int(Field(m_Calibration[0].LabelLog).size()), m_Calibration[0].LabelLog);
        return;
    }
    constexpr int kUnitG = 3, kUnitNewton = 12, kUnitMetresPerSecond2 = 18, kUnitPoundFoot = 19;
    const bool acceleration = num.RefUnits == kUnitG || num.RefUnits == kUnitMetresPerSecond2;
    const bool force = den.RefUnits == kUnitNewton || den.RefUnits == kUnitPoundFoot;
    if (acceleration && force) {
        VibrationTransferLabels(num.ConversionType, num.RefUnits == kUnitMetresPerSecond2,
                                den.RefUnits == kUnitNewton, linear, log);
        return;
    }
    const std::string_view numLinear = Field(num.LabelLinear), denLinear = Field(den.LabelLinear);
    const std::string_view numLog = Field(num.LabelLog), denLog = Field(den.LabelLog);
    std::snprintf(linear, kLabelChars, "%.*s/%.*s", int(numLinear.size()), numLinear.data(),
                  int(denLinear.size()), denLinear.data());
    std::snprintf(log, kLabelChars, "%.*s/%.*s", int(numLog.size()), numLog.data(),
                  int(denLog.size()), denLog.data());
}

TSpectralData* CMainFrame::GetChannelSpectralData(int k) const {
    if (k != 0 && k != 1) return nullptr;
    switch (m_FftSettings.ChannelProcessing) {
    case kLeftOnly: return k == 0 ? m_pSpectrum[0] : nullptr;
    case kRightOnly: return k == 0 ? m_pSpectrum[1] : nullptr;
    case kBothChannels: return m_pSpectrum[k];
    case kCoherence: return k == 0 ? m_pCoherenceSpectrum : nullptr;
    case kTransferLeftOverRightCoherence:
    case kTransferRightOverLeftCoherence:
        return k == 0 ? m_pCombinedSpectrum : m_pCoherenceSpectrum;
    case kAverage: case kRatioLeftOverRight: case kRatioRightOverLeft:
    case kCrossLeftRight: case kCrossRightLeft:
    case kTransferLeftOverRight: case kTransferRightOverLeft: case kSum:
        return k == 0 ? m_pCombinedSpectrum : nullptr;
    default:
        return nullptr;
    }
}

TSpectralData* CMainFrame::GetViewSpectralData(int view) const {
    const int mode = m_FftSettings.ChannelProcessing;
    if (m_FftSettings.IndependentScalingAndCalibration) {
        if (mode == kBothChannels) {
            if (view == 0) return m_pSpectrum[0];
            if (view == 1) return m_pSpectrum[1];
            return nullptr;
        }
        if (mode == kRightOnly) return view == 1 ? m_pSpectrum[1] : nullptr;
    }
    return view == 0 ? GetChannelSpectralData(0) : nullptr;
}

TSpectralData* CMainFrame::GetViewSecondarySpectralData(int view) const {
    if (view != 0) return nullptr;
    const int mode = m_FftSettings.ChannelProcessing;
    if (mode == kBothChannels && !m_FftSettings.IndependentScalingAndCalibration) return m_pSpectrum[1];
    if (mode == kTransferLeftOverRightCoherence || mode == kTransferRightOverLeftCoherence)
        return m_pCoherenceSpectrum;
    return nullptr;
}

bool CMainFrame::ComputeSpectra(TSpectralData* left, TSpectralData* right, TSpectralData* combined,
                                TSpectralData* coherence, float t) {
    if (left) left->UpdateSlmAverageCount(t);
    if (right) right->UpdateSlmAverageCount(t);

    TSmoothing* leftWindow = m_pWindow[0];
    TSmoothing* rightWindow = m_pWindow[1];
    auto transform = [](TSpectralData* s, TSmoothing* window) { s->ComputeWindowedSpectrum(*window); };
    const bool vector = m_FftSettings.AverageType == kVectorAveraging;
    auto setAveraging = [this](TSpectralData* s) {
        s->SetAveraging(m_FftSettings.AverageSpeed, unsigned(m_FftSettings.AverageBlocks));
    };
    // Every mode checks all the objects it needs before it touches any of them. The combined
    // modes show the combined and coherence results only: the channels' averaged powers feed
    // them, and what else a channel's Average would form for its own display is not formed.
    const bool haveLeft = left && leftWindow;
    const bool haveRight = right && rightWindow;
    const bool haveBoth = haveLeft && haveRight;

    switch (m_FftSettings.ChannelProcessing) {
    case kLeftOnly:
        if (!haveLeft) return false;
        transform(left, leftWindow);
        left->Average(false);
        left->UpdatePeakHold();
        return true;
    case kRightOnly:
        if (!haveRight) return false;
        transform(right, rightWindow);
        right->Average(false);
        right->UpdatePeakHold();
        return true;
    case kBothChannels:
        if (haveLeft) {
            transform(left, leftWindow);
            left->Average(false);
            left->UpdatePeakHold();
        }
        if (haveRight) {
            transform(right, rightWindow);
            right->Average(false);
            right->UpdatePeakHold();
        }
        return true;
    case kAverage:
    case kSum: {
        if (!haveBoth || !combined) return false;
        transform(left, leftWindow);
        left->AverageReference();
        transform(right, rightWindow);
        right->AverageReference();
        const bool sum = m_FftSettings.ChannelProcessing == kSum;
        if (left->m_pWork && right->m_pWork && combined->m_pWork) {
            const float* l = left->m_pWork;
            const float* r = right->m_pWork;
            float* out = combined->m_pWork;
            for (unsigned k = 0; k < combined->m_NumBins; ++k) {
                const double lr = l[2 * k], li = l[2 * k + 1], rr = r[2 * k], ri = r[2 * k + 1];
                if (sum) {
                    out[2 * k] = float(lr + rr);
                    out[2 * k + 1] = float(li + ri);
                    continue;
                }
                // The mean power of the two channels, at the mean of their phases.
                const double magnitude = std::sqrt((lr * lr + li * li + rr * rr + ri * ri) / 2.0);
                const double phiL = (lr == 0.0 && li == 0.0) ? 0.0 : std::atan2(li, lr);
                const double phiR = (rr == 0.0 && ri == 0.0) ? 0.0 : std::atan2(ri, rr);
                const double phi = (phiL + phiR) / 2.0;
                out[2 * k] = float(magnitude * std::cos(phi));
                out[2 * k + 1] = float(magnitude * std::sin(phi));
            }
        }
        combined->Average(false);
        combined->UpdatePeakHold();
        return true;
    }
    case kRatioLeftOverRight:
    case kRatioRightOverLeft: {
        if (!haveBoth || !combined) return false;
        const bool leftOverRight = m_FftSettings.ChannelProcessing == kRatioLeftOverRight;
        TSpectralData* num = leftOverRight ? left : right;
        TSpectralData* den = leftOverRight ? right : left;
        transform(left, leftWindow);
        left->AverageReference();
        transform(right, rightWindow);
        right->AverageReference();
        combined->AverageCrossSpectrum(num->m_pWork, den->m_pWork, false);
        combined->ComputeRealTransferFunction(num->m_pAvgPower, den->m_pAvgPower, num->m_pAvgComplex, den->m_pAvgComplex);
        combined->UpdatePeakHold();
        return true;
    }
    case kCrossLeftRight:
    case kCrossRightLeft: {
        if (!haveBoth || !combined) return false;
        const bool leftTimesRight = m_FftSettings.ChannelProcessing == kCrossLeftRight;
        transform(left, leftWindow);
        transform(right, rightWindow);
        combined->AverageCrossSpectrum((leftTimesRight ? left : right)->m_pWork, (leftTimesRight ? right : left)->m_pWork,
                                       false);
        combined->UpdatePeakHold();
        return true;
    }
    case kTransferLeftOverRight:
    case kTransferRightOverLeft: {
        if (!haveBoth || !combined) return false;
        const bool leftOverRight = m_FftSettings.ChannelProcessing == kTransferLeftOverRight;
        TSpectralData* num = leftOverRight ? left : right;
        TSpectralData* den = leftOverRight ? right : left;
        transform(left, leftWindow);
        transform(right, rightWindow);
        // The transfer magnitude replaces the averaged power and its dB values.
        combined->AverageCrossSpectrum(num->m_pWork, den->m_pWork, false, kDbReplacedNext);
        if (vector) setAveraging(right);
        // The channels are averaged after the cross spectrum, so the reference power includes
        // this block.
        left->AverageReference();
        right->AverageReference();
        if (!combined->ComputeTransferMagnitude(den->m_pAvgPower)) combined->UpdateAveragedDb();
        combined->UpdatePeakHold();
        return true;
    }
    case kCoherence:
        if (!haveBoth || !combined || !coherence) return false;
        transform(left, leftWindow);
        transform(right, rightWindow);
        // The coherence replaces the averaged power and its dB values.
        coherence->AverageCrossSpectrum(left->m_pWork, right->m_pWork, true, kDbReplacedNext);
        if (vector) {
            setAveraging(left);
            setAveraging(right);
        }
        left->AverageReference();
        right->AverageReference();
        if (!coherence->ComputeCoherence(left->m_pAvgPower, right->m_pAvgPower)) coherence->UpdateAveragedDb();
        coherence->UpdatePeakHold();
        return true;
    case kTransferLeftOverRightCoherence:
    case kTransferRightOverLeftCoherence: {
        if (!haveBoth || !combined || !coherence) return false;
        const bool leftOverRight = m_FftSettings.ChannelProcessing == kTransferLeftOverRightCoherence;
        TSpectralData* num = leftOverRight ? left : right;
        TSpectralData* den = leftOverRight ? right : left;
        transform(left, leftWindow);
        transform(right, rightWindow);
        // The coherence object's cross spectrum and averages, the channels' averages, the
        // coherence, then the combined object's cross spectrum, averages and transfer
        // magnitude: the objects are apart, so the channels are averaged first and the one
        // cross spectrum is formed for both results in one pass. The coherence and the transfer
        // magnitude replace the averaged power and its dB values.
        if (vector) {
            setAveraging(left);
            setAveraging(right);
        }
        right->AverageReference();
        left->AverageReference();
        coherence->AverageCrossSpectrumWith(*combined, num->m_pWork, den->m_pWork, false, true, kDbReplacedNext);
        if (!coherence->ComputeCoherence(num->m_pAvgPower, den->m_pAvgPower)) coherence->UpdateAveragedDb();
        if (!combined->ComputeTransferMagnitude(den->m_pAvgPower)) combined->UpdateAveragedDb();
        combined->UpdatePeakHold();
        return true;
    }
    default:
        return true;  // unknown modes compute nothing
    }
}
