#include "analysis/TFirFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "analysis/FftSettings.h"
#include "analysis/FirSums.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSmoothing.h"
#include "analysis/TSpectralData.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/IniFile.h"
#include "platform/core/UserHooks.h"
#include "platform/core/ZeroedMemory.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr float kPi = 3.141592654f;

float* AllocateFloats(int count) {
    return static_cast<float*>(platform::AllocateZeroed(sizeof(float) * size_t(count)));
}

void FreeFloats(float*& block) {
    platform::FreeZeroed(block);
    block = nullptr;
}

double* AllocateDoubles(uint32_t count) {
    return static_cast<double*>(platform::AllocateZeroed(sizeof(double) * size_t(count)));
}

void FreeDoubles(double*& block) {
    platform::FreeZeroed(block);
    block = nullptr;
}

void ZeroFloats(float* block, int count) {
    if (!block) return;
    for (int i = 0; i < count; ++i) block[i] = 0.0f;
}

// Cut-off and modulation (radians per sample) of the two sinc branches of a windowed design.
struct Branches {
    float cut1, mod1, cut2, mod2;
};

Branches BranchesFor(const FilterSettings& s, float nyquist) {
    switch (s.Type) {
    case kFilterLowPass: return {kPi * float(s.LPCutoffHz) / nyquist, 0.0f, 0.0f, kPi};
    case kFilterHighPass: return {0.0f, kPi, kPi * (nyquist - float(s.HPCutoffHz)) / nyquist, kPi};
    case kFilterBandPass: {
        float cut = kPi * (float(s.BPWidthHz) * 0.5f) / nyquist;
        float mod = kPi * float(s.BPCenterHz) / nyquist;
        return {cut, mod, cut, mod};
    }
    case kFilterNotch:
        return {kPi * (float(s.NCenterHz) - float(s.NWidthHz) * 0.5f) / nyquist, 0.0f,
                kPi * (nyquist - (float(s.NCenterHz) + float(s.NWidthHz) * 0.5f)) / nyquist, kPi};
    default:
        // A type outside 0 … 4: no branch passes anything.
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}

}  // namespace

int FirTapCount(int requested) {
    int taps = requested < TFirFilter::kMinTaps ? TFirFilter::kMinTaps
                                                : (requested > TFirFilter::kMaxTaps ? TFirFilter::kMaxTaps : requested);
    if (taps % 2 == 0) ++taps;
    return taps;
}

TFirFilter::TFirFilter(TWaveFormat format, FilterSettings settings, const FirDesignContext& context)
    : m_Settings(settings), m_Context(context) {
    m_Format.Set(format.SamplingRate, format.NumChannels, format.BytesPerSample, format.IsFloat != 0);
    SetGain(settings.FilterGainDB);
    m_NumTaps = FirTapCount(settings.NumTaps);
    m_pCoefficients = AllocateFloats(m_NumTaps);
    m_pHistoryLeft = AllocateFloats(m_NumTaps);
    m_pHistoryRight = AllocateFloats(m_NumTaps);
    if (!m_pCoefficients || !m_pHistoryLeft || !m_pHistoryRight) {
        // Without all three arrays the pass must change nothing.
        FreeFloats(m_pCoefficients);
        FreeFloats(m_pHistoryLeft);
        FreeFloats(m_pHistoryRight);
        return;
    }
    if (m_Settings.Type == kFilterCustom) {
        m_bDesigned = DesignFromResponse();
    } else if (m_Settings.Type >= kFilterLowPass && m_Settings.Type <= kFilterNotch) {
        DesignWindowed();
        m_bDesigned = true;
    }
    // Any other type can only come from a hand-edited file. Its taps would all be zero and
    // silence the segment, so the filter stays undesigned and the pass changes no sample.
    ZeroFloats(m_pHistoryLeft, m_NumTaps);
    ZeroFloats(m_pHistoryRight, m_NumTaps);
}

TFirFilter::~TFirFilter() {
    FreeFloats(m_pCoefficients);
    FreeFloats(m_pHistoryLeft);
    FreeFloats(m_pHistoryRight);
    delete m_pInputLeft;
    delete m_pInputRight;
    delete m_pOutputLeft;
    delete m_pOutputRight;
    FreeDoubles(m_pWorkLeft);
    FreeDoubles(m_pWorkRight);
}

