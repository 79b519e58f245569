// The three operating modes and the re-application of every setting after a change.
#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "app/CStatusbar.h"
#include "app/FrameLayout.h"
#include "app/MainMenu.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/FrameWindow.h"
#include "wavedata/TWaveFile.h"

namespace {

// Asked only when leaving Real-Time mode with a wave still present, and only if the caller lets
// the user be asked.
constexpr const char* kKeepRealTimeBufferQuestion =
    "Data is still available in the Real-Time data buffers.\r"
    "Do you want to convert this data into WAV files for further Processing?";

// Channel-processing modes above this one combine both channels.
constexpr uint16_t kLastSingleResultMode = 2;

}  // namespace

// The three marks compare one field, so this has to run after m_OperatingMode is assigned; called
// earlier, it would mark the mode being left.
void CMainFrame::UpdateModeMenuChecks() {
    if (!m_pFrameWindow) return;
    m_pFrameWindow->CheckMenuItem(kCmdRealTime, m_OperatingMode == kModeRealTime);
    m_pFrameWindow->CheckMenuItem(kCmdRecorder, m_OperatingMode == kModeRecorder);
    m_pFrameWindow->CheckMenuItem(kCmdPostProcess, m_OperatingMode == kModePostProcess);
}

// The wave is closed even when the frame is already in Real-Time mode, so choosing the command
// again still drops it. A refused close leaves the mode and the menu checks as they were.
void CMainFrame::OnRealTime() {
    if (!CloseWaveFile(true)) return;
    if (m_OperatingMode == kModeRealTime) return;
    m_OperatingMode = kModeRealTime;
    UpdateModeMenuChecks();
    RefreshBarsForMode();

    SetupProcessingChain();
    ResetAndRefreshViews();
    CloseViewsOfUnusedChannel();
    RefreshUtilityWindows();
    UpdateTitle();
}

// Recorder and Post Process mode are reached the same way.
static void SwitchToStoredDataMode(CMainFrame& f, FrameRecords& r, int16_t target, bool ask) {
    if (r.m_OperatingMode == target) return;
    if (r.m_OperatingMode == kModeRealTime && r.m_pWaveFile) {
        // With ask false the test stops before the message box and keep is false, so the buffer is
        // discarded without a question.
        const bool keep =
            ask && platform::ShowMessageBox(kKeepRealTimeBufferQuestion, platform::kProductTitle,
                                            platform::MessageBoxIcon::Question,
                                            platform::MessageBoxButtons::YesNo) == platform::MessageBoxAnswer::Yes;
        if (keep) {
            // The buffer becomes the wave to process, from its first frame, and its energy
            // is summed afresh from there.
            TWaveFile* wave = r.m_pWaveFile;
            wave->m_EnergyStart = 0;
            wave->m_EnergySum[0] = 0.0;
            wave->m_EnergySum[1] = 0.0;
            wave->Rewind();
        } else {
            // The pointer is cleared before ApplySettings runs, because the frame's code tests
            // m_pWaveFile for null and would otherwise find a deleted wave. The mode is still
            // Real-Time during that call.
            delete r.m_pWaveFile;  // removes its working files
            r.m_pWaveFile = nullptr;
            f.ApplySettings();
        }
    }
    r.m_OperatingMode = target;
    f.UpdateModeMenuChecks();
    f.RefreshBarsForMode();
    f.UpdateTitle();
}

void CMainFrame::SetRecorderMode(bool ask) { SwitchToStoredDataMode(*this, Records(), kModeRecorder, ask); }

void CMainFrame::SetPostProcessMode(bool ask) { SwitchToStoredDataMode(*this, Records(), kModePostProcess, ask); }

void CMainFrame::OnRecorder() { SetRecorderMode(true); }

void CMainFrame::OnPostProcess() { SetPostProcessMode(true); }

// Converts the delay from milliseconds to samples, rounding by adding a half before the cast
// truncates. At 44100 Hz, 0.33 ms gives 14553 / 1000 = 14.553, then 15.053, stored as 15.
void CMainFrame::UpdateDelaySamples() {
    // The product in single precision, as the delay has always been computed.
    const float product = static_cast<float>(m_FftSettings.Format.SamplingRate) * m_FftSettings.DelayTimeMsec;
    const double samples = static_cast<double>(product / 1000.0f) + 0.5;
    // A delay read from a hand-edited file may lie beyond what a sample count can hold.
    constexpr double kMost = std::numeric_limits<int32_t>::max();
    constexpr double kLeast = std::numeric_limits<int32_t>::min();
    // NaN is tested first because it fails both range comparisons and would reach the cast, which
    // is undefined for NaN and for values outside int32_t.
    m_FftSettings.DelaySamples = std::isnan(samples) ? 0
                                                     : static_cast<int32_t>(samples >= kMost    ? kMost
                                                                            : samples <= kLeast ? kLeast
                                                                                                : samples);
}

// Runs as the Clear All Plots command, after a configuration is loaded and when a mode switch
// discards the real-time buffer, so it must work with no window, status bar or generator present.
void CMainFrame::ApplySettings() {
    RecreateInputPort();
    ApplyModuleInputOffsets();

    FftSettings& fft = m_FftSettings;
    // One channel leaves nothing to combine, so the mode is forced to 0. With two channels, mode 2
    // keeps peak hold, while mode 3 turns it off for the first spectrum.
    if (fft.Format.NumChannels == 1) {
        fft.ChannelProcessing = 0;
    } else if (fft.ChannelProcessing > kLastSingleResultMode) {
        m_SpectrumOpts[0].PeakHold = 0;
    }

    CloseViewsOfUnusedChannel();
    AttachWaveDataToTimeSeries();
    SetupProcessingChain();
    RefreshUtilityWindows();

    UpdateDelaySamples();
    UpdateTitle();

    if (platform::FrameWindow* window = m_pFrameWindow) {
        window->ShowBar(kMainToolbarId, m_bShowToolbar == 1);
        window->ShowBar(kSecondaryToolbarId, m_bShowToolbar2 == 1);
        window->ShowBar(kStatusbarId, m_bShowStatusbar == 1);
        RecalcLayout();
    }

    UpdateBarMenuChecks();
    FillToolbarAveragingList();
    if (m_pStatusbar) m_pStatusbar->Refresh(2);

    if (m_Utilities.m_pSigGen) RebuildSignalGenerator();

    // Space toggles run and stop only through the spacebar table; a setting other than 1 selects
    // the normal one.
    SelectAcceleratorTable(m_RunControl.bEnableSpacebar == 1 ? kAcceleratorTableSpacebar : kAcceleratorTableNormal);
}

void CMainFrame::ApplyAveragingSettings() {
    m_Chain.ApplyAveraging(m_FftSettings.AverageSpeed, m_FftSettings.AverageBlocks);
}

// Either channel may have no spectrum, so a missing one is skipped and the other is still cleared.
void CMainFrame::ResetAveragesAndPeakHold() {
    for (int c = 0; c < 2; ++c) {
        TSpectralData* spectrum = m_Chain.Spectrum(c);
        if (!spectrum) continue;
        spectrum->ClearAverages();
        spectrum->ResetPeakHold();
    }
}
