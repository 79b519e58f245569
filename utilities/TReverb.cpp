// The reverberation-time window: construction, its controls and their layout, the lists, the
// view commands, the decay start offset, the menus, the clipboard text and the close query.
#include "utilities/TReverb.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/TLimitScroll.h"
#include "audio/PinkNoiseRecording.h"
#include "platform/core/HelpService.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/QtText.h"
#include "utilities/CReverbOptionsDialog.h"
#include "utilities/ReverbViewGeometry.h"
#include "utilities/UtilityClipboard.h"

namespace {

constexpr const char* kChangedQuestion = "Reverberation Data has changed.  Do you want to save it?";

// LayoutControls finds the control by id. For the strip buttons x is the left edge, but for the
// column buttons it is the distance below the top of the plot.
struct ButtonSpec {
    int id;
    const char* text;
    int x;
};
constexpr ButtonSpec kStripButtons[] = {
    {TReverb::kStart, "Start", 4},
    {TReverb::kReverbTimes, "Reverb Times", 94},
    {TReverb::kDecayPlot, "Decay Plot", 184},
    {TReverb::kSurfacePlot, "3-D Surface", 274},
};
constexpr ButtonSpec kColumnButtons[] = {
    {TReverb::kLoad, "Load...", 4},
    {TReverb::kSave, "Save...", 32},
    {TReverb::kPrint, "Print...", 60},
    {TReverb::kOptions, "Options...", 88},
};

}  // namespace

TReverb::TReverb(const UtilityWindowContext& context, ReverbSettings& settings)
    : TMeasurementWindow(context, kPollTimer, kChangedQuestion, kReverbFolder, PortRelease::InputFirst),
      m_Settings(settings) {
    m_Title = kTitle;
    // Leaves room for the strip buttons, which LayoutControls places from 4 to 34.
    m_ControlStripHeight = 38;
    m_TopMargin = 58;
    m_BottomMargin = 30;
    m_LeftMargin = 60;
    m_RightMargin = 80;
    m_PaneGap = 20;
    m_PaneCount = 1;
    m_XBoxWidth = 78;
    m_YBoxWidth = 58;
    // The FFT size, overlap and longest decay time are filled in before the timing is computed and
    // the slices are allocated; keep this order.
    m_Data.m_FftSize = ReverbMeasurement::kLiveFftSize;
    m_Data.m_Overlap = ReverbMeasurement::kLiveOverlapPercent;
    m_Data.m_MaxDecayTime = settings.MaxDecayTime;
    m_Data.ComputeTiming();
    m_Data.AllocateSlices();
    // The callback holds a plain this pointer, so it may be called only while the window exists.
    m_Data.m_Progress = [this](int percent, const char* text) { return SetProgress(percent, text); };
}

TReverb::~TReverb() {
    // Runs while the measurement buffers still exist; freeing them comes last.
    LetGoOfFrame();
    m_Data.FreeBuffers();
}

bool TReverb::PromptsToSave() const { return Settings().PromptToSave != 0; }

int32_t TReverb::DecayStart() const { return m_Data.DecayStartSlice(Settings()); }

// ---- creation, controls and layout

void TReverb::OnCreatePlot() {
    // While this flag is set, RefreshPlot, the list handlers and OnStartOffsetChanged return at
    // once. Creation can then fill the controls without starting an evaluation on a half-built
    // window, and one explicit refresh follows at the end.
    m_bBuilding = 1;
    TPlotBase::OnCreatePlot();
    CreateControls();
    if (m_pProgress) {
        m_pProgress->setRange(0, 100);
        m_pProgress->setValue(0);
        m_pProgress->hide();
    }
    m_ProgressCaption.clear();
    SetStartOffset(Settings().StartTimeOffsetMsec);
    m_bBuilding = 0;
    LayoutControls();
    RefreshPlot();
}

