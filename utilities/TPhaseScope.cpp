/*
 * Turns the newest stereo samples into pixel coordinates and draws them as a polyline directly
 * onto the window. UpdateDisplay drives the live path: ReadNewData fills the left and right
 * blocks, ComputePoints maps them into the plot area, and the trace is drawn and then kept so that
 * the next call can erase it. PaintPlot takes the other path and redraws the stored points without
 * reading samples. The buffers depend on the plot width and the FFT size, so RefreshPlot lays out
 * the plot before it reallocates and updates. A format without two channels ends in RefreshPlot
 * closing the view.
 */
#include "utilities/TPhaseScope.h"

#include <QMenu>
#include <QPoint>
#include <algorithm>
#include <new>

#include "analysis/FftSettings.h"
#include "analysis/OperatingMode.h"
#include "audio/SoundPorts.h"
#include "audio/TSoundInput.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "utilities/CPhaseScopeOptionsDialog.h"
#include "utilities/PhaseScopeSettings.h"
#include "utilities/StoreRawFrames.h"
#include "utilities/UtilityWindowActions.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr uint32_t kBlack = 0x000000;
// Upper limit for one Polyline call; DrawPoints cuts a longer trace into runs of this size.
constexpr uint32_t kPolylineRun = 8192;

}  // namespace

// Only references are kept, so what the context and settings refer to must outlive the view. A
// changed format or colour is therefore seen at its next use without being passed in again.
TPhaseScope::TPhaseScope(const UtilityWindowContext& context, PhaseScopeSettings& settings)
    : m_Actions(context.actions), m_Ports(context.ports), m_Fft(context.fft), m_Settings(settings) {
    // There is no control strip: PaintControlStrip is empty, and RefreshPlot starts the band above
    // the plot from this height.
    m_ControlStripHeight = 0;
    m_TopMargin = m_BottomMargin = m_LeftMargin = m_RightMargin = 10;
    m_PaneGap = 10;
    m_XBoxWidth = m_YBoxWidth = 0;
    m_XFormat = 6;
    m_XUnit = " sec";
    m_YFormat = 2;
    m_PaneCount = 1;
}

// The members go before the plot base, which ends the window.
TPhaseScope::~TPhaseScope() = default;

bool TPhaseScope::Stereo() const { return m_Fft.Format.NumChannels == 2; }

void TPhaseScope::AllocateBuffers() {
    m_Points.clear();
    m_PreviousPoints.clear();
    // Capacity and count drop to zero before anything is allocated, so a failure leaves the state
    // that PaintPlot and UpdateDisplay test for.
    m_Capacity = 0;
    m_PointCount = 0;
    const uint32_t capacity = PhaseScopeCapacity(m_PlotArea.Width(), m_Fft.FFTsize);
    try {
        m_Points.assign(capacity, PhaseScopePoint{0, 0});
        m_PreviousPoints.assign(capacity, PhaseScopePoint{0, 0});
        // Set only after both vectors have been filled. A non-zero capacity thus means two vectors
        // of equal size, which the copy at the end of UpdateDisplay relies on.
        m_Capacity = capacity;
    } catch (const std::bad_alloc&) {
        m_Points.clear();
        m_PreviousPoints.clear();
    }
    m_pLeft = std::make_unique<TSampleBlock>(kPhaseScopeFrames, m_Fft.Format, 1, false);
    m_pRight = std::make_unique<TSampleBlock>(kPhaseScopeFrames, m_Fft.Format, 1, false);
    // The blocks are dropped as a pair, so the code that reads them never meets one usable channel
    // beside a failed one.
    if (m_pLeft->m_bError || m_pRight->m_bError) {
        m_pLeft.reset();
        m_pRight.reset();
    }
}

