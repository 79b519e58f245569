// The time-series view's selection, its pop-up menus and the commands they reach: the frame's
// edit, playback and segment analyses on the selection, and the view's own autoscale, cursor
// pull, trigger threshold and text copy.
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <new>

#include "analysis/FftSettings.h"
#include "analysis/LevelConversions.h"
#include "app/CToolBtn.h"
#include "platform/core/ClipboardService.h"
#include "platform/core/HelpService.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "plots/FrameActions.h"
#include "plots/PhaseTextCopy.h"
#include "plots/SeriesCommands.h"
#include "plots/SeriesControlStrip.h"
#include "plots/SpectrumViewLayout.h"
#include "plots/TSeriesPlot.h"
#include "plots/TimeSeriesPlotSettings.h"
#include "utilities/CDataView.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/TWaveFile.h"

using platform::PixelRect;

namespace {

// The menu items and buttons send these numbers to OnCommand. Those that need a selection must
// also stand in kSegmentCommands, or they would run without one.
enum Command : int {
    kSelect = 410,
    kPlay = 411,
    kFilter = 412,
    kSelectAll = 800,
    kCut = 801,
    kMute = 803,
    kFilterMenu = 804,
    kPlayMenu = 805,
    kAverageSpectrum = 807,
    kSpectrogram = 808,
    kSurface = 809,
    kDtmf = 811,
    kReverb = 812,
    kAutoScaleMenu = 820,
    kCrestFactor = 821,
    kPsiTime = 822,
    kCalculations = 831,
    kPullCursor = 870,
    kCopyWave = 902,
    kCopyText = 903,
    kViewDataValues = 904,
    kHilbert = 905,
    kSchroeder = 906,
    kCsel = 907,
    kExportPeaks = 908,
    kConvertToRms = 909,
    kSaveWave = 910,
    kTriggerThreshold = 911,
    kProperties = 1500,
    kHelp = 1501,
    kCopyBitmap = 1502,
    kCopyCursorValues = 1503,
    kWriteBitmapFile = 1521,
};

constexpr int kPlotOptionsCommand = 57768;  // the frame's "Plot Options...\tF5"
constexpr int kHelpContext = 80;
constexpr const char* kNoClipboardMemory = "Time Series Plot - Insufficient memory available for clipboard operation";
constexpr const char* kMessageTitle = "Quorvia-KV Tesmara";

// The commands that act on the selected segment.
constexpr int kSegmentCommands[] = {801, 803, 804, 805, 806, 807, 808, 809, 811, 812, 821,
                                    822, 830, 902, 903, 905, 906, 907, 908, 909, 910};

// Searches the list in order; an id that is not in it counts as needing no selection.
bool IsSegmentCommand(int id) {
    return std::find(std::begin(kSegmentCommands), std::end(kSegmentCommands), id) != std::end(kSegmentCommands);
}

}  // namespace

// ---- the selection

void TSeriesPlot::GetSelectedSampleRange(float* start, float* end) {
    // Despite the method's name the results are times in seconds, derived from the marked
    // rectangle through the column map. OnCopyText multiplies them by the sampling rate to get
    // indices.
    const SeriesSelectionTimes times = SeriesSelectedTimes(m_ColumnMap, m_PlotArea.left, m_MarkedRect);
    *start = times.Start;
    *end = times.End;
}

// Selecting and zooming in share the mouse drag, so the zoom button is released as the select
// button goes down. Does nothing while the select button is missing or grey, as in the X/Y modes.
void TSeriesPlot::SetSelectionMode() {
    if (!m_pSelectBtn || m_pSelectBtn->IsGrey()) return;
    if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(0);
    m_SelectionAxis = 0;
    m_bZoomMode = 1;
    m_pSelectBtn->SetPressed(1);
}

// Works as a toggle on the button's latched state. The old selection is cleared first in either
// direction, and even when the button turns out to be grey.
void TSeriesPlot::OnSelectButton() {
    ClearSelection();
    if (!m_pSelectBtn || m_pSelectBtn->IsGrey()) return;
    if (m_pZoomInBtn) m_pZoomInBtn->SetPressed(0);
    if (!m_pSelectBtn->IsLatched()) {
        // The marked rectangle is emptied before the mode starts, so GetSelectedSampleRange cannot
        // read a leftover one.
        m_MarkedRect = PixelRect{};
        SetSelectionMode();
        return;
    }
    m_pSelectBtn->SetPressed(0);
    m_bZoomMode = 0;
    // Leaving the mode takes the selection away, so the two buttons that act on it go grey as
    // well.
    if (m_pPlayBtn) m_pPlayBtn->SetGrey(true);
    if (m_pFilterBtn) m_pFilterBtn->SetGrey(true);
}