void TReverb::CreateControls() {
    // The Start button stands for the whole set: once it exists a second call does nothing. If the
    // key watch cannot be set up no control is made, which is why other methods test their control
    // pointers.
    if (m_pStartBtn || !WatchWindowKeys()) return;
    platform::PlotWindow* window = Window();
    const QFont font = platform::ResolveFont(m_ReadoutFont);
    m_pStartBtn = MakeButton(kStart, "Start");
    m_pTimesBtn = MakeButton(kReverbTimes, "Reverb Times");
    m_pDecayBtn = MakeButton(kDecayPlot, "Decay Plot");
    m_pSurfaceBtn = MakeButton(kSurfacePlot, "3-D Surface");
    m_pLoadBtn = MakeButton(kLoad, "Load...");
    m_pSaveBtn = MakeButton(kSave, "Save...");
    m_pPrintBtn = MakeButton(kPrint, "Print...");
    m_pOptionsBtn = MakeButton(kOptions, "Options...");
    m_pProgress = MakeProgressBar(kProgress);

    auto list = [&](int id) {
        auto* combo = new QComboBox(window);
        combo->setObjectName(QString::number(id));
        combo->setFont(font);
        combo->setMaxVisibleItems(25);
        WatchKeys(combo);
        return combo;
    };
    m_pDecayTimeList = list(kDecayTimeList);
    m_pKindList = list(kKindOrBandList);
    // The window is the context object of these connections, so Qt drops them when the window is
    // destroyed.
    QObject::connect(m_pDecayTimeList, &QComboBox::currentIndexChanged, window, [this] { OnDecayTimeSelected(); });
    QObject::connect(m_pKindList, &QComboBox::currentIndexChanged, window, [this] { OnKindOrBandSelected(); });

    m_pOffsetEdit = new QLineEdit(window);
    m_pOffsetEdit->setObjectName(QString::number(kOffsetEdit));
    m_pOffsetEdit->setFont(font);
    WatchKeys(m_pOffsetEdit);
    QObject::connect(m_pOffsetEdit, &QLineEdit::textChanged, window, [this] { OnStartOffsetChanged(); });
    // 1000 and 0 match the limits that SetStartOffset and OnStartOffsetChanged enforce;
    // SetStartOffset later adapts the step to the slice spacing.
    m_pOffsetSpin = new TLimitScroll(window, kOffsetSpin, m_pOffsetEdit, 1000.0f, 0.0f, 1.0f);
}

void TReverb::LayoutControls() {
    if (!m_pStartBtn) return;
    for (const ButtonSpec& b : kStripButtons) PlaceChild(Control(b.id), platform::PixelRect{b.x, 4, b.x + 86, 34});
    // The progress bar shares its stretch of the strip with the two lists below. FillLists hides
    // the lists while a measurement runs, which keeps them from covering each other then.
    PlaceChild(m_pProgress, platform::PixelRect{364, 20, 574, 34});
    PlaceChild(m_pDecayTimeList, platform::PixelRect{364, 8, 464, 8 + 26});
    PlaceChild(m_pKindList, platform::PixelRect{468, 8, 568, 8 + 26});
    PlaceChild(m_pOffsetEdit, platform::PixelRect{640, 9, 683, 29});
    PlaceChild(m_pOffsetSpin, platform::PixelRect{685, 9, 697, 29});
    const int R = m_PlotArea.right;
    const int T = m_PlotArea.top;
    // With the right margin of 80 the buttons are 68 wide, leaving 6 pixels on either side. The
    // lower bound keeps a margin under 12 from giving a negative width.
    const int width = std::max(m_RightMargin - 12, 0);
    for (const ButtonSpec& b : kColumnButtons)
        PlaceChild(Control(b.id), platform::PixelRect{R + 6, T + b.x, R + 6 + width, T + b.x + 24});
}