void TFirFilter::SetGain(float db) {
    // "nan" in a hand-edited file reads as a NaN that no limit catches; it would turn every
    // filtered sample into garbage, so it counts as no gain change.
    if (std::isnan(db)) db = 0.0f;
    m_GainDb = db < -90.0f ? -90.0f : (db > 90.0f ? 90.0f : db);
    m_Gain = static_cast<float>(std::pow(10.0, double(m_GainDb) / 20.0));
}

void TFirFilter::DesignWindowed() {
    if (m_Settings.Type == kFilterCustom || !m_pCoefficients || m_NumTaps == 0) return;
    const int taps = m_NumTaps;
    const int centre = (taps - 1) / 2;
    const float nyquist = float(m_Format.SamplingRate) * 0.5f;
    const Branches b = BranchesFor(m_Settings, nyquist);

    m_pCoefficients[centre] = b.cut1 / kPi + b.cut2 / kPi;
    for (int n = 1; n <= centre; ++n) {
        // Sine and cosine in single precision, 1/(nπ) in double, each branch stored as float.
        const double inverse = 1.0 / (double(n) * double(kPi));
        const float h1 = float(std::sin(float(n) * b.cut1) * inverse * std::cos(float(n) * b.mod1));
        const float h2 = float(std::sin(float(n) * b.cut2) * inverse * std::cos(float(n) * b.mod2));
        m_pCoefficients[centre + n] = m_pCoefficients[centre - n] = h1 + h2;
    }
    ApplyHanningWindow();
}

bool TFirFilter::DesignFromResponse() {
    if (m_Settings.Type != kFilterCustom || !m_pCoefficients) return false;

    // A one-channel 16-bit spectrum of the design size: uniform window, linear scale, no
    // weighting, compensation, density or calibration, one block without averaging.
    FftSettings design;
    design.Format.Set(m_Format.SamplingRate, 1, 2, false);
    design.FFTsize = kDesignFftSize;
    design.DecimationRatio = 1;
    design.AverageBlocks = 1;
    design.SmoothingWindow = kWindowUniform;
    design.SmoothingWindowR = kWindowUniform;
    ScalingSettings scaling;
    scaling.FreqScaleType = kFreqScaleLinear;
    auto* spectrum = new TSpectralData(design, scaling, 0, false);
    if (spectrum->m_bError || !spectrum->m_pAvgPower || !spectrum->m_pAvgComplex) {
        delete spectrum;
        return false;
    }
    const unsigned bins = kDesignFftSize / 2;
    float* levels = AllocateFloats(int(bins));
    bool ok = levels && spectrum->ReadCompensationTable(m_Settings.FilterFilename, levels);
    if (ok) {
        for (unsigned k = 0; k < bins; ++k) spectrum->m_pAvgPower[k] = DbToPowerRatio(levels[k]);
        spectrum->InverseFft();
        ok = spectrum->m_pTimeSignal != nullptr;
    }
    if (ok) {
        // The inverse transform gives (N·32767/2)·(a0 + 2Σ ak cos(2πki/N)) once the per-bin
        // factor 1/(N·32767) is taken off; N·16384 brings it to the zero-phase impulse response.
        const double scale = double(kDesignFftSize) * 16384.0;
        const int centre = (m_NumTaps - 1) / 2;
        for (int i = 0; i < centre; ++i) {
            const float y = float(double(spectrum->m_pTimeSignal[i]) / scale);
            m_pCoefficients[centre + i] = m_pCoefficients[centre - i] = y;
        }
        ok = ApplyHanningWindow();
    }
    FreeFloats(levels);
    delete spectrum;
    if (ok) ExportCoefficients();
    return ok;
}

bool TFirFilter::ApplyHanningWindow() {
    TSmoothing window(unsigned(m_NumTaps), kWindowHanning, kNormNone);
    if (window.m_bError || !window.m_pCoefficients) return false;
    for (int n = 0; n < m_NumTaps; ++n) m_pCoefficients[n] *= window.m_pCoefficients[n];
    return true;
}

void TFirFilter::ExportCoefficients() const {
    if (m_Context.programIniPath.empty()) return;
    if (platform::IniFile(m_Context.programIniPath).ReadInt("Filter", "ExportCoefficients", 0) != 1) return;
    platform::FileDialogRequest request;
    request.title = "Save Text File";
    request.filter = "Text Files (*.txt)";
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    request.promptOverwrite = true;
    const std::string name = platform::AskSaveFileName(request);
    if (name.empty()) return;
    std::FILE* file = std::fopen(name.c_str(), "wt");
    if (!file) return;  // a file that cannot be opened is skipped without a message
    platform::WaitCursor wait;
    for (int i = 0; i < m_NumTaps; ++i) std::fprintf(file, "b%d = %f,\n", i, double(m_pCoefficients[i]));
    std::fclose(file);
}

