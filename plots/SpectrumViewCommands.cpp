// The spectrum view's commands: the strip's fields, list and buttons, the "+"/"-" buttons, the
// pop-up menus and what they reach, the text export and the autoscale.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <new>

#include "analysis/FftSettings.h"
#include "analysis/ScalingSettings.h"
#include "analysis/TSpectralData.h"
#include "app/CToolBtn.h"
#include "app/TLimitScroll.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/FileSystem.h"
#include "platform/core/HelpService.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "plots/FrameActions.h"
#include "plots/MarkerSettings.h"
#include "plots/SpectrumAutoScale.h"
#include "plots/SpectrumFieldChanges.h"
#include "plots/SpectrumPlotSettings.h"
#include "plots/TMarkerOptionsDialog.h"
#include "plots/TOverlaySourceSelectDialog.h"
#include "plots/TPhasePlot.h"
#include "plots/TSpectraPlot.h"
#include "plots/TSpectrogram.h"
#include "plots/TSurfacePlot.h"
#include "plots/TimeViewWindow.h"
#include "utilities/CDataView.h"

namespace {

// Copies the control's state into a plain record, so that the field rules work without the widget.
SpinSettings SpinOf(const TLimitScroll* spin) {
    return SpinSettings{spin->GetFormat(), spin->m_Mode, spin->m_Step, spin->m_Maximum, spin->m_Minimum};
}

// The bytes are passed without a terminating zero.
bool SetText(platform::ClipboardService* clipboard, const char* format, const std::string& text) {
    return clipboard->SetData(format, std::vector<uint8_t>(text.begin(), text.end()));
}

// Builds the Qt menu of `items` into `menu`.
}  // namespace

// ---- the fields and the list

void TSpectraPlot::OnPlotTopChange() {
    // A text change that arrives while the view is being built or refreshed is not taken as an
    // edit.
    if (m_Creating || m_Refreshing || !m_pTopEdit || !m_pTopSpin || !m_POptions || !m_PScaling) return;
    // The rule gets the field's text, the spin state and the amplitude scale before anything is
    // rebuilt, because the tables, overlays and trace below are all redone for its result.
    const FieldChange change =
        PlotTopChanged(m_PScaling->AmpScaleType, m_pTopEdit->text().toStdString(), SpinOf(m_pTopSpin), AmplitudeScale());
    ApplySpinSettings(m_pTopSpin, change.spin);
    ResetVisibleRange();  // the amplitude tick table for the new top
    ReloadOverlays();
    RedrawPlot(0.0f);
    Invalidate(true);
}

void TSpectraPlot::OnPlotRangeChange() {
    if (m_Creating || m_Refreshing || !m_pRangeEdit || !m_pRangeSpin || !m_POptions || !m_PScaling) return;
    // Unlike the top, the range may come back with a corrected text, which then replaces what was
    // typed.
    const FieldChange change = PlotRangeChanged(m_PScaling->AmpScaleType, m_pRangeEdit->text().toStdString(),
                                                SpinOf(m_pRangeSpin), AmplitudeScale());
    ApplySpinSettings(m_pRangeSpin, change.spin);
    if (change.rewrittenText) {
        // The corrected text is what is stored already; its own change notice changes nothing.
        const QSignalBlocker quiet(m_pRangeEdit);
        m_pRangeEdit->setText(platform::ToQString(*change.rewrittenText));
    }
    ResetVisibleRange();
    ReloadOverlays();
    RedrawPlot(0.0f);
    Invalidate(true);
}

void TSpectraPlot::OnPeakHoldChange() {
    if (m_Creating || !m_pPeakHoldList || !m_POptions) return;
    const int mode = m_pPeakHoldList->currentData().toInt();
    // Choosing the current mode again must not go on, since the held peaks would be lost.
    if (mode == m_POptions->PeakHold) return;
    m_POptions->PeakHold = int16_t(mode);
    for (const TSpectralData* s : {m_PSpectrum, m_PSecondSpectrum}) {
        if (!s || !m_pActions) continue;
        m_pActions->SetPeakHoldMode(*s, uint16_t(mode));
        // Follows the mode change, so peaks held under the old mode do not carry over into the new
        // one.
        m_pActions->ResetPeakHold(*s);
    }
    Invalidate(true);
    if (m_pActions) m_pActions->RefreshUtilityWindows();
}