// Rebuilds both lists from the settings and the data at each refresh. The signals must be blocked
// meanwhile: a selection change calls RefreshPlot, which calls this method again.
void TReverb::FillLists() {
    if (!m_pDecayTimeList) return;
    const ReverbSettings& s = Settings();
    const bool shown = !m_bMeasuring && m_ViewMode != 0;
    {
        const QSignalBlocker block(m_pDecayTimeList);
        m_pDecayTimeList->clear();
        // The list values are tenths of a second, as OnDecayTimeSelected shows by dividing by 10:
        // an entry of 25 stands for 2.5 s.
        const int selected = reverb_view::DecayTimeSpanValue(s.DisplayedDecayTime);
        int index = -1;
        for (const reverb_view::ListEntry& e : reverb_view::DecayTimeSpanEntries(m_Data.m_MaxDecayTime)) {
            m_pDecayTimeList->addItem(platform::ToQString(e.text), e.value);
            if (e.value == selected) index = m_pDecayTimeList->count() - 1;
        }
        // A span the list does not hold (a segment's is its length + 1 s) selects none, rather
        // than the first entry the list would otherwise show.
        m_pDecayTimeList->setCurrentIndex(index);
    }
    {
        const QSignalBlocker block(m_pKindList);
        m_pKindList->clear();
        if (m_ViewMode == 1) {
            for (const std::string& kind : reverb_view::ReverbTimeKinds())
                m_pKindList->addItem(platform::ToQString(kind));
            // There are six kinds, 0 to 5; a stored index outside that range selects none.
            m_pKindList->setCurrentIndex(s.DisplayedRTTime >= 0 && s.DisplayedRTTime < 6 ? s.DisplayedRTTime : -1);
        } else if (m_ViewMode == 2 && m_Data.m_Slices.Exists() && m_Data.m_SliceCount > 0) {
            for (const std::string& band : reverb_view::BandNames(m_Data.m_Slices[0], m_Data.m_BandCount))
                m_pKindList->addItem(platform::ToQString(band));
            const int band = s.DisplayedDecayBand;
            m_pKindList->setCurrentIndex(band >= 0 && band < m_pKindList->count() ? band : -1);
        }
    }
    m_pDecayTimeList->setVisible(shown);
    // The surface view shows every band at once and has no use for this list, so it appears only
    // in views 1 and 2.
    m_pKindList->setVisible(shown && (m_ViewMode == 1 || m_ViewMode == 2));
    m_pOffsetEdit->setVisible(shown);
    m_pOffsetSpin->setVisible(shown);
}

void TReverb::UpdateTitleText() {
    SetWindowTitle(m_FileName.empty() ? std::string(kTitle) : std::string(kTitle) + " - " + m_FileName);
}

void TReverb::RefreshPlot() {
    if (m_bBuilding) return;
    TPlotBase::RefreshPlot();
    // View mode 0 means there is nothing to show; 1 is the reverberation times, 2 the decay of one
    // band and 3 the surface. Without data the view, save and print buttons are off.
    const bool data = m_ViewMode != 0;
    for (QPushButton* b : {m_pTimesBtn, m_pDecayBtn, m_pSurfaceBtn, m_pSaveBtn, m_pPrintBtn})
        if (b) b->setEnabled(data);
    // The margin must be set before LayoutPlotArea, which works from it, and LayoutControls must
    // follow, because the button column hangs on the right edge of the plot area.
    m_BottomMargin = (m_ViewMode == 1 || m_ViewMode == 3) ? 45 : 30;
    LayoutPlotArea();
    HidePlotScrollBar();
    SetPaneLayout(1);
    LayoutControls();
    FillLists();
    Invalidate(true);
    RedrawPlot(0.0f);
    UpdateTitleText();
    // Start stays off while a run goes on: a second start would free the buffers under the ports.
    if (m_pStartBtn) m_pStartBtn->setEnabled(!m_bMeasuring);
}

// ---- commands

void TReverb::OnCommand(int id) {
    // Buttons and menu entries share this switch, so several ids lead to one handler, and an
    // unknown id is ignored.
    switch (id) {
    case kStart: OnStart(); break;
    case kReverbTimes: OnReverbTimes(); break;
    case kDecayPlot: OnDecayPlot(); break;
    case kSurfacePlot: OnSurfacePlot(); break;
    case kLoad: OnLoad(); break;
    case kSave: OnSave(); break;
    case kPrint: OnPrint(); break;
    case kOptions:
    case kPlotProperties:
    case kProperties: OnOptions(); break;
    case kHelp:
    case kHelpCommand: platform::ShowHelpTopic(kHelpContext); break;
    case kCopyAsText: CopyAsText(); break;
    case kCopyBitmap:
    case kCopyBitmapCursor: CopyBitmapToClipboard(); break;
    default: break;
    }
}

// The three view commands only switch between views of existing data. Mode 0 is left in
// OnStartOffsetChanged, once there are evaluated slices.
void TReverb::OnReverbTimes() {
    if (m_ViewMode == 0) return;
    m_ViewMode = 1;
    RefreshPlot();
}

void TReverb::OnDecayPlot() {
    if (m_ViewMode == 0) return;
    m_ViewMode = 2;
    RefreshPlot();
}

void TReverb::OnSurfacePlot() {
    if (m_ViewMode == 0) return;
    m_ViewMode = 3;
    RefreshPlot();
}

