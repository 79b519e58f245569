// The frame's side of the single-value viewers: their toggle commands, the noise-figure viewer's
// direction, and the noise figure itself.
#include "analysis/TSpectralData.h"
#include "app/CMainFrame.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/CAnalysisView.h"

namespace {

// The kind shown in each single-value slot, peak frequency (slot 7) to SINAD (slot 14).
constexpr AnalysisKind kSlotKinds[kAnalysisViewCount] = {
    kAnalysisPeakFrequency, kAnalysisPeakAmplitude, kAnalysisTotalPower, kAnalysisThd,
    kAnalysisThdN,          kAnalysisImd,           kAnalysisSnr,        kAnalysisSinad,
};

}  // namespace

CAnalysisView*& CMainFrame::AnalysisViewPointer(WindowSlot slot) {
    if (slot == kSlotNoiseFigure) return m_Utilities.m_pNoiseFigureView;
    return m_Utilities.m_pAnalysisView[slot - kSlotPeakFrequency];
}

void CMainFrame::OpenAnalysisView(WindowSlot slot, AnalysisKind kind) {
    const CAnalysisView::Sources sources{&m_Chain, &m_FftSettings, m_SpectrumOpts, m_Scaling};
    platform::ScreenRect stored, standard;
    GetStoredWindowRect(stored, slot, 0);
    GetDefaultWindowRect(standard, slot, 0);
    CAnalysisView* view = new CAnalysisView(MainWindow(), *this, sources, ProgramIniPath());
    AnalysisViewPointer(slot) = view;
    OpenToolWindow(slot, *view,
                   [view, kind](const platform::ScreenRect& rect, bool hidden) { view->Create(kind, rect, hidden); });
    // The default rectangles lie 8 pixels apart, each for a whole window with its title bar:
    // a viewer's client area that had their size would reach over the next one's rows.
    if (stored == standard && AnalysisViewPointer(slot)) platform::FitFrameIntoPlace(*AnalysisViewPointer(slot));
}

void CMainFrame::ToggleAnalysisView(WindowSlot slot) {
    ToggleToolWindow(slot, AnalysisViewPointer(slot) != nullptr,
                     [this, slot] { OpenAnalysisView(slot, kSlotKinds[slot - kSlotPeakFrequency]); });
}

void CMainFrame::OnPeakFrequency() { ToggleAnalysisView(kSlotPeakFrequency); }
void CMainFrame::OnPeakAmplitude() { ToggleAnalysisView(kSlotPeakAmplitude); }
void CMainFrame::OnTotalPower() { ToggleAnalysisView(kSlotTotalPower); }
void CMainFrame::OnThd() { ToggleAnalysisView(kSlotThd); }
void CMainFrame::OnThdN() { ToggleAnalysisView(kSlotThdN); }
void CMainFrame::OnImd() { ToggleAnalysisView(kSlotImd); }
void CMainFrame::OnSnr() { ToggleAnalysisView(kSlotSnr); }
void CMainFrame::OnSinad() { ToggleAnalysisView(kSlotSinad); }
void CMainFrame::OnNoiseFigureLeftVsRight() { ToggleNoiseFigureView(6); }
void CMainFrame::OnNoiseFigureRightVsLeft() { ToggleNoiseFigureView(7); }

void CMainFrame::ToggleNoiseFigureView(int direction) {
    const bool known = direction == 6 || direction == 7;
    if (m_Utilities.m_pNoiseFigureView) {
        // A request for the other direction turns the viewer round instead of closing it.
        const bool turn =
            known && direction != m_NoiseFigurePolarity && (m_NoiseFigurePolarity == 6 || m_NoiseFigurePolarity == 7);
        CloseToolWindow(kSlotNoiseFigure);
        if (!turn) {
            UpdateUtilityMenuChecks();
            return;
        }
    }
    if (known) m_NoiseFigurePolarity = int16_t(direction);
    OpenAnalysisView(kSlotNoiseFigure, kAnalysisNoiseFigure);
    UpdateUtilityMenuChecks();
}

float CMainFrame::GetNoiseFigure() const {
    if (!m_Chain.Spectrum(0) || !m_Chain.Spectrum(1)) return 0.0f;
    const float left = m_Chain.Spectrum(0)->GetSnr();
    const float right = m_Chain.Spectrum(1)->GetSnr();
    return m_NoiseFigurePolarity == 6 ? left - right : right - left;
}
