// The automation object's arrays: samples of the open wave with their times, the newest analysis
// block of a channel, the spectra (live, peak hold, phase, complex) with their bin frequencies,
// and the spectrum text export.
//
// Every call's arrays have one length; their out pointers are cleared once they are known to be
// given, before any other check (what the caller passed in is neither read nor freed), and set
// only once every array is filled. A count that is
// negative (a reversed range) or that one bus reply cannot carry is E_OUTOFMEMORY before
// anything is made.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "analysis/FftSettings.h"
#include "analysis/TSpectralData.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnDispatch.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FileSystem.h"
#include "platform/core/UserHooks.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/SpectrumTextExport.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

using namespace quorvia_kv;

namespace {

constexpr uint32_t kWaveChunkFrames = 65536;  // frames read from the wave at a time
constexpr double kFramesBeyondAnyReply = 1e15;

bool IsChannel(int32_t channel) { return channel == 0 || channel == 1; }

template <std::size_t N>
using Outs = std::array<QuorviaKvArray**, N>;

template <std::size_t N>
bool AllGiven(const Outs<N>& outs) {
    for (QuorviaKvArray** out : outs)
        if (!out) return false;
    return true;
}

template <std::size_t N>
void ClearOuts(const Outs<N>& outs) {
    for (QuorviaKvArray** out : outs) *out = nullptr;
}

// Makes N arrays of `count` elements, lets `fill(data, count)` write them, and hands them out.
template <std::size_t N, class Fill>
HRESULT GiveArrays(const Outs<N>& outs, int64_t count, Fill fill) {
    if (!AxnArraysFitReply(count, int(N))) return E_OUTOFMEMORY;
    std::array<QuorviaKvArray*, N> made{};
    std::array<float*, N> data{};
    const auto dropAll = [&made] {
        for (QuorviaKvArray* array : made) DeleteAxnArray(array);
    };
    for (std::size_t k = 0; k < N; ++k) {
        made[k] = NewAxnArray(int32_t(count));
        if (!made[k]) {
            dropAll();
            return E_OUTOFMEMORY;
        }
        data[k] = made[k]->data;
    }
    if (!fill(data, uint32_t(count))) {
        dropAll();
        return E_FAIL;
    }
    for (std::size_t k = 0; k < N; ++k) *outs[k] = made[k];
    return S_OK;
}

// Frames start … end of a channel of the wave, both included, with their times from the start
// of the file; frames outside the data read as 0.
HRESULT WaveArrays(const TWaveFile& wave, int32_t channel, int64_t start, int64_t end, const Outs<2>& outs) {
    return GiveArrays(outs, end - start + 1, [&](const std::array<float*, 2>& data, uint32_t count) {
        const uint32_t rate = wave.GetFormat().SamplingRate;
        for (uint32_t i = 0; i < count; ++i) data[0][i] = AxnSecondsOf(double(start + i), rate);
        // The frames the wave holds, read a chunk at a time (a file-mode wave reads its file).
        const int64_t first = std::max<int64_t>(start, 0);
        const int64_t last = std::min<int64_t>(end + 1, wave.GetLength());
        if (last <= first) return true;
        TWaveData chunk(uint32_t(std::min<int64_t>(kWaveChunkFrames, last - first)), wave.GetFormat(), false);
        if (chunk.m_bError) return false;
        chunk.SetChannelScales(wave.m_Scale[0], wave.m_Scale[1]);
        for (int64_t at = first; at < last;) {
            if (!wave.ReadFrames(uint32_t(at), chunk)) return false;
            const uint32_t got = uint32_t(std::min<int64_t>(chunk.m_Length, last - at));
            for (uint32_t f = 0; f < got; ++f) data[1][at - start + f] = chunk.ReadSample(f, channel, true);
            at += got;
        }
        return true;
    });
}

// The checks of the range forms, then WaveArrays of the open wave.
HRESULT GetWaveDataArrays(AnalyzerCommands& analyzer, int32_t channel, int64_t start, int64_t end,
                          const Outs<2>& outs) {
    if (!AllGiven(outs)) return E_INVALIDARG;
    ClearOuts(outs);
    if (!IsChannel(channel) || start == end) return E_INVALIDARG;
    const TWaveFile* wave = analyzer.CurrentWave();
    if (!wave) return E_FAIL;
    return WaveArrays(*wave, channel, start, end, outs);
}

// A spectrum's bins `first` … `last` (both included) with their frequencies first; `values(s,
// bin, rest)` writes the other N − 1 values of a bin.
template <std::size_t N, class Values>
HRESULT GiveBins(const TSpectralData& s, unsigned first, unsigned last, const Outs<N>& outs, Values values) {
    return GiveArrays(outs, int64_t(last) - int64_t(first) + 1, [&](const std::array<float*, N>& data, uint32_t count) {
        float rest[N - 1];
        for (uint32_t i = 0; i < count; ++i) {
            data[0][i] = s.BinToFrequency(first + i);
            values(s, first + i, rest);
            for (std::size_t k = 1; k < N; ++k) data[k][i] = rest[k - 1];
        }
        return true;
    });
}

// The spectrum arrays of a target over its analysed bins.
template <std::size_t N, class Values>
HRESULT SpectrumArrays(AnalyzerCommands* analyzer, int32_t target, const Outs<N>& outs, Values values) {
    if (!analyzer) return E_FAIL;
    if (!AllGiven(outs)) return E_INVALIDARG;
    ClearOuts(outs);
    if (!AxnIsTarget(target)) return E_INVALIDARG;
    const TSpectralData* s = analyzer->TargetSpectrum(target);
    if (!s) return E_FAIL;
    return GiveBins(*s, s->GetFirstBin(), s->GetLastBin(), outs, values);
}

// The same over the bins of lowHz to highHz.
template <std::size_t N, class Values>
HRESULT SpectrumArraysInRange(AnalyzerCommands* analyzer, int32_t target, float lowHz, float highHz,
                              const Outs<N>& outs, Values values) {
    if (!analyzer) return E_FAIL;
    if (!AllGiven(outs)) return E_INVALIDARG;
    ClearOuts(outs);
    if (!AxnIsTarget(target) || !AxnFinite(lowHz, highHz)) return E_INVALIDARG;
    const TSpectralData* s = analyzer->TargetSpectrum(target);
    if (!s) return E_FAIL;
    return GiveBins(*s, s->FrequencyToBin(lowHz), s->FrequencyToBin(highHz), outs, values);
}

void LiveValue(const TSpectralData& s, unsigned bin, float* rest) { rest[0] = s.GetValue(bin, true); }
void PeakHoldValue(const TSpectralData& s, unsigned bin, float* rest) { rest[0] = s.GetPeakHoldValue(bin); }
void PhaseValue(const TSpectralData& s, unsigned bin, float* rest) { rest[0] = s.GetPhase(int(bin)); }
void ComplexValue(const TSpectralData& s, unsigned bin, float* rest) { s.GetRealImag(rest, int(bin)); }

// Writes `text` as the whole of the file at `path` (created or emptied); false when it cannot be
// made or written, and then a partly written file is removed.
bool WriteWholeFile(const std::string& path, int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote <= 0) break;
        done += std::size_t(wrote);
    }
    const bool closed = ::close(fd) == 0;
    if (done == text.size() && closed) return true;
    platform::DeleteFile(path);
    return false;
}

