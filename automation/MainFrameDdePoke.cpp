// The poke items of the command server's topic "Data": a time-series block analysed as if just
// acquired, both channels' calibration records, and sample frames as a new current wave. Each
// works in Real Time mode only; a poke in another mode is answered busy.
#include <algorithm>
#include <cstring>
#include <memory>

#include "analysis/CalibrationRatio.h"
#include "analysis/ConvertBlockToFloat.h"
#include "app/CMainFrame.h"
#include "automation/DdeCommandTable.h"
#include "automation/DdeItemNames.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/ZeroedMemory.h"
#include "plots/TPhasePlot.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "wavedata/CalibrationBlock.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kPokeTaken = 0x8000;
constexpr uint32_t kPokeBusy = 0x4000;
constexpr uint32_t kPokeNotTaken = 0;
constexpr std::size_t kCalibrationBlockBytes = sizeof(CalibrationBlock);

using PokeData = std::optional<std::vector<uint8_t>>;

// The copy every poke works on, in zeroed platform memory so that a failed allocation is told
// as the program tells it.
struct ZeroedCopy {
    void* block = nullptr;
    explicit ZeroedCopy(std::size_t bytes) : block(platform::AllocateZeroed(bytes)) {}
    ~ZeroedCopy() { platform::FreeZeroed(block); }
    ZeroedCopy(const ZeroedCopy&) = delete;
    ZeroedCopy& operator=(const ZeroedCopy&) = delete;
};

void ShowOutOfMemory(const char* text) {
    platform::MessageBoxRequest request;
    request.text = text;
    platform::ShowMessageBox(request);
}

// A record's texts end at their last byte, whatever the client sent.
template <std::size_t N>
void Terminate(char (&text)[N]) {
    text[N - 1] = '\0';
}

// The channel's wave scale: its ratio while calibrated (a ratio of 0 counts as 2), else 1.
float PokedWaveScale(const CalibrationSettings& cal) {
    if (!cal.IsEnabled) return 1.0f;
    return cal.CalRatio == 0.0f ? 2.0f : cal.CalRatio;
}

// Clears the frame's running flag on every way out of a time-series poke.
struct RunningWhilePoking {
    uint8_t& flag;
    explicit RunningWhilePoking(uint8_t& running) : flag(running) { flag = 1; }
    ~RunningWhilePoking() { flag = 0; }
};

}  // namespace

uint32_t CMainFrame::OnDdePoke(const PokeData& data, const std::string& item) {
    if (EqualIgnoringAsciiCase(item, kDdePokeItemNames[0])) return PokeTimeSeriesData(data);
    if (EqualIgnoringAsciiCase(item, kDdePokeItemNames[1])) return PokeCalibrationData(data);
    if (EqualIgnoringAsciiCase(item, kDdePokeItemNames[2])) return PokeWaveData(data);
    return kPokeNotTaken;
}

uint32_t CMainFrame::PokeTimeSeriesData(const PokeData& data) {
    TSampleBlock* left = m_Chain.Block(0);
    if (!left) return kPokeNotTaken;
    if (m_OperatingMode != kModeRealTime) return kPokeBusy;
    if (!data) return kPokeNotTaken;
    if (m_Run.m_bRunning) OnStop();
    RunningWhilePoking running(m_Run.m_bRunning);

    const std::size_t n = data->size() / 2;
    if (n == 0) return kPokeNotTaken;
    const std::size_t step = n == 2 * std::size_t(std::max(0, m_FftSettings.FFTsize)) ? 2 : 1;
    ZeroedCopy copy(n * sizeof(int16_t));
    if (!copy.block) {
        ShowOutOfMemory("DDE-Poke OUT_OF_MEMORY");
        return kPokeNotTaken;
    }
    std::memcpy(copy.block, data->data(), n * sizeof(int16_t));
    const int16_t* values = static_cast<const int16_t*>(copy.block);

    TSampleBlock* right = m_Chain.Block(1);
    const uint32_t count = left->GetOutputCount();
    left->FillZero();
    if (right) right->FillZero();
    for (std::size_t j = 0, i = 0; j < n && i < count; j += step, ++i) {
        left->WriteStoredValue(uint32_t(i), values[j]);
        if (right) right->WriteStoredValue(uint32_t(i), j + 1 < n ? values[j + 1] : 0);
    }

    ConvertBlockToFloat(m_Chain.Spectrum(0), left);
    if (right) ConvertBlockToFloat(m_Chain.Spectrum(1), right);
    m_Chain.Compute(m_FftSettings.ChannelProcessing, 0.0f);

    for (TPlotBase* view : OpenPlotViews()) view->ShowAnalysedBlock({});
    UpdateUtilityWindows();
    PostAllDdeAdvise();

    // The time-series view shows the poked block, not the wave.
    if (m_Views.m_pSeriesPlot && m_SeriesOpts.SourceKind == 0) {
        BindTimeSeriesView(nullptr);  // the chain's blocks, which hold the poked values
        m_SeriesOpts.SourceKind = 1;
        m_Views.m_pSeriesPlot->RefreshPlot();
    }
    return kPokeTaken;
}