void TReverb::OnKindOrBandSelected() {
    if (m_bBuilding || !m_pKindList) return;
    // One list serves two purposes, and the view mode decides which setting the index goes to. An
    // index of -1 means no selection and must not be stored.
    const int selection = m_pKindList->currentIndex();
    if (selection < 0) return;
    if (m_ViewMode == 1)
        Settings().DisplayedRTTime = selection;
    else if (m_ViewMode == 2)
        Settings().DisplayedDecayBand = selection;
    RefreshPlot();
}

void TReverb::OnDecayTimeSelected() {
    if (m_bBuilding || !m_pDecayTimeList || m_pDecayTimeList->currentIndex() < 0) return;
    Settings().DisplayedDecayTime = float(m_pDecayTimeList->currentData().toInt()) / 10.0f;
    RefreshPlot();
}

// ---- the decay start offset

void TReverb::SetStartOffset(int ms) {
    // A value out of range becomes 0 and is not clamped to the nearer limit: 1200 gives 0, not
    // 1000.
    if (ms > 1000 || ms < 0) ms = 0;
    Settings().StartTimeOffsetMsec = ms;
    if (m_pOffsetEdit) {
        const QSignalBlocker block(m_pOffsetEdit);
        m_pOffsetEdit->setText(QString::number(ms));
    }
    if (m_pOffsetSpin && m_Data.m_Slices.Exists() && m_Data.m_SliceCount >= 2) {
        // One step of the spin control moves the start by one slice. Slices 0.02 s apart give a
        // step of 20 ms; a spacing of 0.0004 s would give 0.4 and is raised to 1.
        const float step = (m_Data.SliceTime(1) - m_Data.SliceTime(0)) * 1000.0f;
        m_pOffsetSpin->m_Step = step >= 1.0f ? step : 1.0f;
    }
    // The edit's own change notice re-evaluates; written by the program it is given here.
    OnStartOffsetChanged();
}

void TReverb::OnStartOffsetChanged() {
    if (m_bBuilding) return;
    // The edit's text takes precedence over the stored setting; atoi turns empty or non-numeric
    // text into 0. Typing 250 passes through here three times, with 2, 25 and 250, and each pass
    // evaluates the decays again.
    int ms = Settings().StartTimeOffsetMsec;
    if (m_pOffsetEdit) ms = std::atoi(m_pOffsetEdit->text().toUtf8().constData());
    if (ms < 0 || ms > 1000) ms = 0;
    Settings().StartTimeOffsetMsec = ms;
    // The hint belongs to the former offset, so it is cleared before anything is evaluated with
    // the new one.
    m_Data.m_bDecayStartHint = 0;
    SmoothDecays();
    ComputeReverbTimes();
    // A cancelled evaluation leaves no view to show. Otherwise the first usable data opens the
    // reverberation times, while a view already chosen is kept.
    if (m_Data.m_bCancel)
        m_ViewMode = 0;
    else if (m_ViewMode == 0 && m_Data.m_Slices.Exists() && m_Data.m_SliceCount > 0)
        m_ViewMode = 1;
    RefreshPlot();
}

// ---- the palette

int TReverb::QueryNewPalette() { return 0; }
bool TReverb::PaletteChanged() { return false; }

// ---- menus

std::vector<ReverbMenuItem> TReverb::CursorMenu() {
    return {{kCopyCursorValues, "Copy measurement cursor Values to clipboard"},
            {kCopyBitmapCursor, "Copy to clipboard as Bitmap"}};
}

std::vector<ReverbMenuItem> TReverb::ContextMenu() const {
    // An entry with id 0 is a separator; TrackPopupMenu tests the id and ignores the text.
    std::vector<ReverbMenuItem> items{{kCopyAsText, "Copy as &Text"}, {kCopyBitmap, "Copy As &Bitmap"}, {0, ""}};
    // Offered only in the decay view, where GetXValueAt reads the horizontal position as a time.
    if (m_ViewMode == 2) items.push_back({kSetDecayStart, "Set Decay Start Time Offset"});
    if (Settings().StartTimeOffsetMsec > 0) items.push_back({kClearDecayStart, "Clear Decay Start Time Offset"});
    items.push_back({kProperties, "&Properties"});
    items.push_back({kHelp, "&Help"});
    return items;
}

// Shows the items at a point given in window coordinates and returns the chosen id. 0 means that
// the menu was dismissed or there is no window, so no real command may use that id.
int TReverb::TrackPopupMenu(const std::vector<ReverbMenuItem>& items, QPoint at) {
    platform::PlotWindow* window = Window();
    if (!window) return 0;
    QMenu menu(window);
    for (const ReverbMenuItem& item : items) {
        if (item.id == 0) {
            menu.addSeparator();
            continue;
        }
        menu.addAction(QString::fromUtf8(item.text))->setData(item.id);
    }
    const QAction* chosen = menu.exec(window->mapToGlobal(at));
    return chosen ? chosen->data().toInt() : 0;
}