// The spectrum of a channel (2 the right one) as text between the span of its spectrum view, one
// bin a line. The file is created (emptied) before the checks of the spectrum and the span,
// which leave it empty.
HRESULT ExportSpectrumText(AnalyzerCommands& analyzer, int32_t channel, const char* fileName, bool peakHold) {
    if (channel < 0 || channel > 2 || !fileName || std::strlen(fileName) < 3) return E_INVALIDARG;
    const int s = channel == 2 ? 1 : channel;
    const int p = analyzer.GetFftSettings().IndependentScalingAndCalibration ? s : 0;
    const std::string path = fileName;  // as it stands: a relative name stays relative
    const int fd = platform::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    const TSpectralData* spectrum = analyzer.TargetSpectrum(s);
    const SpectrumPlotSettings& options = analyzer.GetSpectrumPlotSettings(p);
    bool refused = !spectrum || (peakHold && options.PeakHold == 0);
    unsigned first = 0, last = 0;
    if (spectrum) {
        first = spectrum->FrequencyToBin(options.StartFreq);
        last = spectrum->FrequencyToBin(options.StopFreq);
        // A count of 0 or 1 bins is refused; one of a last bin further below the first wraps to a
        // large count that lists no bin.
        if (uint32_t(last - first + 1) <= 1) refused = true;
    }
    if (refused || fd < 0) {
        if (fd >= 0) ::close(fd);
        return E_FAIL;
    }
    const platform::WaitCursor wait;
    SpectrumExport e;
    e.spectrum = spectrum;
    e.first = first;
    e.last = last;
    e.peakHold = peakHold;
    return WriteWholeFile(path, fd, SpectrumFileText(e, s, "\r\n")) ? S_OK : E_FAIL;
}

}  // namespace

HRESULT TQuorviaAxnClass::GetWaveData(int32_t channel, QuorviaKvArray** times, QuorviaKvArray** values) {
    if (!m_pAnalyzer) return E_FAIL;
    const Outs<2> outs{times, values};
    if (!AllGiven(outs)) return E_INVALIDARG;
    ClearOuts(outs);
    if (!IsChannel(channel)) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave || wave->GetLength() == 0) return E_INVALIDARG;
    return WaveArrays(*wave, channel, 0, int64_t(wave->GetLength()) - 1, outs);
}

HRESULT TQuorviaAxnClass::GetWaveDataRange(int32_t channel, int32_t startSample, int32_t endSample,
                                           QuorviaKvArray** times, QuorviaKvArray** values) {
    if (!m_pAnalyzer) return E_FAIL;
    return GetWaveDataArrays(*m_pAnalyzer, channel, startSample, endSample, {times, values});
}

