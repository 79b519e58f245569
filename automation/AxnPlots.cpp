// The automation object's plot windows, main window and overlays: the spectrum views' span,
// top, range and style, views opened, closed, printed and saved as bitmaps, the time-series span,
// the main window's state, overlays shown, hidden and stored, and overlay slot files copied in
// and out.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "analysis/FftSettings.h"
#include "app/DataPaths.h"
#include "automation/AnalyzerCommands.h"
#include "automation/AxnMethodSteps.h"
#include "automation/TQuorviaAxnClass.h"
#include "platform/core/FileSystem.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/PlotWindow.h"
#include "plots/OverlaySlots.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TOverlayData.h"
#include "plots/TSeriesPlot.h"
#include "plots/TSpectraPlot.h"

using namespace quorvia_kv;

namespace {

constexpr int32_t kFirstOverlay = 1;
constexpr int32_t kLastOverlay = 14;
// The overlay file keeps 23 bytes of a title: the cut is made here, on a character boundary.
constexpr std::size_t kOverlayTitleBytes = TOverlayData::kNameChars - 1;

bool Independent(const AnalyzerCommands& analyzer) {
    return analyzer.GetFftSettings().IndependentScalingAndCalibration != 0;
}
bool IsView(int32_t view) { return view >= 0 && view <= 3; }
bool IsSide(int32_t side) { return side >= 0 && side <= 2; }
bool IsOverlay(int32_t overlay) { return overlay >= kFirstOverlay && overlay <= kLastOverlay; }

// The window index a view selects: the right window only for view 1 with independent scaling.
int ViewIndex(const AnalyzerCommands& analyzer, int32_t view) { return view == 1 && Independent(analyzer) ? 1 : 0; }

// Changes the spectrum view settings of a view, then refreshes its window when open.
template <class Change>
HRESULT ChangeSpectrumView(AnalyzerCommands* analyzer, int32_t view, bool valid, Change change) {
    if (!analyzer) return E_FAIL;
    if (!IsView(view) || !valid) return E_INVALIDARG;
    const int index = ViewIndex(*analyzer, view);
    SpectrumPlotSettings options = analyzer->GetSpectrumPlotSettings(index);
    change(options);
    analyzer->SetSpectrumPlotSettings(index, options);
    if (TSpectraPlot* window = analyzer->SpectrumView(index)) window->RefreshPlot();
    return S_OK;
}

// The open view of a kind for a window index, made the active sub-window and painted at once.
TPlotBase* ActivatedView(AnalyzerCommands& analyzer, int32_t kind, int index) {
    TPlotBase* view = analyzer.PlotViewOf(kind, index);
    if (!view) return nullptr;
    if (platform::PlotWindow* window = view->Window()) window->BringToFront();
    view->Invalidate(true);
    view->UpdateWindow();
    return view;
}

// The spectrum view and pane that an overlay side reaches: the side's own view with independent
// scaling, else the side's pane of the first view.
struct OverlayPane {
    TSpectraPlot* view;
    int pane;
};
OverlayPane PaneOfSide(const AnalyzerCommands& analyzer, int32_t side) {
    if (Independent(analyzer)) return {analyzer.SpectrumView(side), 1};
    return {analyzer.SpectrumView(0), side + 1};
}

HRESULT SetOverlayShown(AnalyzerCommands* analyzer, int32_t side, int32_t overlay, bool shown) {
    if (!analyzer) return E_FAIL;
    if (!IsSide(side) || !IsOverlay(overlay)) return E_INVALIDARG;
    if (side == 2) return S_OK;
    const OverlayPane target = PaneOfSide(*analyzer, side);
    if (!target.view) return S_OK;
    if (shown)
        target.view->ShowOverlay(target.pane, overlay - 1);
    else
        target.view->HideOverlay(target.pane, overlay - 1);
    return S_OK;
}

// The slot file that an overlay side copies: L or R by the scaling, the format and the
// processing mode; none for a side that has none.
std::optional<std::string> SlotFileOfSide(const AnalyzerCommands& analyzer, int32_t side, int32_t overlay) {
    bool left = true;
    if (Independent(analyzer)) {
        if (side == 2) return std::nullopt;
        left = side == 0;
    } else if (analyzer.GetFftSettings().Format.NumChannels >= 2) {
        if (analyzer.GetFftSettings().ChannelProcessing == 2) {
            if (side == 2) return std::nullopt;
            left = side == 0;
        }
    } else if (side != 0) {
        return std::nullopt;
    }
    return OverlaySlotFile(GetFolder(analyzer.GetDataPaths(), kOverlayFolder), left, overlay);
}

// Replaces `to` with a copy of the regular file `from`: the copy is written beside `to` and
// renamed over it, so a failure leaves `to` as it was.
bool CopyOver(const std::string& from, const std::string& to) {
    std::string bytes;
    if (!platform::ReadRegularFile(from, bytes)) return false;
    return platform::ReplaceFileSafely(to, [&bytes](const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return false;
        const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && wrote;
    });
}

// The checks of the overlay file copies; the named file as the file it names.
HRESULT OverlayCopyName(const AnalyzerCommands& analyzer, int32_t side, int32_t overlay, const char* fileName,
                        std::string& named) {
    if (side < 0 || side > 2 || !IsOverlay(overlay) || !fileName) return E_INVALIDARG;
    const std::optional<std::string> path = AxnFileName(analyzer, fileName, kOverlayFolder);
    if (!path) return E_INVALIDARG;
    named = *path;
    return S_OK;
}

// At most kOverlayTitleBytes of a title, cut before a character's continuation bytes.
std::string OverlayTitle(const char* name) {
    std::string title = name;
    if (title.size() <= kOverlayTitleBytes) return title;
    std::size_t end = kOverlayTitleBytes;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    return title.substr(0, end);
}

template <class Show>
HRESULT ShowMainWindow(AnalyzerCommands* analyzer, Show show) {
    if (!analyzer) return E_FAIL;
    if (platform::FrameWindow* window = analyzer->MainWindow()) show(*window);
    return S_OK;
}

}  // namespace