void TReverb::OnRButtonDown(unsigned flags, int x, int y) {
    if (!GetPaneRectAt(x, y).Contains(x, y)) return;
    Activate(false);
    // A right click while the measurement cursor is being tracked gets its own short menu, which
    // can copy the current readout.
    if (m_bTracking) {
        const int chosen = TrackPopupMenu(CursorMenu(), QPoint(x, y));
        if (chosen == kCopyCursorValues) {
            char text[128];
            // snprintf cuts the text off at the buffer size, so very large values cannot overrun
            // it.
            std::snprintf(text, sizeof text, "Freq=\t%5.4f\r\nAmp=\t%5.4f\r\n", m_XValue, m_YValue);
            PutTextOnClipboard(text);
        } else if (chosen == kCopyBitmapCursor) {
            CopyBitmapToClipboard();
        }
        // After the menu the left-button release is passed on by hand, in the two views that hand
        // left-button events to the plot base.
        if (m_ViewMode == 1 || m_ViewMode == 2) OnLButtonUp(flags, x, y);
        return;
    }
    const int chosen = TrackPopupMenu(ContextMenu(), QPoint(x, y));
    switch (chosen) {
    case 0: return;
    // The position is in seconds and the offset in whole milliseconds: a click at 0.25 s sets 250.
    // Beyond 1000 ms SetStartOffset falls back to 0.
    case kSetDecayStart: SetStartOffset(int(GetXValueAt(x, y) * 1000.0)); return;
    case kClearDecayStart:
        SetStartOffset(0);
        OnOptions();
        return;
    default: OnCommand(chosen); return;
    }
}

void TReverb::OnLButtonDown(unsigned flags, int x, int y) {
    if (m_ViewMode == 1 || m_ViewMode == 2) TPlotBase::OnLButtonDown(flags, x, y);
}

void TReverb::OnLButtonUp(unsigned flags, int x, int y) {
    if (m_ViewMode == 1 || m_ViewMode == 2) TPlotBase::OnLButtonUp(flags, x, y);
}

void TReverb::OnPlotMouseMove(unsigned flags, int x, int y) {
    if (m_ViewMode == 1 || m_ViewMode == 2) TPlotBase::OnPlotMouseMove(flags, x, y);
}

// Outside the plot area a double click opens the options. Inside, in the reverberation times or
// the surface, it picks the band under the pointer and switches to that band's decay.
void TReverb::OnLButtonDblClk(unsigned, int x, int y) {
    if (m_bMeasuring) return;
    if (!m_PlotArea.Contains(x, y)) {
        OnOptions();
        return;
    }
    const int32_t bands = m_Data.m_BandCount;
    // Besides the wrong views this excludes a band count of zero, by which the width would be
    // divided below.
    if (bands <= 0 || (m_ViewMode != 1 && m_ViewMode != 3)) return;
    int band = 0;
    if (m_ViewMode == 1) {
        band = reverb_view::BandAtColumn(m_PlotArea, x, bands);
    } else {
        // On the surface the bands take up 80 % of the plot width. With 800 pixels and 20 bands
        // each is 32 wide, so a click 100 pixels in gives 3.125 + 0.5, truncated to band 3.
        const double width = m_PlotArea.Width() * 0.8 / bands;
        band = width > 0.0 ? int((x - m_PlotArea.left) / width + 0.5) : 0;
    }
    // Clicks in the remaining 20 % give too high a number and are brought back to the last band:
    // in the same example 790 pixels gives 25, which becomes 19.
    Settings().DisplayedDecayBand = std::clamp(band, 0, int(bands) - 1);
    OnDecayPlot();
}

// ---- readouts

double TReverb::GetXValueAt(int x, int) {
    const platform::PixelRect& p = m_PlotArea;
    if (m_ViewMode == 1) {
        const int32_t bands = m_Data.m_BandCount;
        if (bands <= 0) return 0.0;
        const int band = reverb_view::BandAtColumn(p, x, bands);
        // The last column reads as frequency 0, the value for which CopyAsText writes "Wideband".
        if (band == bands - 1) return 0.0;
        return m_Data.m_Results[band].Frequency;
    }
    const float displayed = Settings().DisplayedDecayTime;
    // Pixels per second come from the displayed span: 600 pixels for 3 s make 200 per second, so
    // 150 pixels from the left edge read 0.75 s.
    if (m_ViewMode == 2 && p.Width() > 0 && displayed > 0.0f)
        return double(x - p.left) / (double(p.Width()) / displayed);
    return 0.0;
}