uint32_t CMainFrame::PokeCalibrationData(const PokeData& data) {
    if (!m_Chain.Block(0)) return kPokeNotTaken;
    if (m_OperatingMode != kModeRealTime) return kPokeBusy;
    if (!data || data->size() != kCalibrationBlockBytes) return kPokeNotTaken;
    ZeroedCopy copy(kCalibrationBlockBytes);
    if (!copy.block) {
        ShowOutOfMemory("DDE-PokeCalData OUT_OF_MEMORY");
        return kPokeNotTaken;
    }
    std::memcpy(copy.block, data->data(), kCalibrationBlockBytes);
    CalibrationBlock block;
    std::memcpy(&block, copy.block, sizeof block);
    m_Calibration[0] = block.Left;
    m_Calibration[1] = block.Right;
    for (CalibrationSettings& cal : m_Calibration) {
        Terminate(cal.LabelLinear);
        Terminate(cal.LabelLog);
        Terminate(cal.ChannelName);
        ComputeCalibrationRatio(cal, -1);
    }
    ApplySettings();
    return kPokeTaken;
}

uint32_t CMainFrame::PokeWaveData(const PokeData& data) {
    if (m_OperatingMode != kModeRealTime) return kPokeBusy;
    if (!data || data->empty()) return kPokeNotTaken;
    const TWaveFormat format = m_FftSettings.Format;
    const uint32_t frameBytes = uint32_t(format.NumChannels) * format.BytesPerSample;
    if (frameBytes == 0) return kPokeNotTaken;
    const uint32_t frames = uint32_t(data->size() / frameBytes);
    ZeroedCopy copy(data->size());
    if (!copy.block) {
        ShowOutOfMemory("DDE-PokeWaveData OUT_OF_MEMORY");
        return kPokeNotTaken;
    }
    std::memcpy(copy.block, data->data(), data->size());

    DestroyCurrentWave();
    if (!m_FileIo.RealTimeWaveBufferEnableFlag) return kPokeTaken;
    const std::string temp = GetFolder(m_DataPaths, kTempFolder);
    auto wave = m_FileIo.WaveFileMode == kWaveFileInRam
                    ? std::make_unique<TWaveFile>(frames, format, temp)
                    : std::make_unique<TWaveFile>(format, m_FileIo.MakeBackup != 0, temp);
    if (wave->m_bError) return kPokeNotTaken;
    if (!wave->AppendNext(copy.block, frames * frameBytes) || wave->m_bError) return kPokeNotTaken;
    wave->SetChannelScales(PokedWaveScale(m_Calibration[0]), PokedWaveScale(m_Calibration[1]));
    m_pWaveFile = wave.release();

    if (TSeriesPlot* view = m_Views.m_pSeriesPlot) {
        BindTimeSeriesView(m_pWaveFile);
        m_SeriesOpts.SourceKind = 0;
        view->SetTimeSpan(0.0f, TSeriesPlot::kWholeSpanEnd);
        view->RefreshPlot();
    }
    return kPokeTaken;
}