bool TPhaseScope::ReadNewData() {
    if (!m_pLeft || !m_pRight) return false;
    const int mode = m_Actions.OperatingMode();
    const bool live = mode == kModeRealTime || mode == kModeRecorder;
    if (mode == kModePostProcess || (live && m_Actions.IsPlaybackRunning())) {
        const TWaveFile* wave = m_Actions.CurrentWave();
        if (!wave) return false;
        const uint32_t position = wave->GetPosition();
        // The first test must come first: the values are unsigned, and a position past the end
        // would wrap the subtraction to a huge number. With 5000 frames and position 4200, 800
        // remain, fewer than the 1024 needed, and nothing is read.
        if (position > wave->GetLength() || wave->GetLength() - position < kPhaseScopeFrames) return false;
        const bool stereo = wave->GetChannels() == 2;
        wave->ReadBlock(m_pLeft->m_pSamples, position, kPhaseScopeFrames, 0);
        // A wave that is not stereo gives channel 0 to both blocks, so left and right are then
        // identical.
        wave->ReadBlock(m_pRight->m_pSamples, position, kPhaseScopeFrames, stereo ? 1 : 0);
        return true;
    }
    // In other modes nothing is read but the result is still true, so UpdateDisplay draws again
    // from what the blocks already hold.
    if (!live) return true;
    const TSoundInput* input = m_Ports.Input();
    // Until the ring holds one full block, as just after capture starts, there is nothing to show
    // and the screen is left alone.
    if (!input || input->GetFilledCount() < int32_t(kPhaseScopeFrames)) return false;
    m_RingLeft.resize(kPhaseScopeFrames);
    m_RingRight.resize(kPhaseScopeFrames);
    const int32_t start = PhaseScopeRingStart(input->GetWriteIndex(), input->GetRingSize());
    // When the read yields nothing the blocks keep their earlier samples, and the caller goes on
    // with those.
    if (input->Read(start, int32_t(kPhaseScopeFrames), m_RingLeft.data(), m_RingRight.data())) {
        StoreRawFrames(*m_pLeft, m_RingLeft.data(), kPhaseScopeFrames);
        StoreRawFrames(*m_pRight, m_RingRight.data(), kPhaseScopeFrames);
    }
    return true;
}

void TPhaseScope::ComputePoints() {
    if (!m_pLeft || !m_pRight || m_Points.empty()) return;
    const uint32_t count = ComputePhaseScopePoints(
        *m_pLeft, *m_pRight, m_Settings.DisplayFormat, m_PlotArea.left, m_PlotArea.bottom, m_PlotArea.Width(),
        m_PlotArea.Height(), m_Fft.Format.MaxSample, m_Points.data(), m_Capacity);
    // A result of zero points keeps the former count, so the stored trace can still be painted.
    if (count > 0) m_PointCount = count;
}

