// The check marks of the Utilities menu (each window's command is checked while its window is
// open, the channel lock by its flag) and of the View menu's bars and plot toolbars.
#include "app/CMainFrame.h"
#include "app/StandInCalls.h"
#include "platform/ui/FrameWindow.h"

void CMainFrame::UpdateUtilityMenuChecks() {
    platform::FrameWindow* window = m_pFrameWindow;
    if (window == nullptr) return;
    struct Check {
        int command;
        bool checked;
    };
    // The single-value views, slots 7 to 14, in the order of m_pAnalysisView.
    constexpr int kAnalysisViewCommands[kAnalysisViewCount] = {57813, 57814, 57815, 57816, 57817, 57819, 57820, 57821};
    const Check checks[] = {
        {57811, m_pSigGen != nullptr},
        {57877, m_GeneratorSettings.LockSignalGeneratorChannels != 0},
        {57899, m_pNoiseFigureView != nullptr && m_NoiseFigurePolarity == 6},
        {57900, m_pNoiseFigureView != nullptr && m_NoiseFigurePolarity == 7},
        {57855, m_pLeqView != nullptr},
        {57818, m_pThdFreq != nullptr},
        {57823, m_pReverb != nullptr},
        {57879, m_pMacro != nullptr},
        {57822, m_pDelayFinder != nullptr},
        {57904, m_pPhaseScope != nullptr},
        {57925, m_pCselView != nullptr},
        {57928, m_pAlertsView != nullptr},
    };
    for (const Check& check : checks) window->CheckMenuItem(check.command, check.checked);
    for (int i = 0; i < kAnalysisViewCount; ++i)
        window->CheckMenuItem(kAnalysisViewCommands[i], m_pAnalysisView[i] != nullptr);
}

void CMainFrame::UpdateBarMenuChecks() {
    // Tests follow the steps of ApplySettings by this call.
    NoteStandInCall("UpdateBarMenuChecks");
    platform::FrameWindow* window = m_pFrameWindow;
    if (window == nullptr) return;
    window->CheckMenuItem(57808, m_bShowToolbar == 1);
    window->CheckMenuItem(57809, m_bShowToolbar2 == 1);
    window->CheckMenuItem(57810, m_bShowStatusbar == 1);
    window->CheckMenuItem(57838, m_SeriesOpts.ShowToolbar != 0);
    auto either = [](const auto& pair) { return pair[0].ShowToolbar != 0 || pair[1].ShowToolbar != 0; };
    window->CheckMenuItem(57839, either(m_SpectrumOpts));
    window->CheckMenuItem(57840, either(m_PhaseOpts));
    window->CheckMenuItem(57841, either(m_SpectrogramOpts));
    window->CheckMenuItem(57842, either(m_SurfaceOpts));
}