// ---- commands

int TSpectraPlot::ClickedChannel() const {
    // Relies on the point stored by the last right click outside tracking. With two panes a click
    // in the lower one means channel 1, and anything else means the view's own channel.
    if (m_PaneCount == 2 && m_LowerPaneRect.Contains(m_ClickPoint.x(), m_ClickPoint.y())) return 1;
    return m_Channel;
}

// Handles a command in three stages. Marker and smoothing ids are recognised by helper functions
// first, then come commands that need no spectrum, and last those that return at once without a
// primary spectrum. A new command that reads the spectrum belongs in the last switch.
void TSpectraPlot::OnCommand(int id) {
    if (!m_POptions) return;
    FrameActions* frame = m_pActions;
    if (SetMarkerIndex(id) >= 0) {
        SetMarkerAtClick(SetMarkerIndex(id));
        return;
    }
    if (ClearMarkerIndex(id) >= 0 || id == kCmdClearAllMarkers) {
        if (!m_PMarkers) return;
        // Clearing one marker and clearing all share this loop. Only the enable flag is reset, and
        // the stored frequency stays.
        for (int n = 0; n < kMarkerCount; ++n)
            if (id == kCmdClearAllMarkers || n == ClearMarkerIndex(id)) m_PMarkers->MarkerEnable[n] = 0;
        InvalidateRect(m_PlotArea, true);
        return;
    }
    // Zero means that the id is no smoothing command, and handling goes on below.
    if (const int bins = SmoothingBins(id)) {
        if (!m_PSpectrum || !m_PScaling) return;
        // Checked before either spectrum is touched, so a refused command changes nothing.
        if (m_PScaling->FreqScaleType == 2 || m_PScaling->AmpScaleType != 1) {
            platform::ShowErrorMessage(
                "This feature requires narrowband frequency scaling and logarithmic amplitude scaling.");
            return;
        }
        // The view holds its spectra as const, so changes to them go through the frame's actions.
        for (const TSpectralData* s : {m_PSpectrum, m_PSecondSpectrum})
            if (s && m_pActions) m_pActions->SmoothMagnitudes(*s, bins);
        RedrawPlot(0.0f);
        return;
    }
    switch (id) {
    case kZoomInButton:
    case kZoomFullButton:
    case kZoom2xInButton:
    case kZoom2xOutButton: OnStripCommand(id); return;
    // The window is the timer's context object, so Qt drops the posted call if the window is
    // destroyed first. The frame is captured as a bare pointer and must still exist when the call
    // runs.
    case kOptionsButton:
    case kCmdProperties:
        // Posted, so that the frame opens its sheet once this handler has returned.
        if (frame && Window()) QTimer::singleShot(0, Window(), [frame] { frame->OnCommand(kPlotOptionsCommand); });
        return;
    case kLineGraphButton:
    case kBarGraphButton:
    case kSteppedBarGraphButton:
        // The three button ids must be consecutive and in the order of kLineGraph, kBarGraph and
        // kSteppedBarGraph, as their distance from the first is stored as the plot type.
        m_POptions->PlotType = int16_t(id - kLineGraphButton);
        LatchGraphButton();
        RefreshPlot();
        RedrawPlot(0.0f);
        Invalidate(true);
        return;
    case kAutoScaleButton:
    case kCmdAutoScale: AutoScale(); return;
    case kMarkerButton:
    case kCmdMarkerOptions: {
        // The dialog gets the marker record itself, and nothing is redrawn unless it is accepted.
        if (!m_PMarkers || !RunMarkerOptionsDialog(*m_PMarkers)) return;
        Invalidate(true);
        // The channel's other views show the same markers.
        const int channel = m_PFftSettings && m_PFftSettings->IndependentScalingAndCalibration ? m_Channel : 0;
        // Without independent scaling the channel is 0 whichever one this view shows. The frame is
        // asked only for channels 0 and 1.
        if (frame && channel >= 0 && channel < 2) frame->InvalidateChannelViews(channel);
        return;
    }
    case kCmdCopyAsText: CopyAsText(); return;
    case kCmdWriteTextFile: SaveAsTextFile(); return;
    // The toggle buttons are hidden while the bitmap is taken, so that they do not cover the plot
    // in it.
    case kCmdCopyBitmap:
        for (QPushButton* b : m_pToggleBtn)
            if (b) b->hide();
        CopyBitmapToClipboard();
        for (QPushButton* b : m_pToggleBtn)
            if (b) b->show();
        return;
    case kCmdWriteBitmapFile: WriteBitmapFile(nullptr); return;
    case kCmdHelp: platform::ShowHelpTopic(kSpectrumHelpTopic); return;
    // Only the flag flips here. GetYValueAt and SnapCursorToTrace read it at their next call.
    case kCmdPullCursorToTrace: m_POptions->GrabCursorFlag = m_POptions->GrabCursorFlag ? 0 : 1; return;
    case kCmdViewDataValues:
        // The same command opens the data view and closes it again.
        if (m_PDataView) {
            OnDataViewClosed();
        } else {
            DataViewOpening opening;
            opening.source1 = m_PSpectrum;
            opening.source2 = m_PSecondSpectrum;
            opening.channel = m_Channel;
            opening.kind = kDataViewSpectral;
            opening.fft = m_PFftSettings;
            // The callback holds a bare pointer to this view, so it must not be called after the
            // view is gone.
            opening.onClosed = [this] { OnDataViewClosed(); };
            m_PDataView = OpenDataView(Window(), m_PlotArea, std::move(opening));
        }
        return;
    case kToggleStripButton:
    case kTogglePowerMeterButton:
    case kToggleOverlayControlsButton:
        // These toggles end in a refresh themselves, so one that arrives during a refresh is
        // dropped.
        if (m_Creating || m_Refreshing) return;
        if (id == kToggleStripButton) m_POptions->ShowToolbar = m_POptions->ShowToolbar ? 0 : 1;
        if (id == kTogglePowerMeterButton) m_POptions->ShowPowerMeter = m_POptions->ShowPowerMeter ? 0 : 1;
        if (id == kToggleOverlayControlsButton)
            m_POptions->ShowOverlayControls = m_POptions->ShowOverlayControls ? 0 : 1;
        RefreshPlot();
        if (id != kToggleStripButton && m_pZoomInBtn) m_pZoomInBtn->setFocus();
        return;
    default: break;
    }
    // The rest work on the spectra.
    if (!m_PSpectrum) return;
    switch (id) {
    case kCmdClearSpectrum:
        for (const TSpectralData* s : {m_PSpectrum, m_PSecondSpectrum})
            if (s && frame) frame->ClearAverages(*s);
        RedrawPlot(0.0f);
        Invalidate(true);
        return;
    case kCmdClearPeakHold:
        for (const TSpectralData* s : {m_PSpectrum, m_PSecondSpectrum})
            if (s && frame) frame->ResetPeakHold(*s);
        RedrawPlot(0.0f);
        // Comes after the redraw, so that peak points the redraw may have computed are moved away
        // too.
        ClearPeakHoldTraces();
        Invalidate(true);
        return;
    case kCmdComputeCepstrum:
        if (frame) frame->ComputeCepstrum(ClickedChannel());
        return;
    case kCmdInverseFft:
        if (frame) frame->InverseFftToTimeSeries(ClickedChannel());
        return;
    case kCmdBandwidthQ:
        // The span is passed as stored in the options, without the quefrency factor.
        if (frame) frame->ShowPeakBandwidth(unsigned(ClickedChannel()), m_POptions->StartFreq, m_POptions->StopFreq);
        return;
    case kCmdSetCalibration: {
        // The bin under the click; 1 for a point beside the columns, 0 without spectrum or columns.
        const int column = m_ClickPoint.x() - m_PlotArea.left;
        // A negative bin in the map is raised to 0 below, because converting it to unsigned would
        // give a huge number.
        unsigned bin = 0;
        if (m_PSpectrum && !m_Scales.Columns.empty())
            bin = column >= 0 && column < int(m_Scales.Columns.size())
                      ? unsigned(std::max(m_Scales.Columns[std::size_t(column)].Bin, 0))
                      : 1u;
        if (frame) frame->SetRelativeLevelReference(unsigned(ClickedChannel()), bin, true);
        return;
    }
    case kCmdAmbientCompensate:
        if (frame) frame->SaveAmbientMicFiles();
        return;
    default: return;
    }
}