void TSeriesPlot::OnPlaySelection() {
    // A missing button does not block playback, since the command also comes from the menu; a grey
    // one does.
    if ((m_pPlayBtn && m_pPlayBtn->IsGrey()) || !m_pActions) return;
    float start = 0.0f;
    float end = 0.0f;
    GetSelectedSampleRange(&start, &end);
    // Pressed before the call and released at once if the frame reports failure. After a
    // successful start it stays down until ReleasePlayButton is called.
    if (m_pPlayBtn) m_pPlayBtn->SetPressed(1);
    if (!m_pActions->PlaySegment(start, end) && m_pPlayBtn) m_pPlayBtn->SetPressed(0);
}

void TSeriesPlot::ReleasePlayButton() {
    if (m_pPlayBtn) m_pPlayBtn->SetPressed(0);
}

// Passes no times, unlike playback: the frame's filter command is called without arguments.
void TSeriesPlot::OnFilterSelection() {
    if ((m_pFilterBtn && m_pFilterBtn->IsGrey()) || !m_pActions) return;
    m_pActions->OnEditFilter();
}

// ---- the commands

bool TSeriesPlot::IsCommandEnabled(int id) { return !IsSegmentCommand(id) || CanPlaySelection(); }

// Dispatches in two stages. The first switch holds the commands the view handles itself, which
// work or return quietly without a frame; the second holds those passed on to the frame and is
// reached only when there is one.
void TSeriesPlot::OnCommand(int id) {
    // Checked again here because a command can arrive from somewhere other than a menu that has
    // greyed it.
    if (!IsCommandEnabled(id)) return;
    FrameActions* frame = m_pActions;
    float start = 0.0f;
    float end = 0.0f;
    // Read once before the dispatch, so that each analysis below gets the same pair of times in
    // seconds.
    GetSelectedSampleRange(&start, &end);
    switch (id) {
    case kSelect: OnSelectButton(); return;
    case kPlay:
    case kPlayMenu: OnPlaySelection(); return;
    case kFilter:
    case kFilterMenu: OnFilterSelection(); return;
    case kAutoScaleButton:
    case kAutoScaleMenu: AutoScale(); return;
    case kPullCursor: OnPullCursorToTrace(); return;
    case kTriggerThreshold: OnSetTriggerThreshold(); return;
    case kCopyText: OnCopyText(); return;
    case kCopyBitmap: OnCopyBitmap(); return;
    case kWriteBitmapFile: WriteBitmapFile(nullptr); return;
    case kViewDataValues: OnViewDataValues(); return;
    case kHelp: OnHelp(); return;
    case kOptionsButton:
    case kProperties:
        // Posted, so that the frame opens its sheet once this handler has returned.
        if (frame && Window()) QTimer::singleShot(0, Window(), [frame] { frame->OnCommand(kPlotOptionsCommand); });
        return;
    default: break;
    }
    if (!frame) return;
    switch (id) {
    case kSelectAll: frame->OnEditSelectAll(); return;
    case kCut: frame->OnEditCut(); return;
    case kCopyWave: frame->OnEditCopy(); return;
    case kSaveWave: frame->SaveSelectionAsWave(); return;
    case kMute: frame->OnEditMute(); return;
    case kAverageSpectrum: frame->ComputeSegmentAverageSpectrum(start, end); return;
    case kSpectrogram:
        // Rebuilt for 0 and then for 1, both over the same selected times; the surface plot below
        // follows the same pattern.
        frame->RebuildSpectrogramFromWave(start, end, 0, true);
        frame->RebuildSpectrogramFromWave(start, end, 1, true);
        return;
    case kSurface:
        frame->RebuildSurfacePlotFromWave(start, end, 0, true);
        frame->RebuildSurfacePlotFromWave(start, end, 1, true);
        return;
    case kReverb: frame->ComputeReverbFromSegment(start, end); return;
    case kDtmf: frame->AnalyzeDtmf(start, end); return;
    case kCalculations: frame->ShowCalculationResults(start, end); return;
    case kConvertToRms: frame->ConvertToRms(start, end); return;
    case kPsiTime: frame->ComputePsiT(start, end); return;
    case kCrestFactor: frame->ComputeCrestFactor(start, end); return;
    case kHilbert: frame->ComputeHilbertEnvelope(start, end); return;
    case kSchroeder: frame->ComputeSchroederIntegration(start, end); return;
    case kCsel: frame->ComputeCumulativeSel(start, end); return;
    case kExportPeaks: {
        // The channel follows the pane in which the menu was opened, as OnRButtonDown recorded it.
        // With one pane it is the right channel only when PlotChannel is 1.
        const bool lower = m_PaneCount == 2 && m_LowerPaneRect.Contains(m_ClickPoint.x(), m_ClickPoint.y());
        const bool right = lower || (m_pSettings && m_pSettings->PlotChannel == 1);
        frame->ExportPeakValues(right ? 1u : 0u, start, end);
        return;
    }
    default: return;
    }
}