// Measures upwards from the bottom edge, since y grows downwards. View 1 gives seconds from zero;
// view 2 adds the level at the bottom edge, PlotTop - PlotRange. With a top of 0, a range of 80
// and a height of 400, a point 100 pixels above the bottom reads 20 - 80 = -60.
double TReverb::GetYValueAt(int, int y) {
    const platform::PixelRect& p = m_PlotArea;
    const ReverbSettings& s = Settings();
    if (p.Height() <= 0) return 0.0;
    if (m_ViewMode == 1 && s.DisplayedDecayTime > 0.0f)
        return double(p.bottom - y) / (double(p.Height()) / s.DisplayedDecayTime);
    if (m_ViewMode == 2 && s.PlotRange > 0.0f)
        return double(p.bottom - y) / (double(p.Height()) / s.PlotRange) + (s.PlotTop - s.PlotRange);
    return 0.0;
}

// ---- the clipboard text

void TReverb::CopyAsText() {
    // Tested before the clipboard is opened, so its present contents survive when there is nothing
    // to copy.
    if (!m_Data.m_Slices.Exists() || m_Data.m_SliceCount <= 0 || m_ViewMode == 0) return;
    platform::ClipboardSession clipboard;
    if (!clipboard.IsOpen()) return;
    // Built as a string: a fixed block per slice overflowed on large values.
    std::string text;
    char line[256];
    const ReverbSettings& s = Settings();
    // The band count is capped because it indexes the per-band results and levels below.
    const int32_t bands = std::min(m_Data.m_BandCount, kReverbMaxBands);
    // A negative start slice is treated as the first one. The decay and surface texts leave out
    // the slices before the start; the reverberation times have one line per band.
    const int32_t j0 = std::max(DecayStart(), 0);
    if (m_ViewMode == 1) {
        const int kind = std::clamp(s.DisplayedRTTime, 0, 5);
        for (int32_t i = 0; i < bands; ++i) {
            const ReverbBandResult& r = m_Data.m_Results[i];
            if (r.Frequency > 0.0f)
                std::snprintf(line, sizeof line, "%f\t%f\r\n", double(r.Frequency), double(r.RT[kind]));
            else
                std::snprintf(line, sizeof line, "Wideband\t%f\r\n", double(r.RT[kind]));
            text += line;
        }
    } else if (m_ViewMode == 2) {
        // The inner max keeps the upper limit from being -1 without bands, as std::clamp needs
        // limits in ascending order.
        const int band = std::clamp(s.DisplayedDecayBand, 0, std::max(int(bands) - 1, 0));
        for (int32_t j = j0; j < m_Data.m_SliceCount; ++j) {
            std::snprintf(line, sizeof line, "%f\t%f\r\n", double(m_Data.m_Slices[j].Time),
                          double(m_Data.m_Slices[j].SmoothedLevel[band]));
            text += line;
        }
    } else {
        // The surface is written as a table: each row has a slice's time followed by the smoothed
        // level of each band, separated by tabs.
        for (int32_t j = j0; j < m_Data.m_SliceCount; ++j) {
            std::snprintf(line, sizeof line, "%f\t", double(m_Data.m_Slices[j].Time));
            text += line;
            for (int32_t i = 0; i < bands; ++i) {
                std::snprintf(line, sizeof line, "%f\t", double(m_Data.m_Slices[j].SmoothedLevel[i]));
                text += line;
            }
            text += "\r\n";
        }
    }
    clipboard->Empty();
    clipboard->SetData(platform::kClipboardText, std::vector<uint8_t>(text.begin(), text.end()));
}

// ---- options

void TReverb::OnOptions() {
    // The dialog edits a copy, so cancelling leaves the settings untouched.
    ReverbSettings copy = Settings();
    CReverbOptionsDialog dialog(copy, Window());
    if (dialog.DoModal() != 1) return;
    Settings() = copy;
    // No separate refresh is needed: this checks the offset, evaluates the decays with the new
    // settings and ends in RefreshPlot.
    SetStartOffset(Settings().StartTimeOffsetMsec);
}
