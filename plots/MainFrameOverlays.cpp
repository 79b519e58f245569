// The frame's overlay operations: the limit test of a channel's spectrum against one of its
// overlays (the alerts and the command set use it) and the ambient microphone-compensation
// files made from the current spectra.
#include <string>

#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "platform/core/FixedText.h"
#include "plots/OverlayFileCache.h"
#include "plots/OverlaySlots.h"
#include "plots/TOverlayData.h"

int CMainFrame::TestSpectrumAgainstOverlay(int channel, int source, int n, int firstBin, int endBin) {
    if (n < 1 || n > kOverlaySlots) return -1;
    if (firstBin < 0 || endBin < firstBin) return -2;
    // The right channel's overlays are those of its own view when each channel has views of its
    // own, else those of the lower pane of the shared left view; its files are "R<n>.ovl".
    const SpectrumPlotSettings* options = nullptr;
    const ScalingSettings* scaling = nullptr;
    int pane = 0;
    if (channel == 0) {
        options = &m_SpectrumOpts[0];
        scaling = &m_Scaling[0];
    } else if (channel == 1) {
        const bool own = m_FftSettings.IndependentScalingAndCalibration != 0;
        options = &m_SpectrumOpts[own ? 1 : 0];
        scaling = &m_Scaling[own ? 1 : 0];
        pane = own ? 0 : 1;
    } else {
        return -2;
    }
    const OverlaySlotSettings& slot = PaneOverlaySlots(*options, pane)[n - 1];
    if (!slot.Shown) return -1;
    const TSpectralData* spectrum = GetChannelSpectralData(channel);
    if (!spectrum) return -2;
    // The alerts ask at every block: the curve is read again only when its file changed.
    static OverlayFileCache overlays;
    const TOverlayData& overlay =
        overlays.Load(OverlaySlotFile(GetFolder(m_DataPaths, kOverlayFolder), channel == 0, n), slot.OffsetDb,
                      scaling->FreqScaleType);
    if (overlay.m_bError) return -1;
    const bool peakHold = source == 1;
    if (peakHold && options->PeakHold == 0) return -2;
    return CompareSpectrumToOverlay(*spectrum, overlay, unsigned(firstBin), unsigned(endBin), peakHold);
}

void CMainFrame::SaveAmbientMicFiles() {
    struct AmbientFile {
        const char* file;
        const char* name;
    };
    static constexpr AmbientFile kFiles[2] = {{"AmbientLeft.mic", "Ambient Left"},
                                              {"AmbientRight.mic", "Ambient Right"}};
    const std::string folder = GetFolder(m_DataPaths, kMicCompFolder);
    for (int channel = 0; channel < 2; ++channel) {
        TSpectralData* spectrum = m_Chain.Spectrum(channel);
        if (!spectrum) continue;
        TOverlayData overlay;
        overlay.FromSpectrum(0.0f, spectrum, false);
        // A file that could not be written is not made the channel's compensation.
        if (!overlay.WriteFile(folder + "/" + kFiles[channel].file, kFiles[channel].name)) continue;
        // The bare name is found in the compensation folder, the one it was written to.
        ScalingSettings& scaling = m_Scaling[channel];
        scaling.MicCompEnable = 1;
        SetFixedText(scaling.MicCompFilename, kFiles[channel].file);
        spectrum->LoadMicCompensation(kFiles[channel].file, true);
    }
}
