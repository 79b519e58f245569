// The frame's DTMF analysis of a stretch of the open wave: progress on the status bar and the
// cancel hint in the caption while it runs, the keys in a message box afterwards.
#include "app/CMainFrame.h"
#include "app/InlineJobDisplay.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "utilities/DtmfAnalysis.h"
#include "wavedata/TWaveFile.h"

void CMainFrame::AnalyzeDtmf(float start, float end) {
    TWaveFile* wave = m_pWaveFile;
    if (!wave) return;
    platform::WaitCursor wait;
    start = start < 0.0f ? 0.0f : start;
    end = end < 0.0f ? 0.0f : end;
    if (end - start <= 0.0f) return;

    DtmfAnalysisResult result;
    {
        InlineJobDisplay display(m_pStatusbar, m_pFrameWindow);
        display.Begin("Performing DTMF Analysis... press <Esc> to cancel.");
        result = RunDtmfAnalysis(*wave, m_FftSettings, m_Scaling[0], start, end,
                                 [&display](int percent) { display.Step(percent); });
        display.Step(0);
        display.End();
    }
    if (!result.Ran) return;
    platform::ShowMessageBox(DtmfResultText(result), platform::kProductTitle, platform::MessageBoxIcon::None,
                             platform::MessageBoxButtons::Ok);
}
