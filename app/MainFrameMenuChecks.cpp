// The check marks of the Utilities menu (each window's command is checked while its window is
// open, the channel lock by its flag) and of the View menu's bars and plot toolbars.
#include "app/CMainFrame.h"
#include "app/CallTrace.h"
#include "app/MainMenu.h"
#include "platform/ui/FrameWindow.h"

void CMainFrame::UpdateUtilityMenuChecks() {
    platform::FrameWindow* window = m_pFrameWindow;
    if (window == nullptr) return;
    struct Check {
        int command;
        bool checked;
    };
    // The single-value views, slots 7 to 14, in the order of m_pAnalysisView.
    constexpr int kAnalysisViewCommands[kAnalysisViewCount] = {
        kCmdPeakFrequency, kCmdPeakAmplitude, kCmdTotalPower, kCmdThd, kCmdThdN, kCmdImd, kCmdSnr, kCmdSinad};
    const Check checks[] = {
        {kCmdSignalGenerator, m_Utilities.m_pSigGen != nullptr},
        {kCmdLockGeneratorChannels, m_GeneratorSettings.LockSignalGeneratorChannels != 0},
        {kCmdNoiseFigureLeftVsRight, m_Utilities.m_pNoiseFigureView != nullptr && m_NoiseFigurePolarity == 6},
        {kCmdNoiseFigureRightVsLeft, m_Utilities.m_pNoiseFigureView != nullptr && m_NoiseFigurePolarity == 7},
        {kCmdLeq, m_Utilities.m_pLeqView != nullptr},
        {kCmdThdNVsFrequency, m_Utilities.m_pThdFreq != nullptr},
        {kCmdReverb, m_Utilities.m_pReverb != nullptr},
        {kCmdMacroProcessor, m_Utilities.m_pMacro != nullptr},
        {kCmdDelayFinder, m_Utilities.m_pDelayFinder != nullptr},
        {kCmdPhaseScope, m_Utilities.m_pPhaseScope != nullptr},
        {kCmdCsel, m_Utilities.m_pCselView != nullptr},
        {kCmdAlerts, m_Utilities.m_pAlertsView != nullptr},
    };
    for (const Check& check : checks) window->CheckMenuItem(check.command, check.checked);
    for (int i = 0; i < kAnalysisViewCount; ++i)
        window->CheckMenuItem(kAnalysisViewCommands[i], m_Utilities.m_pAnalysisView[i] != nullptr);
}

void CMainFrame::UpdateBarMenuChecks() {
    // Tests follow the steps of ApplySettings by this call.
    TraceCall("UpdateBarMenuChecks");
    platform::FrameWindow* window = m_pFrameWindow;
    if (window == nullptr) return;
    window->CheckMenuItem(kCmdViewMainToolbar, m_bShowToolbar == 1);
    window->CheckMenuItem(kCmdViewSecondaryToolbar, m_bShowToolbar2 == 1);
    window->CheckMenuItem(kCmdViewStatusbar, m_bShowStatusbar == 1);
    window->CheckMenuItem(kCmdPlotToolbarTimeSeries, m_SeriesOpts.ShowToolbar != 0);
    auto either = [](const auto& pair) { return pair[0].ShowToolbar != 0 || pair[1].ShowToolbar != 0; };
    window->CheckMenuItem(kCmdPlotToolbarSpectrum, either(m_SpectrumOpts));
    window->CheckMenuItem(kCmdPlotToolbarPhase, either(m_PhaseOpts));
    window->CheckMenuItem(kCmdPlotToolbarSpectrogram, either(m_SpectrogramOpts));
    window->CheckMenuItem(kCmdPlotToolbarSurface, either(m_SurfaceOpts));
}