// The index is used unchecked on both marker arrays, so the caller must pass one below
// kMarkerCount and not negative, as OnCommand does for negative ones.
void TSpectraPlot::SetMarkerAtClick(int marker) {
    if (!m_PMarkers) return;
    const int column = m_ClickPoint.x() - m_PlotArea.left;
    const bool inside = column >= 0 && column < int(m_Scales.Columns.size());
    // Stores the displayed value, which in quefrency mode is in milliseconds. A click beside the
    // columns stores 0, and the marker is enabled all the same.
    m_PMarkers->MarkerFreq[marker] = inside ? m_Scales.Columns[std::size_t(column)].Frequency : 0.0f;
    m_PMarkers->MarkerEnable[marker] = 1;
    InvalidateRect(m_PlotArea, true);
}

void TSpectraPlot::ClearPeakHoldTraces() {
    // Above the panes, so that nothing of the old trace is painted or erased.
    for (PaneTraces& t : m_Traces) {
        // The points are moved, not removed, so both lists keep their lengths.
        for (std::vector<QPoint>* points : {&t.peak, &t.previousPeak})
            for (QPoint& p : *points) p.setY(0);
        t.damageNoted = false;
    }
}

bool TSpectraPlot::AskExportSource(bool& peakHold) {
    // The question starts from this export's last answer.
    uint8_t choice = peakHold ? 1 : 0;
    // The dialog writes its answer through the pointer. The caller's flag is changed only after
    // acceptance, so a cancelled question leaves the earlier answer.
    TOverlaySourceSelectDialog dialog(Window(), &choice);
    if (dialog.DoModal() != QDialog::Accepted) return false;
    peakHold = choice == 1;
    return true;
}