HRESULT TQuorviaAxnClass::GetWaveDataTimeRange(int32_t channel, float startSeconds, float endSeconds,
                                               QuorviaKvArray** times, QuorviaKvArray** values) {
    if (!m_pAnalyzer) return E_FAIL;
    const Outs<2> outs{times, values};
    if (!AllGiven(outs)) return E_INVALIDARG;
    ClearOuts(outs);
    if (!IsChannel(channel) || !AxnFinite(startSeconds, endSeconds)) return E_INVALIDARG;
    const TWaveFile* wave = m_pAnalyzer->CurrentWave();
    if (!wave) return E_FAIL;
    // rate × seconds in single precision, toward zero (a negative time is frames before the file);
    // a time beyond any count stays a count no reply can carry.
    const float rate = float(wave->GetFormat().SamplingRate);
    const auto frameOf = [rate](float seconds) {
        return int64_t(std::clamp(double(rate * seconds), -kFramesBeyondAnyReply, kFramesBeyondAnyReply));
    };
    const int64_t start = frameOf(startSeconds);
    const int64_t end = frameOf(endSeconds);
    return GetWaveDataArrays(*m_pAnalyzer, channel, start, end, outs);
}

HRESULT TQuorviaAxnClass::GetSpectrum(int32_t target, QuorviaKvArray** frequencies, QuorviaKvArray** amplitudes) {
    return SpectrumArrays<2>(m_pAnalyzer, target, {frequencies, amplitudes}, LiveValue);
}

HRESULT TQuorviaAxnClass::GetSpectrumInRange(int32_t target, float lowHz, float highHz, QuorviaKvArray** frequencies,
                                             QuorviaKvArray** amplitudes) {
    return SpectrumArraysInRange<2>(m_pAnalyzer, target, lowHz, highHz, {frequencies, amplitudes}, LiveValue);
}

HRESULT TQuorviaAxnClass::GetPeakHoldSpectrum(int32_t target, QuorviaKvArray** frequencies,
                                              QuorviaKvArray** amplitudes) {
    return SpectrumArrays<2>(m_pAnalyzer, target, {frequencies, amplitudes}, PeakHoldValue);
}

HRESULT TQuorviaAxnClass::GetPeakHoldSpectrumInRange(int32_t target, float lowHz, float highHz,
                                                     QuorviaKvArray** frequencies, QuorviaKvArray** amplitudes) {
    return SpectrumArraysInRange<2>(m_pAnalyzer, target, lowHz, highHz, {frequencies, amplitudes}, PeakHoldValue);
}

HRESULT TQuorviaAxnClass::GetPhaseSpectrum(int32_t target, QuorviaKvArray** frequencies, QuorviaKvArray** degrees) {
    return SpectrumArrays<2>(m_pAnalyzer, target, {frequencies, degrees}, PhaseValue);
}

HRESULT TQuorviaAxnClass::GetPhaseSpectrumInRange(int32_t target, float lowHz, float highHz,
                                                  QuorviaKvArray** frequencies, QuorviaKvArray** degrees) {
    return SpectrumArraysInRange<2>(m_pAnalyzer, target, lowHz, highHz, {frequencies, degrees}, PhaseValue);
}

HRESULT TQuorviaAxnClass::GetComplexSpectrum(int32_t target, QuorviaKvArray** frequencies, QuorviaKvArray** realParts,
                                             QuorviaKvArray** imaginaryParts) {
    return SpectrumArrays<3>(m_pAnalyzer, target, {frequencies, realParts, imaginaryParts}, ComplexValue);
}

HRESULT TQuorviaAxnClass::GetComplexSpectrumInRange(int32_t target, float lowHz, float highHz,
                                                    QuorviaKvArray** frequencies, QuorviaKvArray** realParts,
                                                    QuorviaKvArray** imaginaryParts) {
    return SpectrumArraysInRange<3>(m_pAnalyzer, target, lowHz, highHz, {frequencies, realParts, imaginaryParts},
                                    ComplexValue);
}

HRESULT TQuorviaAxnClass::ExportSpectrum(int32_t channel, const char* fileName, int32_t peakHold) {
    if (!m_pAnalyzer) return E_FAIL;
    return ExportSpectrumText(*m_pAnalyzer, channel, fileName, peakHold != 0);
}

HRESULT TQuorviaAxnClass::GetInputData(int32_t channel, QuorviaKvArray** times, QuorviaKvArray** values) {
    if (!m_pAnalyzer) return E_FAIL;
    const Outs<2> outs{times, values};
    if (!AllGiven(outs)) return E_INVALIDARG;
    ClearOuts(outs);
    if (!IsChannel(channel)) return E_INVALIDARG;
    // The block holds analysed samples only once a block has been analysed.
    const TSampleBlock* block = m_pAnalyzer->AnalysedBlock(channel);
    if (!block || m_pAnalyzer->GetBlocksAnalysed() == 0) return E_FAIL;
    return GiveArrays(outs, block->m_Count, [&](const std::array<float*, 2>& data, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            data[0][i] = block->IndexToSeconds(i);
            data[1][i] = block->ReadSample(i, true);
        }
        return true;
    });
}
