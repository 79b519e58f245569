#include "analysis/TProcessingChain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "analysis/ConvertBlockToFloat.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/ZeroedMemory.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"

namespace {

using Mode = TProcessingChain::ChannelProcessingMode;

constexpr uint16_t kVectorAveraging = 2;
// The averaging of a result whose averaged power (and dB values) the next step replaces.
constexpr TSpectralData::AveragedDb kDbReplacedNext = TSpectralData::AveragedDb::LeftToCaller;
constexpr size_t kLabelChars = 60;  // the calibration record's label fields

// The modes whose combined result is a transfer function, with the left channel as numerator.
bool IsTransferMode(int mode) {
    switch (mode) {
    case Mode::kRatioLeftOverRight:
    case Mode::kRatioRightOverLeft:
    case Mode::kTransferLeftOverRight:
    case Mode::kTransferRightOverLeft:
    case Mode::kTransferLeftOverRightCoherence:
    case Mode::kTransferRightOverLeftCoherence: return true;
    default: return false;
    }
}
bool LeftIsNumerator(int mode) {
    return mode == Mode::kRatioLeftOverRight || mode == Mode::kTransferLeftOverRight ||
           mode == Mode::kTransferLeftOverRightCoherence;
}

template <class T>
void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

// A fixed text field that may fill its whole field without a terminating zero.
template <size_t N>
std::string_view Field(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// Linear and dB label of a vibration transfer function, by the numerator's conversion code:
// what an acceleration, velocity or displacement over a force is called. Empty for other codes.
void VibrationTransferLabels(int conversionType, bool metricAcceleration, bool forceInNewton, char* linear, char* log) {
    static const char* const kNames[11] = {
        nullptr,  // 0: acceleration, by the numerator's unit
        "Mobility (ft/sec/",
        "Mobility (in/sec/",
        "Mobility (mm/sec/",
        "Compliance (ft/",
        "Compliance (in/",
        "Compliance (mm/",
        "Mobility (mils/sec/",
        "Compliance (mils/",
        "Mobility (micro in/sec/",
        "Compliance (micro in/",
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

// Stores `count` frames (every `step`-th value of `frames`) as samples 0 … count − 1 of the
// block: integers truncated (the ring gives whole numbers, which a 24-bit block stores in its
// three bytes), floats as they are. Samples beyond the block's count are skipped.
void StoreFrames(TSampleBlock& block, const float* frames, uint32_t count) {
    if (!block.m_pSamples) return;
    EncodeSamplesClipped(block.m_pSamples, block.m_Format, frames, std::min(count, block.m_Count));
}

// The work buffer of `spectrum` from the frames a block was stored from, as ConvertBlockToFloat
// would give them from the stored block: each stored value less the zero level, zeros past the
// block's samples. The frames are stored values of the block's format, so storing them and
// reading them back changes none of them.
void FramesToWork(TSpectralData* spectrum, const TSampleBlock* block, const float* frames, uint32_t count) {
    if (!spectrum || !block || !spectrum->m_pWork) return;
    const uint32_t length = spectrum->m_FftSize;
    const uint32_t n = block->m_pSamples ? std::min(count, block->m_Count) : 0;
    const float zero = float(block->m_Format.ZeroLevel);
    float* out = spectrum->m_pWork;
    const uint32_t filled = std::min(n, length);
    for (uint32_t i = 0; i < filled; ++i) out[i] = frames[i] - zero;
    std::fill(out + filled, out + length, 0.0f);
}

}  // namespace

TProcessingChain::~TProcessingChain() { Free(); }

uint32_t TProcessingChain::BlockFrames(const FftSettings& fft) {
    if (fft.FFTsize <= 0) return 0;
    const uint64_t frames = uint64_t(fft.FFTsize) * fft.DecimationRatio;
    return uint32_t(std::min<uint64_t>(frames, UINT32_MAX));
}

void TProcessingChain::Free() {
    for (int c = 0; c < 2; ++c) {
        DeleteAndClear(m_Block[c]);
        DeleteAndClear(m_Window[c]);
        DeleteAndClear(m_Spectrum[c]);
    }
    DeleteAndClear(m_Combined);
    DeleteAndClear(m_Coherence);
}

void TProcessingChain::BuildChannel(int c, const ScalingSettings& scaling, const CalibrationSettings& cal,
                                    uint16_t peakHold) {
    const FftSettings& fft = m_Fft;
    m_Block[c] = new TSampleBlock(BlockFrames(fft), fft.Format, fft.DecimationRatio, fft.ApplyLowPassFilter != 0);

    // Octave bands and spectral densities sum power over many bins, so their window keeps the
    // signal's energy; narrowband spectra read a tone's amplitude.
    const bool energy = scaling.FreqScaleType == kFreqScaleOctave || scaling.SpectralDensityFlag == 1;
    const unsigned length = unsigned(fft.FFTsize > 0 ? fft.FFTsize : 0);
    const unsigned short type = c == 0 ? fft.SmoothingWindow : fft.SmoothingWindowR;
    const unsigned short norm = energy ? kNormEnergy : kNormAmplitude;
    // The right channel mostly has the left one's window: its table is copied, not computed.
    const TSmoothing* left = c == 1 ? m_Window[0] : nullptr;
    if (left && !left->m_bError && left->m_Length == length && left->m_Type == type && left->m_NormMode == norm &&
        left->m_KaiserAlpha == fft.KaiserWindowAlpha && left->m_ForceWidth == fft.ForceWindowWidth &&
        left->m_ExpTimeConstant == fft.ExponentialWindowTimeConstant) {
        m_Window[c] = left->Duplicate();
    } else {
        auto* window = new TSmoothing(length, type, norm);
        window->SetParameters(fft.KaiserWindowAlpha, fft.ForceWindowWidth, fft.ExponentialWindowTimeConstant);
        m_Window[c] = window;
    }

    TSpectralData* spectrum = MakeChannelSpectrum(fft, scaling, c, cal, peakHold).release();
    m_Spectrum[c] = spectrum;
    if (cal.IsEnabled) m_Block[c]->SetCalibration(&cal);
}

std::unique_ptr<TSpectralData> TProcessingChain::MakeChannelSpectrum(const FftSettings& fft,
                                                                     const ScalingSettings& scaling, int channel,
                                                                     const CalibrationSettings& cal,
                                                                     uint16_t peakHold) {
    auto spectrum = std::make_unique<TSpectralData>(fft, scaling, channel, true);
    spectrum->m_PeakHoldMode = peakHold;
    spectrum->ResetPeakHold();
    if (cal.IsEnabled) spectrum->SetCalibration(&cal);
    spectrum->SetName(std::string(Field(cal.ChannelName)).c_str());
    return spectrum;
}

std::unique_ptr<TSpectralData> TProcessingChain::MakeCombinedSpectrum(const FftSettings& fft,
                                                                      const ScalingSettings& scaling,
                                                                      const CalibrationSettings (&calibration)[2]) {
    const int mode = fft.ChannelProcessing;
    if (fft.Format.NumChannels != 2 || mode < kAverage) return nullptr;
    auto combined = std::make_unique<TSpectralData>(fft, scaling, 0, true);
    const std::string left(Field(calibration[0].ChannelName));
    const std::string right(Field(calibration[1].ChannelName));
    const char* format = "";
    bool leftFirst = true;
    switch (mode) {
    case kAverage: format = "Average (%s and %s)"; break;
    case kRatioLeftOverRight:
    case kTransferLeftOverRight:
    case kTransferLeftOverRightCoherence: format = "Transfer Function (%s/%s)"; break;
    case kRatioRightOverLeft:
    case kTransferRightOverLeft:
    case kTransferRightOverLeftCoherence:
        format = "Transfer Function (%s/%s)";
        leftFirst = false;
        break;
    case kCrossLeftRight: format = "Cross Spectrum (%s*%s)"; break;
    case kCrossRightLeft:
        format = "Cross Spectrum (%s*%s)";
        leftFirst = false;
        break;
    case kSum: format = "Sum of (%s and %s)"; break;
    default: break;  // the coherence mode's combined object keeps the default name
    }
    char name[256] = {};
    if (*format)
        std::snprintf(name, sizeof name, format, (leftFirst ? left : right).c_str(),
                      (leftFirst ? right : left).c_str());
    combined->SetName(name);

    if (mode == kAverage || mode == kCrossLeftRight || mode == kCrossRightLeft || mode == kSum) {
        combined->SetCalibration(&calibration[0]);
    } else if (mode == kRatioLeftOverRight || mode == kRatioRightOverLeft) {
        // A ratio of two powers in the same units: calibrated, with a unit factor.
        CalibrationSettings unit{};
        unit.IsEnabled = 1;
        unit.CalRatio = 1.0f;
        combined->SetCalibration(&unit);
    }
    if (IsTransferMode(mode)) {
        char linear[kLabelChars] = {}, log[kLabelChars] = {};
        TransferFunctionLabels(mode, calibration, linear, log);
        combined->SetUnitLabels(linear, log);
    }
    return combined;
}

std::unique_ptr<TSpectralData> TProcessingChain::MakeCoherenceSpectrum(const FftSettings& fft,
                                                                       const ScalingSettings& scaling,
                                                                       const CalibrationSettings& left) {
    const int mode = fft.ChannelProcessing;
    if (fft.Format.NumChannels != 2 || mode < kCoherence || mode > kTransferRightOverLeftCoherence) return nullptr;
    auto coherence = std::make_unique<TSpectralData>(fft, scaling, 0, true);
    coherence->SetName("Coherence");
    const std::string linear(Field(left.LabelLinear));
    const std::string log(Field(left.LabelLog));
    coherence->SetUnitLabels(linear.c_str(), log.c_str());
    return coherence;
}

void TProcessingChain::Build(const FftSettings& fft, const ScalingSettings (&scaling)[2],
                             const CalibrationSettings (&calibration)[2], const uint16_t (&peakHold)[2]) {
    // The rings of the spectra replaced serve those of the new chain that have their size (a
    // run started again with the same settings), cleared instead of taken afresh.
    TSpectralData::RingMemory spare[4];
    size_t spareCount = 0;
    for (TSpectralData* s : {m_Spectrum[0], m_Spectrum[1], m_Combined, m_Coherence})
        if (s) spare[spareCount++] = s->TakeRingMemory();
    Free();
    m_Fft = fft;
    const bool stereo = fft.Format.NumChannels == 2;
    const bool ownRightPeakHold = fft.IndependentScalingAndCalibration != 0;

    BuildChannel(0, scaling[0], calibration[0], peakHold[0]);
    if (stereo) BuildChannel(1, scaling[1], calibration[1], peakHold[ownRightPeakHold ? 1 : 0]);

    m_Combined = MakeCombinedSpectrum(fft, scaling[0], calibration).release();
    m_Coherence = MakeCoherenceSpectrum(fft, scaling[0], calibration[0]).release();
    for (TSpectralData* s : {m_Spectrum[0], m_Spectrum[1], m_Combined, m_Coherence})
        if (s) s->AdoptRingMemory(spare, spareCount);
    for (size_t i = 0; i < spareCount; ++i) platform::FreeZeroedPages(spare[i].memory, spare[i].bytes);
    // The frame buffers hold a block and its filter's look-ahead from the start, so that the
    // first block read allocates nothing either.
    for (int c = 0; c < 2; ++c)
        if (m_Block[c]) FrameBuffer(c, m_Block[c]->m_Count);
}

void TProcessingChain::ApplyAveraging(uint16_t speed, int32_t blocks) {
    m_Fft.AverageSpeed = speed;
    m_Fft.AverageBlocks = blocks;
    for (TSpectralData* spectrum : m_Spectrum) {
        if (!spectrum) continue;
        spectrum->m_AverageSpeed = speed;
        spectrum->m_AverageBlocks = static_cast<float>(blocks);
        spectrum->AllocateLinearAverages();
    }
}

void TProcessingChain::ExpectBlocksBeforeClear(uint64_t blocks) {
    for (TSpectralData* s : {m_Spectrum[0], m_Spectrum[1], m_Combined, m_Coherence})
        if (s) s->ExpectBlocksBeforeClear(blocks);
}

uint64_t TProcessingChain::BlocksBeforeFileEnd(uint64_t position, uint64_t length, uint64_t blockFrames,
                                               uint64_t advance) {
    if (advance == 0 || position >= length || length - position <= blockFrames) return 0;
    return (length - position - blockFrames + advance - 1) / advance;
}

float* TProcessingChain::FrameBuffer(int channel, uint32_t frames) {
    if (channel != 0 && channel != 1) return nullptr;
    std::vector<float>& buffer = m_Frames[channel];
    if (buffer.size() < frames) {
        try {
            buffer.assign(frames, 0.0f);
        } catch (const std::bad_alloc&) {
            buffer.clear();
            buffer.shrink_to_fit();
            return nullptr;
        }
    }
    return buffer.data();
}

bool TProcessingChain::CheckBlocks(int channels, bool* overloaded) {
    *overloaded = false;
    for (int c = 0; c < channels && c < 2; ++c) {
        TSampleBlock* block = m_Block[c];
        if (!block) continue;
        block->Decimate();
        *overloaded = *overloaded || block->PeakAbsolute() >= kOverloadLevel;
        block->m_Peak = std::max(block->m_Peak, BlockPeakMagnitude(*block));
    }
    return *overloaded && m_Fft.ExcludeOverloadFlag;
}

bool TProcessingChain::Feed(const float* left, const float* right, uint32_t count, ChannelDelays delays) {
    // The delayed channel's samples come from the start of the frames read, the other's from
    // as many frames later: the delayed channel is older by its delay.
    const float* frames[2] = {left ? left + std::max(delays.right, 0) : nullptr,
                              right ? right + std::max(delays.left, 0) : nullptr};
    for (int c = 0; c < 2; ++c)
        if (frames[c] && m_Block[c]) StoreFrames(*m_Block[c], frames[c], count);
    bool overloaded = false;
    if (CheckBlocks(2, &overloaded)) return overloaded;
    for (int c = 0; c < 2; ++c) {
        if (!frames[c] || !m_Block[c]) continue;
        if (m_Block[c]->m_DecimationRatio < 2)
            FramesToWork(m_Spectrum[c], m_Block[c], frames[c], count);
        else
            ConvertBlockToFloat(m_Spectrum[c], m_Block[c]);
    }
    return overloaded;
}

void TProcessingChain::ReplaceBlock(int channel, TSampleBlock* block) {
    if (channel != 0 && channel != 1) {
        delete block;
        return;
    }
    delete m_Block[channel];
    m_Block[channel] = block;
}

bool TProcessingChain::TakeWaveBlocks(int channels) {
    bool overloaded = false;
    if (CheckBlocks(channels, &overloaded)) return overloaded;
    for (int c = 0; c < channels && c < 2; ++c) ConvertBlockToFloat(m_Spectrum[c], m_Block[c]);
    return overloaded;
}

void TProcessingChain::TransferFunctionLabels(int mode, const CalibrationSettings (&calibration)[2], char* linear,
                                              char* log) {
    if (!linear || !log || !IsTransferMode(mode)) return;
    const bool leftOverRight = LeftIsNumerator(mode);
    const CalibrationSettings& num = calibration[leftOverRight ? 0 : 1];
    const CalibrationSettings& den = calibration[leftOverRight ? 1 : 0];

    if (num.RefUnits == den.RefUnits) {
        std::snprintf(linear, kLabelChars, "%.*s", int(Field(calibration[0].LabelLinear).size()),
                      calibration[0].LabelLinear);
        std::snprintf(log, kLabelChars, "%.*s", int(Field(calibration[0].LabelLog).size()), calibration[0].LabelLog);
        return;
    }
    constexpr int kUnitG = 3, kUnitNewton = 12, kUnitMetresPerSecond2 = 18, kUnitPoundFoot = 19;
    const bool acceleration = num.RefUnits == kUnitG || num.RefUnits == kUnitMetresPerSecond2;
    const bool force = den.RefUnits == kUnitNewton || den.RefUnits == kUnitPoundFoot;
    if (acceleration && force) {
        VibrationTransferLabels(num.ConversionType, num.RefUnits == kUnitMetresPerSecond2, den.RefUnits == kUnitNewton,
                                linear, log);
        return;
    }
    const std::string_view numLinear = Field(num.LabelLinear), denLinear = Field(den.LabelLinear);
    const std::string_view numLog = Field(num.LabelLog), denLog = Field(den.LabelLog);
    std::snprintf(linear, kLabelChars, "%.*s/%.*s", int(numLinear.size()), numLinear.data(), int(denLinear.size()),
                  denLinear.data());
    std::snprintf(log, kLabelChars, "%.*s/%.*s", int(numLog.size()), numLog.data(), int(denLog.size()), denLog.data());
}

TSpectralData* TProcessingChain::ChannelSpectrum(int mode, int k) const {
    if (k != 0 && k != 1) return nullptr;
    switch (mode) {
    case kLeftOnly: return k == 0 ? m_Spectrum[0] : nullptr;
    case kRightOnly: return k == 0 ? m_Spectrum[1] : nullptr;
    case kBothChannels: return m_Spectrum[k];
    case kCoherence: return k == 0 ? m_Coherence : nullptr;
    case kTransferLeftOverRightCoherence:
    case kTransferRightOverLeftCoherence: return k == 0 ? m_Combined : m_Coherence;
    case kAverage:
    case kRatioLeftOverRight:
    case kRatioRightOverLeft:
    case kCrossLeftRight:
    case kCrossRightLeft:
    case kTransferLeftOverRight:
    case kTransferRightOverLeft:
    case kSum: return k == 0 ? m_Combined : nullptr;
    default: return nullptr;
    }
}

TSpectralData* TProcessingChain::ViewSpectrum(int mode, bool independent, int view) const {
    if (independent) {
        if (mode == kBothChannels) {
            if (view == 0) return m_Spectrum[0];
            if (view == 1) return m_Spectrum[1];
            return nullptr;
        }
        if (mode == kRightOnly) return view == 1 ? m_Spectrum[1] : nullptr;
    }
    return view == 0 ? ChannelSpectrum(mode, 0) : nullptr;
}

TSpectralData* TProcessingChain::ViewSecondarySpectrum(int mode, bool independent, int view) const {
    if (view != 0) return nullptr;
    if (mode == kBothChannels && !independent) return m_Spectrum[1];
    if (mode == kTransferLeftOverRightCoherence || mode == kTransferRightOverLeftCoherence) return m_Coherence;
    return nullptr;
}

bool TProcessingChain::Compute(int mode, const ChainSpectra& spectra, float t) {
    TSpectralData* left = spectra.left;
    TSpectralData* right = spectra.right;
    TSpectralData* combined = spectra.combined;
    TSpectralData* coherence = spectra.coherence;
    if (left) left->UpdateSlmAverageCount(t);
    if (right) right->UpdateSlmAverageCount(t);

    TSmoothing* leftWindow = m_Window[0];
    TSmoothing* rightWindow = m_Window[1];
    auto transform = [](TSpectralData* s, TSmoothing* window) { s->ComputeWindowedSpectrum(*window); };
    const bool vector = m_Fft.AverageType == kVectorAveraging;
    auto setAveraging = [this](TSpectralData* s) {
        s->SetAveraging(m_Fft.AverageSpeed, unsigned(m_Fft.AverageBlocks));
    };
    // Every mode checks all the objects it needs before it touches any of them. The combined
    // modes show the combined and coherence results only: the channels' averaged powers feed
    // them, and what else a channel's Average would form for its own display is not formed.
    const bool haveLeft = left && leftWindow;
    const bool haveRight = right && rightWindow;
    const bool haveBoth = haveLeft && haveRight;

    switch (mode) {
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
        const bool sum = mode == kSum;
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
        const bool leftOverRight = mode == kRatioLeftOverRight;
        TSpectralData* num = leftOverRight ? left : right;
        TSpectralData* den = leftOverRight ? right : left;
        transform(left, leftWindow);
        left->AverageReference();
        transform(right, rightWindow);
        right->AverageReference();
        combined->AverageCrossSpectrum(num->m_pWork, den->m_pWork, false);
        combined->ComputeRealTransferFunction(num->m_pAvgPower, den->m_pAvgPower, num->m_pAvgComplex,
                                              den->m_pAvgComplex);
        combined->UpdatePeakHold();
        return true;
    }
    case kCrossLeftRight:
    case kCrossRightLeft: {
        if (!haveBoth || !combined) return false;
        const bool leftTimesRight = mode == kCrossLeftRight;
        transform(left, leftWindow);
        transform(right, rightWindow);
        combined->AverageCrossSpectrum((leftTimesRight ? left : right)->m_pWork,
                                       (leftTimesRight ? right : left)->m_pWork, false);
        combined->UpdatePeakHold();
        return true;
    }
    case kTransferLeftOverRight:
    case kTransferRightOverLeft: {
        if (!haveBoth || !combined) return false;
        const bool leftOverRight = mode == kTransferLeftOverRight;
        TSpectralData* num = leftOverRight ? left : right;
        TSpectralData* den = leftOverRight ? right : left;
        transform(left, leftWindow);
        transform(right, rightWindow);
        if (vector) setAveraging(right);
        // The cross spectrum and the channels averaged in one pass where they can be, so the
        // reference power includes this block. The transfer magnitude replaces the averaged
        // power and its dB values.
        combined->AverageChannelsAndCrossSpectrum(*num, *den, false, kDbReplacedNext);
        if (!combined->ComputeTransferMagnitude(den->m_pAvgPower)) combined->UpdateAveragedDb();
        combined->UpdatePeakHold();
        return true;
    }
    case kCoherence:
        if (!haveBoth || !combined || !coherence) return false;
        transform(left, leftWindow);
        transform(right, rightWindow);
        if (vector) {
            setAveraging(left);
            setAveraging(right);
        }
        // The cross spectrum and the channels in one pass where they can be; the coherence
        // replaces the averaged power and its dB values.
        coherence->AverageChannelsAndCrossSpectrum(*left, *right, true, kDbReplacedNext);
        if (!coherence->ComputeCoherence(left->m_pAvgPower, right->m_pAvgPower)) coherence->UpdateAveragedDb();
        coherence->UpdatePeakHold();
        return true;
    case kTransferLeftOverRightCoherence:
    case kTransferRightOverLeftCoherence: {
        if (!haveBoth || !combined || !coherence) return false;
        const bool leftOverRight = mode == kTransferLeftOverRightCoherence;
        TSpectralData* num = leftOverRight ? left : right;
        TSpectralData* den = leftOverRight ? right : left;
        transform(left, leftWindow);
        transform(right, rightWindow);
        // The coherence object's cross spectrum and averages, the channels' averages, the
        // coherence, then the combined object's cross spectrum, averages and transfer
        // magnitude: the objects are apart, so the one cross spectrum is formed for both
        // results and the channels are averaged in the same pass. The coherence and the
        // transfer magnitude replace the averaged power and its dB values.
        if (vector) {
            setAveraging(left);
            setAveraging(right);
        }
        coherence->AverageChannelsAndCrossSpectrumWith(*combined, *num, *den, false, true, kDbReplacedNext);
        if (!coherence->ComputeCoherence(num->m_pAvgPower, den->m_pAvgPower)) coherence->UpdateAveragedDb();
        if (!combined->ComputeTransferMagnitude(den->m_pAvgPower)) combined->UpdateAveragedDb();
        combined->UpdatePeakHold();
        return true;
    }
    default: return true;  // unknown modes compute nothing
    }
}