HRESULT TQuorviaAxnClass::SetSpectrumFrequencySpan(int32_t view, float startHz, float stopHz) {
    const bool valid = AxnFinite(startHz, stopHz) && startHz >= 0 && stopHz >= 0 && startHz <= stopHz;
    return ChangeSpectrumView(m_pAnalyzer, view, valid, [&](SpectrumPlotSettings& options) {
        options.StartFreq = startHz;
        options.StopFreq = stopHz;
    });
}

HRESULT TQuorviaAxnClass::SetSpectrumPlotTop(int32_t view, float top) {
    return ChangeSpectrumView(m_pAnalyzer, view, AxnFinite(top),
                              [&](SpectrumPlotSettings& options) { options.PlotTop = top; });
}

HRESULT TQuorviaAxnClass::SetSpectrumPlotRange(int32_t view, float range) {
    return ChangeSpectrumView(m_pAnalyzer, view, AxnFinite(range) && range > 0,
                              [&](SpectrumPlotSettings& options) { options.PlotRange = range; });
}

HRESULT TQuorviaAxnClass::SetSpectrumGraphStyle(int32_t view, float style) {
    return ChangeSpectrumView(m_pAnalyzer, view, style >= 0 && style <= 2,
                              [&](SpectrumPlotSettings& options) { options.PlotType = int16_t(style); });
}

HRESULT TQuorviaAxnClass::OpenPlot(int32_t view, int32_t kind) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsView(view)) return E_INVALIDARG;
    m_pAnalyzer->OpenPlotView(kind, ViewIndex(*m_pAnalyzer, view));
    m_pAnalyzer->UpdateTitle();
    return S_OK;
}

HRESULT TQuorviaAxnClass::ClosePlot(int32_t view, int32_t kind) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsView(view) || kind < 1 || kind > 5) return E_INVALIDARG;
    m_pAnalyzer->ClosePlotView(kind, ViewIndex(*m_pAnalyzer, view));
    m_pAnalyzer->UpdateTitle();
    return S_OK;
}

HRESULT TQuorviaAxnClass::MinimizeWindow() {
    return ShowMainWindow(m_pAnalyzer, [](platform::FrameWindow& window) { window.showMinimized(); });
}

HRESULT TQuorviaAxnClass::MaximizeWindow() {
    return ShowMainWindow(m_pAnalyzer, [](platform::FrameWindow& window) { window.showMaximized(); });
}

HRESULT TQuorviaAxnClass::RestoreWindow() {
    return ShowMainWindow(m_pAnalyzer, [](platform::FrameWindow& window) { window.showNormal(); });
}