bool TSpectraPlot::RunMarkerOptionsDialog(MarkerSettings& markers) {
    TMarkerOptionsDialog dialog(Window(), &markers);
    return dialog.DoModal() == QDialog::Accepted;
}

// ---- the menus

std::vector<PlotMenuItem> TSpectraPlot::ContextMenu() const {
    SpectrumMenuState state;
    state.grabCursor = m_POptions && m_POptions->GrabCursorFlag;
    // Offered for ChannelProcessing up to 2 when spectral density is off. Missing scaling settings
    // count as off, but missing FFT settings hide the item.
    state.calibrationItem =
        m_PFftSettings && m_PFftSettings->ChannelProcessing <= 2 && !(m_PScaling && m_PScaling->SpectralDensityFlag);
    // Read afresh for each menu, and only the exact text 1 shows the item.
    state.ambientItem =
        platform::IniFile(ProgramIniPath()).ReadString("SpectrumOpts", "ShowAmbientCompensateMenu", "0") == "1";
    for (int n = 0; n < kMarkerCount; ++n) state.markerEnabled[n] = m_PMarkers && m_PMarkers->MarkerEnable[n] == 1;
    state.dataViewOpen = m_PDataView != nullptr;
    return SpectrumContextMenu(state);
}

void TSpectraPlot::CopyCursorValues() {
    char text[128];
    // The buffer's size bounds the text, so an extremely large value is cut off but still ends in
    // a zero.
    std::snprintf(text, sizeof text, "Freq=\t%5.4f\r\nAmp=\t%5.4f\r\n", m_XValue, m_YValue);
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) return;
    clipboard->Empty();
    SetText(clipboard.operator->(), platform::kClipboardText, text);
}

void TSpectraPlot::OnRButtonDown(unsigned, int x, int y) {
    // While the cursor is tracking, the right button opens the cursor's own menu and the stored
    // click point stays as it was.
    if (m_bTracking) {
        RunCursorMenu(false, x, y, [this](int chosen) {
            if (chosen == kPlotCopyCursorValues)
                CopyCursorValues();
            else if (chosen == kPlotCopyBitmap || chosen == kPlotWriteBitmapFile)
                OnCommand(chosen);
        });
        return;
    }
    // Stored before the menu opens, because setting a marker, calibration and ClickedChannel all
    // read the point afterwards.
    m_ClickPoint = QPoint(x, y);
    const int pane = PaneGeometry().PaneIndexAt(x, y);
    // With a single pane the index is 0 for any point, so the rectangle test is what rejects
    // clicks beside the plot.
    if (pane < 0 || !PaneRect(pane).Contains(x, y)) return;
    ActivatePlotWindow();
    if (const int chosen = TrackPopupMenu(ContextMenu(), QPoint(x, y))) OnCommand(chosen);
}