void TSeriesPlot::OnViewDataValues() {
    // The command is a toggle: a second call closes the open data view instead of opening another.
    if (m_pDataView) {
        OnDataViewClosed();
        return;
    }
    DataViewOpening opening;
    opening.kind = kDataViewTimeSeries;
    opening.fft = m_pFftSettings;
    // This callback and readSeries below capture the plot itself, so the data view must not
    // outlive it.
    opening.onClosed = [this] { OnDataViewClosed(); };
    // The bindings change with every rebuild of the chain: the data view reads them at each paint.
    opening.readSeries = [this] {
        DataViewSeries series;
        if (m_pSettings) {
            series.sourceKind = m_pSettings->SourceKind;
            series.ampScale = m_pSettings->AmpScaleType;
        }
        series.wave = m_pWaveFile;
        series.left = m_pLeftBlock;
        series.right = m_pRightBlock;
        series.calibration = m_pCalibration;
        return series;
    };
    m_pDataView = OpenDataView(Window(), m_PlotArea, std::move(opening));
}

// The plot owns the data view. Clearing the pointer after the delete lets the next command open a
// new one and takes the check mark off the menu item; a call with none open is harmless, as
// deleting null does nothing.
int TSeriesPlot::OnDataViewClosed() {
    delete m_pDataView;
    m_pDataView = nullptr;
    return 1;
}

void TSeriesPlot::OnCopyBitmap() {
    // Hidden while the picture is taken, so that the button does not cover part of the plot in it.
    if (m_pToggleBtn) m_pToggleBtn->hide();
    CopyBitmapToClipboard();
    if (m_pToggleBtn) m_pToggleBtn->show();
}

void TSeriesPlot::OnHelp() { platform::ShowHelpTopic(kHelpContext); }

void TSeriesPlot::OnLButtonDblClk(unsigned, int x, int y) {
    // Only the wave file can be analysed at a chosen time, so the live display blocks and clicks
    // outside the plot are ignored.
    if (!m_pSettings || m_pSettings->SourceKind != 0 || !m_pWaveFile || !m_PlotArea.Contains(x, y)) return;
    ClearSelection();
    // The clicked column is turned into seconds first, as the frame works in time and knows
    // nothing of the view's columns.
    if (m_pActions) m_pActions->AnalyzeBlockAtTime(ColumnToSeconds(x));
}

// ---- the menus