void TPhaseScope::DrawGrid(platform::Canvas& dc, const platform::PixelRect& update) {
    if (!m_PlotArea.Intersects(update)) return;
    const PhaseScopeSettings& s = m_Settings;
    const uint32_t colour = m_bPrinting ? kBlack : s.GridColor;
    dc.SetPen(platform::Pen{colour, 1});
    dc.SetBrush(platform::Brush::Hollow());
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(colour);
    dc.SetBackTransparent(true);
    const platform::PixelRect client = GetClientRect();
    const int cw = client.Width();
    const int ch = client.Height();
    const int fontHeight = dc.Metrics().height;
    const platform::PixelRect& p = m_PlotArea;
    auto text = [&](platform::TextHAlign align, int x, int y, const char* t) {
        dc.SetTextAlign(align, platform::TextVAlign::Top);
        dc.TextOut(x, y, t);
    };
    // With the plot top at 10 and a font height of 16 this gives 10 + 8 - 6 = 12, just inside the
    // upper edge.
    const int topY = p.top + fontHeight / 2 - 6;
    if (s.DisplayFormat == 0) {
        // The side labels sit lower than the centre one. For a client height of 600, a font height
        // of 16 and a plot top of 10 they start at 50 + 8 + 10 = 68.
        const int sideY = ch / 12 + fontHeight / 2 + p.top;
        text(platform::TextHAlign::Left, cw / 12, sideY, "Left");
        text(platform::TextHAlign::Center, cw / 2, topY, "Center");
        text(platform::TextHAlign::Right, cw - cw / 12, sideY, "Right");
        dc.Ellipse({p.left + 10, p.top + 16, p.right - 10, p.bottom - 16});
    } else {
        // Format 1 puts the left channel's label at the side and the right one's on top; the
        // remaining formats swap the two.
        const bool leftAtSide = s.DisplayFormat == 1;
        text(platform::TextHAlign::Left, 20, ch / 2 - fontHeight, leftAtSide ? "Left" : "Right");
        text(platform::TextHAlign::Center, cw / 2, topY, leftAtSide ? "Right" : "Left");
        const int midX = (p.left + p.right) / 2;
        const int midY = (p.top + p.bottom) / 2;
        dc.MoveTo(midX, p.top + 20);
        dc.LineTo(midX, p.bottom - 10);
        dc.MoveTo(p.left + 10, midY);
        dc.LineTo(p.right - 10, midY);
    }
    // DrawGrid does not save and restore the canvas, so the alignment changed by the labels is put
    // back by hand for later drawing.
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
}

void TPhaseScope::DrawPoints(platform::Canvas& dc, const std::vector<PhaseScopePoint>& points, uint32_t count,
                             uint32_t colour, const platform::PixelRect& update) {
    if (count == 0 || points.empty() || !m_PlotArea.Intersects(update)) return;
    // UpdateDisplay passes one count for both the old and the new trace, so it is capped to the
    // size of the vector actually given.
    count = std::min<uint32_t>(count, uint32_t(points.size()));
    dc.Save();
    // On screen the trace must not spill into the margins, which the per-block update does not
    // repaint. Restore removes the clip again.
    if (!m_bPrinting) dc.IntersectClipRect(m_PlotArea);
    if (m_bPrinting && !dc.IsColour()) colour = kBlack;
    dc.SetPen(platform::Pen{colour, 1});
    std::vector<QPoint> run;
    run.reserve(std::min(count, kPolylineRun));
    // A trace of 10000 points is drawn as two runs, of 8192 and 1808 points.
    for (uint32_t first = 0; first < count; first += kPolylineRun) {
        run.clear();
        for (uint32_t i = first; i < count && i < first + kPolylineRun; ++i) run.emplace_back(points[i].x, points[i].y);
        dc.Polyline(run.data(), int(run.size()));
    }
    dc.Restore();
}

void TPhaseScope::FillBackground(platform::Canvas& dc) {
    if (!m_bPrinting) dc.FillRect(m_PlotArea, m_Settings.BackgroundColor);
}

void TPhaseScope::UpdateDisplay() {
    if (!m_pLeft || !m_pRight || m_Capacity == 0) return;
    if (Window() && Window()->OuterWindow()->isMinimized()) return;
    WindowCanvas canvas(*this);
    // The samples are read only once a canvas has been obtained.
    if (!canvas || !ReadNewData()) return;
    ComputePoints();
    const PhaseScopeSettings& s = m_Settings;
    // The order matters: erasing the old trace also cuts through the grid, so the grid is drawn
    // again after it, and the new trace goes on top.
    DrawPoints(*canvas, m_PreviousPoints, m_PointCount, s.BackgroundColor, m_PlotArea);
    DrawGrid(*canvas, m_PlotArea);
    DrawPoints(*canvas, m_Points, m_PointCount, s.LineColor, m_PlotArea);
    std::copy(m_Points.begin(), m_Points.end(), m_PreviousPoints.begin());
    canvas.Touched(m_PlotArea);
}

void TPhaseScope::PaintControlStrip(platform::Canvas&, int, const platform::PixelRect&) {}