bool TFirFilter::PrepareStepBlocks(int channel, int count) {
    TSampleBlock*& input = channel == 0 ? m_pInputLeft : m_pInputRight;
    TSampleBlock*& output = channel == 0 ? m_pOutputLeft : m_pOutputRight;
    double*& work = channel == 0 ? m_pWorkLeft : m_pWorkRight;
    const uint32_t inputCount = uint32_t(count) + uint32_t(m_NumTaps);
    if (input && output && work && input->m_Count == inputCount && output->m_Count == uint32_t(count)) return true;
    delete input;
    delete output;
    input = output = nullptr;
    FreeDoubles(work);
    input = new TSampleBlock(inputCount, m_Format, 1, false);
    output = new TSampleBlock(uint32_t(count), m_Format, 1, false);
    work = AllocateDoubles(inputCount);
    if (input->m_bError || output->m_bError || !work) {
        // A later step of the same length must not find half-made blocks.
        delete input;
        delete output;
        input = output = nullptr;
        FreeDoubles(work);
        return false;
    }
    return true;
}

bool TFirFilter::FilterChannel(TWaveFile* wave, unsigned p, int count, int channel) {
    if (!PrepareStepBlocks(channel, count)) return false;
    TSampleBlock* input = channel == 0 ? m_pInputLeft : m_pInputRight;
    TSampleBlock* output = channel == 0 ? m_pOutputLeft : m_pOutputRight;
    double* w = channel == 0 ? m_pWorkLeft : m_pWorkRight;
    float* history = channel == 0 ? m_pHistoryLeft : m_pHistoryRight;
    const int taps = m_NumTaps;
    const int centre = (taps - 1) / 2;
    const uint32_t inputCount = input->m_Count;

    // Index `centre` holds frame p; what the read does not reach stays silent.
    input->FillZero();
    const uint32_t length = wave->GetLength();
    const uint32_t wanted = uint32_t(count) + uint32_t(centre);
    const uint32_t k = p < length ? std::min(wanted, length - p) : 0;
    if (k > 0 && !wave->ReadBlock(input->GetSamplePointer(uint32_t(centre)), p, k, channel)) return false;

    // x[j] is frame p − centre + j relative to the zero level, the frames before p from the
    // history; w[j] = g·x[j], formed in single precision.
    const float gain = m_Gain;
    auto inputAt = [&](uint32_t j) { return j < uint32_t(centre) ? history[j] : input->ReadSample(j, false); };
    for (uint32_t j = 0; j < inputCount; ++j) w[j] = double(gain * inputAt(j));
    // The last `centre` input frames of this step lead into the next one (in place: each entry
    // is read before it is overwritten).
    for (int j = 0; j < centre; ++j) history[j] = inputAt(uint32_t(count + j));

    const double zero = m_Format.ZeroLevel;
    const bool integer = !m_Format.IsFloat;
    const FirSumKernel& kernel = FastestFirSumKernel();
    double sums[kFirSumMaxOutputs];
    for (int h = 0; h < count; h += kernel.outputs) {
        const int n = std::min(kernel.outputs, count - h);
        if (n == kernel.outputs)
            kernel.sums(w + h, m_pCoefficients, taps, sums);
        else
            for (int i = 0; i < n; ++i) sums[i] = FirSum(w + h + i, m_pCoefficients, taps);
        for (int i = 0; i < n; ++i) {
            double y = double(float(zero + sums[i]));
            // Beyond full scale an integer sample is limited to it rather than wrapped; floats
            // may exceed full scale and are stored as they are.
            if (integer) y = std::clamp(y, double(m_Format.MinSample), double(m_Format.MaxSample));
            EncodeSampleClipped(output->GetSamplePointer(uint32_t(h + i)), m_Format, y);
        }
    }

    return wave->WriteBlock(output->m_pSamples, p, uint32_t(count), channel);
}

bool TFirFilter::FilterBlock(TWaveFile* wave, unsigned p, int count, bool doLeft, bool doRight) {
    if (!wave || !IsDesigned() || !m_pHistoryLeft || !m_pHistoryRight || m_NumTaps <= 0 || count <= 0) return false;
    if (doLeft && !FilterChannel(wave, p, count, 0)) return false;
    if (doRight && m_Format.NumChannels == 2 && !FilterChannel(wave, p, count, 1)) return false;
    return true;
}