std::vector<PlotMenuItem> TSeriesPlot::ContextMenu() {
    // Read once for the whole menu, so that the items needing a selection agree with each other.
    // The menu is a snapshot and is built anew for each right click.
    const bool selected = CanPlaySelection();
    const bool grab = m_pSettings && m_pSettings->GrabCursorFlag == 1;
    const int mode = m_pSettings ? m_pSettings->PlotChannel : 0;
    std::vector<PlotMenuItem> items = {
        {kSelectAll, "Select &All"},
        {kCut, "Cu&t", false, selected},
        {kCopyWave, "&Copy as Wave", false, selected},
        {kCopyText, "Copy as &Text", false, selected},
        {kCopyBitmap, "Copy as &Bitmap"},
        {kWriteBitmapFile, "Write to Bitmap File"},
        {kSaveWave, "Save to Wave File...", false, selected},
        {},
        {kMute, "&Mute", false, selected},
        {kFilterMenu, "&Filter...", false, selected},
        {kPlayMenu, "P&lay", false, selected},
        {},
        {kAutoScaleMenu, "Auto&scale Display"},
        {kPullCursor, "Pull Cursor To Trace", grab},
        {},
        {kAverageSpectrum, "Com&pute and Display Average Spectrum", false, selected},
        {kSpectrogram, "Compute and Display Spectro&gram", false, selected},
        {kSurface, "Compute and Display 3-D S&urface", false, selected},
        {},
        {kReverb, "Compute and Display Reverberation Time (RT-60)", false, selected},
        {kDtmf, "Perform DTMF Analysis", false, selected},
        {kCalculations, "Compute RMS, Max, Min, and Peak to Peak Levels", false, selected},
        {kConvertToRms, "Convert to RMS Values", false, selected},
        {},
    };
    // Looked up each time the menu is built. Without the entry the default 0 leaves the item out.
    if (platform::IniFile(ProgramIniPath()).ReadInt("SeriesOpts", "ShowPSITimeMenu", 0) == 1)
        items.push_back({kPsiTime, "Compute PSI Time", false, selected});
    items.push_back({kCrestFactor, "Compute Crest Factor", false, selected});
    // Modes 3 to 5 combine two channels and 6 and 7 plot one against the other, so none of them
    // shows a single channel's level to take a threshold from.
    if (mode >= 0 && mode <= 2) items.push_back({kTriggerThreshold, "Set Trigger Threshold"});
    const std::vector<PlotMenuItem> rest = {
        {},
        {kHilbert, "Compute &Envelope using Hilbert Transform", false, selected},
        {kSchroeder, "Compute &Schroeder Integration", false, selected},
        {},
        {kCsel, "Compute Cumulative Sound Exposure Level (cSEL)", false, selected},
        {kExportPeaks, "Export Peak Values to Text File", false, selected},
        {},
        {kViewDataValues, "&View Data Values", m_pDataView != nullptr},
        {},
        {kProperties, "&Properties"},
        {kHelp, "&Help"},
    };
    // Appended last, because the optional items above have to stand before these in the menu.
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
}

void TSeriesPlot::OnRButtonDown(unsigned, int x, int y) {
    // While the cursor is being tracked a right click opens the short cursor menu, and the click
    // point and the selection commands are left alone.
    if (m_bTracking) {
        RunCursorMenu(false, x, y, [this](int chosen) {
            if (chosen == kPlotCopyCursorValues)
                PutTextOnClipboard(SeriesCursorValuesText(m_XValue, m_YValue));
            else if (chosen == kPlotCopyBitmap)
                OnCopyBitmap();
            else if (chosen == kPlotWriteBitmapFile)
                WriteBitmapFile(nullptr);
        });
        return;
    }
    // Stored before the menu opens, because the peak export and the trigger threshold read it
    // later to find the pane and the level that were clicked.
    m_ClickPoint = QPoint(x, y);
    if (GetPaneRectAt(x, y).IsEmpty()) return;
    ActivatePlotWindow();
    // A menu closed without a choice gives 0, and no command is run.
    if (const int chosen = TrackPopupMenu(ContextMenu(), QPoint(x, y))) OnCommand(chosen);
}

// ---- autoscale

bool TSeriesPlot::FitChannelRange(int channel, uint32_t first, uint32_t last, float& top, float& bottom) {
    // The left block is required even when the wave file is shown, since its calibration stands in
    // when the right block is missing. On failure top and bottom keep the caller's values.
    if (!m_pLeftBlock || !m_pSettings) return false;
    const TSampleBlock* block = channel == 1 ? m_pRightBlock : m_pLeftBlock;
    const CalibrationSettings& cal = block ? block->m_Calibration : m_pLeftBlock->m_Calibration;
    const bool rms = m_pSettings->DisplayMaxMinRangeAsRMS != 0;
    float mx = 0.0f;
    float mn = 0.0f;
    if (m_pSettings->SourceKind == 1) {
        // Without a block for the channel both extremes stay 0, and the axis is fitted to silence.
        if (block) block->MinMax(first, last, &mx, &mn, true, rms);
    } else {
        if (!m_pWaveFile) return false;
        m_pWaveFile->MinMax(first, last, &mx, &mn, channel, true, rms);
    }
    // The larger of the two goes in as the maximum, so the fit never gets a maximum below its
    // minimum.
    const SeriesAxisFit fit = FitSeriesAxis(m_pSettings->AmpScaleType, cal, std::max(mx, mn), mn, cal.IsEnabled != 0);
    top = fit.Top;
    bottom = fit.Bottom;
    return true;
}