void TPhaseScope::OnCreatePlot() {
    TPlotBase::OnCreatePlot();
    AllocateBuffers();
}

void TPhaseScope::PaintPlot(platform::Canvas& dc, int flag, const platform::PixelRect& update) {
    if (m_Capacity == 0) return;
    PaintPaneFrames(dc, flag, update);
    PaintControlStrip(dc, flag, update);
    FillBackground(dc);
    DrawGrid(dc, update);
    DrawPoints(dc, m_Points, m_PointCount, m_Settings.LineColor, update);
}

void TPhaseScope::RefreshPlot() {
    if (!Stereo()) {
        platform::ShowMessageBox("The Phase Scope utility requires stereo operation.  It will now be shutdown",
                                 platform::kProductTitle, platform::MessageBoxIcon::Information,
                                 platform::MessageBoxButtons::Ok);
        m_Actions.ToggleUtilityWindow(kSlotPhaseScope);  // closes and deletes this view: nothing may follow
        return;
    }
    m_PaneCount = 1;
    TPlotBase::RefreshPlot();
    AllocateBuffers();
    UpdateDisplay();
    ClearSelection();
    const platform::PixelRect client = GetClientRect();
    const platform::PixelRect& p = m_PlotArea;
    // The plot itself is invalidated without erasing, so the trace just drawn does not flicker.
    // The four bands around it are erased, as a new size or layout can leave old pixels there.
    InvalidateRect(p, false);
    InvalidateRect({client.left, m_ControlStripHeight + 1, client.right, p.top - 1}, true);
    InvalidateRect({client.left, p.bottom + 1, client.right, client.bottom}, true);
    InvalidateRect({client.left, p.top, p.left - 1, p.bottom}, true);
    InvalidateRect({p.right, p.top, client.right, p.bottom}, true);
    UpdateWindow();
}

// The plot base's size handling is the refresh, the watermark and the repaint; in mono the
// refresh shuts the scope down and deletes it, so nothing of it may be touched after that.
void TPhaseScope::OnSize(int type, int cx, int cy) {
    if (!Stereo()) {
        RefreshPlot();
        return;
    }
    TPlotBase::OnSize(type, cx, cy);
}

void TPhaseScope::OnRButtonDown(unsigned, int x, int y) {
    // A click outside the panes opens no menu. A dismissed menu returns null, which matches none
    // of the actions below.
    if (GetPaneRectAt(x, y).IsEmpty() || !Window()) return;
    QMenu menu(Window());
    QAction* copy = menu.addAction(QStringLiteral("Copy As &Bitmap"));
    QAction* options = menu.addAction(QStringLiteral("&Phase Scope Display Options..."));
    menu.addSeparator();
    QAction* help = menu.addAction(QStringLiteral("&Help"));
    const QAction* chosen = menu.exec(Window()->mapToGlobal(QPoint(x, y)));
    if (chosen == copy)
        OnCopyAsBitmap();
    else if (chosen == options)
        OnOptions();
    else if (chosen == help)
        OnHelp();
}

// Empty overrides: the plot base's own handling of the left button does not run in this view.
void TPhaseScope::OnLButtonDown(unsigned, int, int) {}
void TPhaseScope::OnLButtonUp(unsigned, int, int) {}

void TPhaseScope::OnClose() { m_Actions.OnClosingUtility(this); }

void TPhaseScope::OnCopyAsBitmap() { CopyBitmapToClipboard(); }

void TPhaseScope::OnOptions() {
    CPhaseScopeOptionsDialog dialog(Window(), m_Settings);
    if (dialog.DoModal() != QDialog::Accepted) return;
    // m_Settings is a reference, so this writes to the owner's options as well. RefreshPlot can
    // delete the view in mono, so no member may be used after it.
    m_Settings = dialog.Settings();
    RefreshPlot();
}

void TPhaseScope::OnHelp() { platform::ShowHelpTopic(kHelpTopic); }