HRESULT TQuorviaAxnClass::HideWindow() {
    return ShowMainWindow(m_pAnalyzer, [](platform::FrameWindow& window) { window.hide(); });
}

HRESULT TQuorviaAxnClass::ShowWindow() {
    return ShowMainWindow(m_pAnalyzer, [](platform::FrameWindow& window) { window.show(); });
}

HRESULT TQuorviaAxnClass::SavePlotBitmap(int32_t channel, int32_t kind, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    if (channel < 0 || channel > 2 || !fileName) return E_INVALIDARG;
    const int index = Independent(*m_pAnalyzer) ? channel : 0;
    if (index == 2 || kind < 1 || kind > 5) return S_OK;
    TPlotBase* view = ActivatedView(*m_pAnalyzer, kind, index);
    if (!view) return S_OK;
    return view->WriteBitmapFile(fileName) ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::StoreOverlay(int32_t side, int32_t overlay, int32_t fromPeakHold, const char* name) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!IsSide(side) || !IsOverlay(overlay)) return E_INVALIDARG;
    if (side == 2) return S_OK;
    const OverlayPane target = PaneOfSide(*m_pAnalyzer, side);
    if (!target.view) return S_OK;
    // The source is the call's, not the one the user picked last.
    if (!fromPeakHold) TSpectraPlot::SetOverlaySourceChoice(0);
    // The client library sends no name as "".
    const bool named = name && *name;
    const std::string title = named ? OverlayTitle(name) : std::string();
    target.view->StoreOverlay(target.pane, overlay - 1, false, fromPeakHold != 0, named ? title.c_str() : nullptr);
    return S_OK;
}

HRESULT TQuorviaAxnClass::ShowOverlay(int32_t side, int32_t overlay) {
    return SetOverlayShown(m_pAnalyzer, side, overlay, true);
}

HRESULT TQuorviaAxnClass::HideOverlay(int32_t side, int32_t overlay) {
    return SetOverlayShown(m_pAnalyzer, side, overlay, false);
}

HRESULT TQuorviaAxnClass::SaveOverlayFile(int32_t side, int32_t overlay, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    std::string named;
    if (const HRESULT refused = OverlayCopyName(*m_pAnalyzer, side, overlay, fileName, named); refused != S_OK)
        return refused;
    const std::optional<std::string> slot = SlotFileOfSide(*m_pAnalyzer, side, overlay);
    if (!slot) return S_OK;
    return CopyOver(*slot, named) ? S_OK : E_FAIL;
}

HRESULT TQuorviaAxnClass::LoadOverlayFile(int32_t side, int32_t overlay, const char* fileName) {
    if (!m_pAnalyzer) return E_FAIL;
    std::string named;
    if (const HRESULT refused = OverlayCopyName(*m_pAnalyzer, side, overlay, fileName, named); refused != S_OK)
        return refused;
    if (!AxnFileOpens(named)) return E_INVALIDARG;
    const std::optional<std::string> slot = SlotFileOfSide(*m_pAnalyzer, side, overlay);
    if (!slot) return S_OK;
    if (!CopyOver(named, *slot)) return E_FAIL;
    for (int channel = 0; channel < 2; ++channel) {
        TSpectraPlot* view = m_pAnalyzer->SpectrumView(channel);
        if (!view) continue;
        view->ReloadOverlays();
        view->Invalidate(true);
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::SetTimeSeriesSpan(float startSeconds, float endSeconds) {
    if (!m_pAnalyzer) return E_FAIL;
    if (!AxnFinite(startSeconds, endSeconds) || !(startSeconds < endSeconds)) return E_INVALIDARG;
    if (TSeriesPlot* view = m_pAnalyzer->SeriesView()) {
        view->SetTimeSpan(startSeconds, endSeconds);
        view->RefreshPlot();
    }
    return S_OK;
}

HRESULT TQuorviaAxnClass::PrintPlot(int32_t view, int32_t kind) {
    if (!m_pAnalyzer) return E_FAIL;
    if (view < 0 || view > 2) return E_INVALIDARG;
    if (kind < 1 || kind > 5) return E_FAIL;
    if (!ActivatedView(*m_pAnalyzer, kind, ViewIndex(*m_pAnalyzer, view))) return E_FAIL;
    return m_pAnalyzer->PrintActivePlot(false) ? S_OK : E_FAIL;
}