void TSeriesPlot::AutoScale() {
    if (!m_pLeftBlock || !m_pSettings) return;
    // The format's channel count decides when FFT settings are bound; otherwise the presence of
    // the right block does.
    const unsigned channels = m_pFftSettings ? m_pFftSettings->Format.NumChannels : (m_pRightBlock ? 2 : 1);
    if (channels == 2 && !m_pRightBlock) return;
    TimeSeriesPlotSettings& s = *m_pSettings;
    float top0 = s.PlotTop;
    float bottom0 = s.PlotTop - s.PlotRange;
    if (!FitChannelRange(0, m_FirstVisible, m_LastVisible, top0, bottom0)) return;
    // The second fit starts as a copy of the first, so with one channel, or with PlotChannel 0,
    // combining the two brings in no foreign range.
    float top1 = top0;
    float bottom1 = bottom0;
    // Both fits are finished before any setting is written, so a failure here leaves the axis as
    // it was.
    if (channels == 2 && s.PlotChannel != 0 && !FitChannelRange(1, m_FirstVisible, m_LastVisible, top1, bottom1))
        return;
    const SeriesAutoScale scale = CombineSeriesFits(s.AmpScaleType, s.PlotChannel, {top0, bottom0}, {top1, bottom1});
    // The top is shared by both axis types. Only the range is updated for dB and only the centre
    // for a linear axis, so the value belonging to the other type is kept.
    s.PlotTop = scale.Top;
    if (s.AmpScaleType == 1)
        s.PlotRange = scale.Range;
    else
        s.PlotCenter = scale.Center;
    RefreshPlot();
}

// ---- cursor pull and trigger threshold

void TSeriesPlot::OnPullCursorToTrace() {
    // Any value other than 1 counts as off and turns to 1.
    if (m_pSettings) m_pSettings->GrabCursorFlag = m_pSettings->GrabCursorFlag == 1 ? 0 : 1;
}

void TSeriesPlot::SnapCursorToTrace(QPoint& point) {
    // An empty m_Upper means there is no trace to snap to, and the point is left where it was.
    if (!m_pSettings || !m_pSettings->GrabCursorFlag || m_Upper.empty()) return;
    const TimeSeriesPlotSettings& s = *m_pSettings;
    const double t = ColumnToSeconds(point.x());
    const bool lower = m_PaneCount == 2 && m_LowerPaneRect.Contains(point.x(), point.y());
    if (lower && m_Lower.empty()) return;
    const int channel = lower ? 1 : 0;
    // With a single pane the whole plot area takes the place of the upper pane.
    const PixelRect pane = lower ? m_LowerPaneRect : (m_PaneCount == 2 ? m_UpperPaneRect : m_PlotArea);
    const bool linear = s.AmpScaleType != 1;
    double v = 0.0;
    if (s.SourceKind == 1) {
        const TSampleBlock* block = lower ? m_pRightBlock : m_pLeftBlock;
        if (!block) return;
        v = block->ReadSample(block->SecondsToIndex(float(t)), true);
        // Percent is applied only for the linear axis. The dB branch needs the plain normalised
        // value, as LevelToDb does the scaling.
        if (!block->m_Calibration.IsEnabled && linear) v *= 100.0;
    } else {
        if (!m_pWaveFile) return;
        // Truncated to the sample at or before the time: at 48000 samples a second, 0.5 s is index
        // 24000.
        const auto index = uint32_t(double(m_pWaveFile->m_Format.SamplingRate) * t);
        v = m_pWaveFile->ReadSample(index, channel, true);
        if (!m_pWaveFile->m_bHasCalibration && linear) v *= 100.0;
    }
    const double height = pane.Height();
    double y = 0.0;
    if (!linear) {
        static const CalibrationSettings kNone{};
        const CalibrationSettings& cal = m_pCalibration ? m_pCalibration[channel] : kNone;
        const double d = LevelToDb(cal, float(std::fabs(v)));
        double offset = 0.0;
        // A level above the axis goes to the top of the pane and one below it stays at the bottom.
        // In between, a top of 120, a range of 80 and a height of 400 put 100 dB at (100 - 120 +
        // 80) * 400 / 80 = 300 pixels up.
        if (d > s.PlotTop)
            offset = height;
        else if (d >= s.PlotTop - s.PlotRange && s.PlotRange != 0.0f)
            offset = (d - s.PlotTop + s.PlotRange) * height / s.PlotRange;
        y = pane.bottom - offset;
    } else {
        // An axis whose top equals its centre would divide by zero, so 1 is used. With centre 0,
        // top 100 and height 200, the value 50 lies 100 + 50 = 150 pixels above the bottom, as in
        // ComputeSeriesTrace.
        const double half = s.PlotTop - s.PlotCenter == 0.0f ? 1.0 : double(s.PlotTop - s.PlotCenter);
        y = pane.bottom - height / 2 - (v - s.PlotCenter) / half * height / 2;
    }
    // A linear value can lie outside the axis, so the row is held within the pane before the
    // pointer itself is moved there.
    point.setY(int(std::clamp(y, double(pane.top), double(pane.bottom))));
    MovePointerTo(point);
}