// ---- text export and autoscale

std::optional<SpectrumExport> TSpectraPlot::PrepareExport(bool& peakHold) {
    // An empty result stands both for missing data and for a cancelled question, and callers stop
    // quietly in either case.
    if (!m_PSpectrum || !m_POptions || !m_PFftSettings) return std::nullopt;
    if (m_POptions->PeakHold != 0) {
        if (!AskExportSource(peakHold)) return std::nullopt;
    } else {
        // With peak hold off nothing is asked and the remembered answer is reset, so the next
        // question starts from the averaged values.
        peakHold = false;
    }
    SpectrumExport e;
    e.spectrum = m_PSpectrum;
    e.second = m_PSecondSpectrum;
    e.first = m_FirstVisible;
    e.last = m_LastVisible;
    e.peakHold = peakHold;
    e.xFactor = QuefrencyFactor(*m_PFftSettings, m_QuefrencyMode != 0);
    e.quefrency = m_QuefrencyMode != 0;
    return e;
}

void TSpectraPlot::CopyAsText() {
    // Asks its question before the clipboard is opened, so the clipboard is not held while a
    // dialog waits.
    const std::optional<SpectrumExport> e = PrepareExport(m_CopyPeakHold);
    if (!e) return;
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) return;
    clipboard->Empty();
    std::string text;
    try {
        const platform::WaitCursor wait;
        text = SpectrumClipboardText(*e);
    } catch (const std::bad_alloc&) {
        // Closed before the message, which would otherwise keep the clipboard held until it is
        // dismissed. The old contents are already gone by then.
        clipboard.Close();
        platform::ShowErrorMessage("Spectrum Plot - Insufficient memory available for clipboard operation");
        return;
    }
    SetText(clipboard.operator->(), platform::kClipboardText, text);
    // Added in the same session as the text, so the clipboard offers both formats together.
    clipboard->SetData(platform::kClipboardLink, SpectrumLinkBlock());
}

void TSpectraPlot::SaveAsTextFile() {
    // Saving and copying remember their peak-hold answers separately.
    const std::optional<SpectrumExport> e = PrepareExport(m_SavePeakHold);
    if (!e) return;
    platform::FileDialogRequest request;
    request.title = "Save Text File";
    request.filter = "Text Files (*.txt)";
    request.initialName = "*.txt";
    request.defaultExtension = "txt";
    request.promptOverwrite = true;
    const std::string path = platform::AskSaveFileName(request);
    if (path.empty()) return;
    std::string text;
    {
        const platform::WaitCursor wait;
        text = SpectrumFileText(*e, m_Channel);
    }
    // Written beside the target and put in its place only when complete, so a failed write
    // leaves no partial file and an earlier file as it was.
    const bool written = platform::ReplaceFileSafely(path, [&text](const std::string& file) {
        // Binary mode keeps the line ends exactly as they were built.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
        // Closed before the state is tested, because a failure to write buffered data may only
        // show at this point.
        out.close();
        return bool(out);
    });
    if (!written) platform::ShowErrorMessage("Spectrum Plot - Unable to write the text file " + path);
}

void TSpectraPlot::AutoScale() {
    if (!m_PSpectrum || !m_POptions || !m_PScaling) return;
    // With two panes both spectra are needed, since one scale has to suit both.
    if (m_PaneCount == 2 && !m_PSecondSpectrum) return;
    const std::optional<AutoScaleRange> range = FindAutoScaleRange(
        *m_PSpectrum, m_PaneCount == 2 ? m_PSecondSpectrum : nullptr, m_FirstVisible, m_LastVisible, AmplitudeScale());
    // Without a range the present scale stays and nothing is refreshed.
    if (!range) return;
    // The scale must change before the refresh, which redraws the plot from it.
    ApplyAutoScaleRange(m_PScaling->AmpScaleType, *range, AmplitudeScale());
    RefreshPlot();
}