void TSeriesPlot::OnSetTriggerThreshold() {
    // The calibration array is required here, with no uncalibrated fallback, because the threshold
    // is converted with the clicked channel's entry.
    if (!m_pSettings || !m_pActions || !m_pCalibration) return;
    const int channel = m_PaneCount == 2 && m_LowerPaneRect.Contains(m_ClickPoint.x(), m_ClickPoint.y()) ? 1 : 0;
    // The height of the click is read as a value on the axis, in dB or linear units, and
    // SeriesTriggerThreshold converts it by the axis type.
    const double v = GetYValueAt(m_ClickPoint.x(), m_ClickPoint.y());
    m_pActions->SetTriggerThreshold(channel,
                                    SeriesTriggerThreshold(m_pSettings->AmpScaleType, m_pCalibration[channel], v));
}

// ---- text copy

void TSeriesPlot::OnCopyText() {
    if (!m_pSettings || !m_pLeftBlock) return;
    if (m_pSettings->SourceKind == 0 && !m_pWaveFile) return;
    uint32_t first = 0;
    // The range used when no wave file is bound. A negative FFT size is raised to 0 before the
    // cast, which would otherwise make it a huge count.
    uint32_t last = m_pFftSettings ? uint32_t(std::max(m_pFftSettings->FFTsize, 0)) : m_pLeftBlock->m_Count;
    if (m_pWaveFile) {
        float start = 0.0f;
        float end = 0.0f;
        GetSelectedSampleRange(&start, &end);
        const float rate = float(m_pWaveFile->m_Format.SamplingRate);
        // Seconds become sample indices by truncation: at a rate of 8000, a selection from 0.25 to
        // 0.5 s gives 2000 to 4000.
        first = uint32_t(rate * start);
        last = uint32_t(rate * end);
    }
    platform::ClipboardSession clipboard;
    // Tested before the text is built, so no long conversion runs when the clipboard cannot be
    // had.
    if (!clipboard.IsOpen()) return;
    clipboard->Empty();
    static const CalibrationSettings kNone{};
    SeriesTextSource source;
    source.Kind = m_pSettings->SourceKind;
    source.Wave = m_pWaveFile;
    source.Left = m_pLeftBlock;
    source.Right = m_pRightBlock;
    source.Stereo = (m_pFftSettings ? m_pFftSettings->Format.NumChannels : (m_pRightBlock ? 2u : 1u)) == 2;
    source.PlotChannel = m_pSettings->PlotChannel;
    source.AmpScaleType = m_pSettings->AmpScaleType;
    // Without calibration both channels point to the same default settings. These are static, so
    // the pointers stay valid for as long as the source is used.
    source.LeftCal = m_pCalibration ? &m_pCalibration[0] : &kNone;
    source.RightCal = m_pCalibration ? &m_pCalibration[1] : &kNone;
    std::string text;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // A long selection makes a very large text, so running out of memory is handled here as an
    // ordinary outcome and reported to the user.
    try {
        text = SeriesValuesText(source, first, last);
    } catch (const std::bad_alloc&) {
        QGuiApplication::restoreOverrideCursor();
        // The wait cursor and the clipboard are both given back before the message box, which
        // waits for the user; the clipboard would otherwise stay held all that time.
        clipboard.Close();
        platform::ShowMessageBox(kNoClipboardMemory, kMessageTitle, platform::MessageBoxIcon::Error,
                                 platform::MessageBoxButtons::Ok);
        return;
    }
    clipboard->SetData(platform::kClipboardText, std::vector<uint8_t>(text.begin(), text.end()));
    // Placed in the same session as the text, after the single Empty, so that both formats are on
    // the clipboard together.
    clipboard->SetData(platform::kClipboardLink, DataLinkBlock("Time Series"));
    // Qt stacks override cursors, so each path out of the conversion has to restore exactly once.
    QGuiApplication::restoreOverrideCursor();
}
