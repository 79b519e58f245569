// The THD-versus-frequency window: construction, its controls and their layout, the tables and
// labels, the commands and menus, the clipboard, the result files, the limit comparison and the
// close query.
#include "utilities/TTHDFreq.h"

#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "analysis/FftSettings.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/HelpService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/PlotWindow.h"
#include "plots/TOverlayData.h"
#include "utilities/CTHDFreqOptionsDialog.h"
#include "utilities/ThdFreqFile.h"
#include "utilities/ThdFreqSettings.h"
#include "utilities/UtilityClipboard.h"
#include "utilities/UtilityWindowActions.h"
#include "wavedata/SharedUtilities.h"

namespace {

constexpr const char* kChangedQuestion = "Measurement Data has changed.  Do you want to save it?";

// Loading and saving share the wildcard name and the extension; only the title and the filter text
// depend on the direction.
platform::FileDialogRequest ThdFileRequest(bool save) {
    platform::FileDialogRequest request;
    request.title = save ? "Save THD File" : "Open THD File";
    request.filter = save ? "THD vs Frequency Data Files (*.thd)" : "THD Files (*.thd)";
    request.initialName = "*.thd";
    request.defaultExtension = "thd";
    return request;
}

void Message(const std::string& text) {
    platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::None);
}

}  // namespace

// The settings are kept by reference, so they must outlive the window, and whatever it writes into
// them is seen at once by their owner. The margins and box sizes set here are what the layout and
// painting code measures from.
TTHDFreq::TTHDFreq(const UtilityWindowContext& context, ThdFreqSettings& settings)
    : TMeasurementWindow(context, kPollTimer, kChangedQuestion, kThdFolder, PortRelease::OutputFirst),
      m_Settings(settings) {
    ThdFreqSettings& s = Settings();
    m_Title = TitleText();
    m_ControlStripHeight = 38;
    m_TopMargin = 58;
    m_BottomMargin = 30;
    m_LeftMargin = 80;
    m_RightMargin = 80;
    m_PaneGap = 20;
    m_XBoxWidth = 78;
    m_YBoxWidth = 68;
    m_XFormat = 2;
    m_XUnit = " Hz";
    m_YFormat = 4;
    m_YUnit = " %";
    // A channel count other than 2 is treated as one channel. RefreshPlot repeats this test, so
    // the pane count follows later changes of the settings.
    m_PaneCount = s.NumChannels == 2 ? 2 : 1;
    // Overwrites the setting each time a window is constructed; a dwell time stored earlier does
    // not survive opening the window.
    s.DwellTimeMSec = 1000;
    const TWaveFormat& analyzer = m_Fft.Format;
    m_Data.m_Format.Set(analyzer.SamplingRate, s.NumChannels == 2 ? 2 : 1, analyzer.BytesPerSample, false);
    // SetProgress has to come before the flag is read: it polls for Esc and may set the flag, so a
    // key press is reported by the same call that noticed it.
    m_Data.m_Progress = [this](int percent, const char* text) {
        SetProgress(percent, text);
        return m_Data.m_bCancel != 0;
    };
    m_Data.m_CancelPoll = [] { return platform::CancelRequested(platform::CancelKind::EscapeOnly); };
}

TTHDFreq::~TTHDFreq() {
    // This cannot be left to the base destructor, which runs only after m_Data has been destroyed.
    LetGoOfFrame();
    m_Data.FreeSignal();
    m_Data.FreeRecording();
}

bool TTHDFreq::PromptsToSave() const { return Settings().PromptToSave != 0; }

int32_t TTHDFreq::GetStepPlan(int32_t* firstBand) { return ThdFreqStepPlan(Settings(), firstBand); }

// The file name is added once a load or save has set it: with m_FileName "amp.thd" and THD_only
// off the title is "THD+N vs Frequency - amp.thd".
std::string TTHDFreq::TitleText() const {
    const std::string title = Settings().THD_only ? "THD vs Frequency" : "THD+N vs Frequency";
    return m_FileName.empty() ? title : title + " - " + m_FileName;
}

// ---- creation, controls and layout

void TTHDFreq::OnCreatePlot() {
    // While this flag is set, RefreshPlot and PlaceControls return at once, so calls that arrive
    // during creation cannot work on half-built controls and tables. It must be cleared before the
    // two calls at the end, which would otherwise do nothing.
    m_bBuilding = 1;
    TPlotBase::OnCreatePlot();
    CreateControls();
    // The bar is still null when CreateControls gave up early.
    if (m_pProgress) {
        m_pProgress->setRange(0, 100);
        m_pProgress->hide();
    }
    m_ProgressCaption.clear();
    BuildTables();
    m_bBuilding = 0;
    PlaceControls();
    RefreshPlot();
}

void TTHDFreq::CreateControls() {
    // The Start button stands for the whole set: once it exists, a second call makes no
    // duplicates. If the key watch fails no control is made, and the null m_pStartBtn keeps
    // PlaceControls from touching the others.
    if (m_pStartBtn || !WatchWindowKeys()) return;
    m_pStartBtn = MakeButton(kStart, "Start");
    m_pLoadBtn = MakeButton(kLoad, "Load...");
    m_pSaveBtn = MakeButton(kSave, "Save...");
    m_pPrintBtn = MakeButton(kPrint, "Print...");
    m_pOptionsBtn = MakeButton(kOptions, "Options...");
    m_pProgress = MakeProgressBar(kProgress);
}

void TTHDFreq::PlaceControls() {
    if (!m_pStartBtn || m_bBuilding) return;
    PlaceChild(m_pStartBtn, platform::PixelRect{4, 4, 90, 34});
    // DrawProgressCaption holds the same rectangle to place its text above the bar, so the two
    // must be changed together.
    PlaceChild(m_pProgress, platform::PixelRect{94, 20, 304, 34});
    // With the right margin of 80 the buttons are 68 wide; a margin under 12 gives width 0 instead
    // of a negative one.
    const int width = std::max(m_RightMargin - 12, 0);
    int row = 0;
    for (QPushButton* b : {m_pLoadBtn, m_pSaveBtn, m_pPrintBtn, m_pOptionsBtn}) {
        // Rows are 28 apart and buttons 24 high, which leaves gaps of 4: the tops lie 4, 32, 60
        // and 88 below the top of the plot area.
        const int top = m_PlotArea.top + 4 + 28 * row++;
        PlaceChild(b, platform::PixelRect{m_PlotArea.right + 6, top, m_PlotArea.right + 6 + width, top + 24});
    }
}

// One value table serves both panes. It is sized from the lower pane, so the upper one is drawn
// and read with the same number of rows. The labels are derived from the tables and have to be
// built after them. A negative width or height counts as 0.
void TTHDFreq::BuildTables() {
    const ThdFreqSettings& s = Settings();
    const platform::PixelRect& values = m_PaneCount == 2 ? m_LowerPaneRect : m_PlotArea;
    m_FreqTable = ThdFreqFrequencyTable(s, std::max(m_PlotArea.Width(), 0));
    m_ValueTable = ThdFreqValueTable(s, std::max(values.Height(), 0));
    m_FreqLabels = ThdFreqFrequencyLabels(s, m_FreqTable);
    m_ValueLabels = ThdFreqValueLabels(s, m_ValueTable);
}

// The order matters: the pane count decides the layout, the layout sets the rectangles, and the
// tables and buttons are measured from those rectangles. Redrawing comes after all of them, so
// that the picture uses the new scales.
void TTHDFreq::RefreshPlot() {
    if (m_bBuilding) return;
    SetPaneLayout(Settings().NumChannels == 2 ? 2 : 1);
    TPlotBase::RefreshPlot();
    LayoutPlotArea();
    HidePlotScrollBar();
    BuildTables();
    PlaceControls();
    Invalidate(true);
    RedrawPlot(0.0f);
    SetWindowTitle(TitleText());
    if (m_pStartBtn) m_pStartBtn->setEnabled(!m_bMeasuring);
}

// The table has one entry per pixel column. With the plot area starting at 80, x = 85 reads entry
// 5; a point left or right of the table gives 0.
double TTHDFreq::GetXValueAt(int x, int) {
    const int column = x - m_PlotArea.left;
    if (column < 0 || column >= int(m_FreqTable.size())) return 0.0;
    return m_FreqTable[size_t(column)];
}

double TTHDFreq::GetYValueAt(int x, int y) {
    // Besides giving a result for an empty table, this protects the clamp below, whose upper bound
    // would be -1.
    if (m_ValueTable.empty()) return 0.0;
    const platform::PixelRect pane = GetPaneRectAt(x, y);
    // Rows count upwards from the bottom edge: with the bottom at 300, y = 290 reads entry 10.
    // Points beyond the table take its nearest end, unlike GetXValueAt, which returns 0.
    const int row = std::clamp(pane.bottom - y, 0, int(m_ValueTable.size()) - 1);
    return m_ValueTable[size_t(row)];
}

// ---- commands and menus

void TTHDFreq::OnCommand(int id) {
    // Buttons and menu entries share one set of ids, so both can be handled here; an unknown id is
    // ignored.
    switch (id) {
    case kStart: OnStart(); break;
    case kLoad: OnLoad(); break;
    case kSave: OnSave(); break;
    case kPrint: OnPrint(); break;
    case kOptions:
    case kProperties: OnOptions(); break;
    case kCopyAsText: OnCopyAsText(); break;
    case kCopyBitmap: OnCopyAsBitmap(); break;
    case kHelp: platform::ShowHelpTopic(kHelpContext); break;
    default: break;
    }
}

// Blocks until the menu closes. Each entry carries its command id as data, and a dismissed menu
// yields 0, which is no command's id.
int TTHDFreq::TrackContextMenu(QPoint at) {
    platform::PlotWindow* window = Window();
    if (!window) return 0;
    QMenu menu(window);
    menu.addAction("&Copy As Text")->setData(int(kCopyAsText));
    menu.addAction("Copy As &Bitmap")->setData(int(kCopyBitmap));
    menu.addSeparator();
    menu.addAction("&Properties")->setData(int(kProperties));
    menu.addAction("&Help")->setData(int(kHelp));
    const QAction* chosen = menu.exec(window->mapToGlobal(at));
    return chosen ? chosen->data().toInt() : 0;
}

void TTHDFreq::OnRButtonDown(unsigned, int x, int y) {
    if (!GetPaneRectAt(x, y).Contains(x, y)) return;
    Activate(false);
    if (const int chosen = TrackContextMenu(QPoint(x, y))) OnCommand(chosen);
}

std::string TTHDFreq::ResultsText() const {
    std::string text;
    if (!m_Data.HasResults()) return text;
    // %g prints a double in at most 13 characters, so three values with tabs and line end fit
    // easily.
    char line[96];
    for (int32_t i = 0; i < m_Data.m_Count; ++i) {
        const ThdFreqPoint& l = m_Data.m_pLeft[i];
        // The stored results decide the number of columns, not the NumChannels setting, which may
        // have been changed since the run. A two-channel line reads, for example, 1000, 0.01,
        // 0.02.
        if (m_Data.m_pRight)
            std::snprintf(line, sizeof line, "%g\t%g\t%g\r\n", double(l.Frequency), double(l.Value),
                          double(m_Data.m_pRight[i].Value));
        else
            std::snprintf(line, sizeof line, "%g\t%g\r\n", double(l.Frequency), double(l.Value));
        text += line;
    }
    return text;
}

void TTHDFreq::OnCopyAsText() {
    if (!m_Data.HasResults()) return;
    PutTextOnClipboard(ResultsText());
}

void TTHDFreq::OnCopyAsBitmap() {
    // The menu that asked has gone from the screen 200 ms later; the picture is taken then.
    platform::PlotWindow* window = Window();
    if (!window) return;
    // Giving the window as context makes Qt drop the pending call if that window is destroyed
    // within the delay.
    QTimer::singleShot(200, window, [this] { CopyBitmapToClipboard(); });
}

// ---- result files

bool TTHDFreq::LoadFile(const char* name) {
    if (!name || !*name) {
        RefreshPlot();
        return false;
    }
    const std::string path = FullResultPath(name);
    // The old results go before the file is read, so after a failed read the window shows none.
    m_Data.FreeResults();
    ThdFreqFileContents c;
    const ThdFreqReadStatus status = ReadThdFreqFile(path, c);
    switch (status) {
    case ThdFreqReadStatus::OpenFailed: Message("Failure opening thd file: " + path); break;
    case ThdFreqReadStatus::BadMagic: Message("Invalid thd file: " + path); break;
    case ThdFreqReadStatus::NoData: Message("File contains no thd data: " + path); break;
    case ThdFreqReadStatus::OutOfMemory: Message("Out of Memory"); break;
    case ThdFreqReadStatus::ReadFailed: Message("Error reading thd file: " + path); break;
    case ThdFreqReadStatus::Ok: break;
    }
    if (status != ThdFreqReadStatus::Ok) {
        RefreshPlot();
        return false;
    }
    ThdFreqSettings& s = Settings();
    // A file with another accepted magic is shown as THD+N, whatever its ThdOnly field holds.
    s.THD_only = c.Magic == kThdFileMagic && c.ThdOnly != 0;
    // Values that are not positive leave the current setting alone. The stop frequency and the
    // plot bottom must also fit the file's own start and top: 20 and 20000 are both taken, while a
    // stop of 0 keeps the present one.
    if (c.StartFreq > 0.0f) s.StartFreq = c.StartFreq;
    if (c.StopFreq > 0.0f && c.StopFreq > c.StartFreq) s.StopFreq = c.StopFreq;
    if (c.PlotTop > 0.0f) s.PlotTop = c.PlotTop;
    if (c.PlotBottom > 0.0f && c.PlotBottom < c.PlotTop) s.PlotBottom = c.PlotBottom;
    if (!m_Data.SetResults(c.Count, c.Left.data(), c.Right.empty() ? nullptr : c.Right.data())) {
        Message("Out of Memory");
        RefreshPlot();
        return false;
    }
    // Must precede RefreshPlot, which chooses one or two panes from it.
    s.NumChannels = c.Right.empty() ? 1 : 2;
    m_FileName = path;
    RefreshPlot();
    return true;
}

bool TTHDFreq::SaveFile(const char* name) {
    if (!m_Data.HasResults() || !name || !*name) return false;
    const std::string path = FullResultPath(name);
    const ThdFreqSettings& s = Settings();
    ThdFreqFileContents c;
    c.Count = m_Data.m_Count;
    c.ThdOnly = s.THD_only;
    c.StartFreq = s.StartFreq;
    c.StopFreq = s.StopFreq;
    c.PlotTop = s.PlotTop;
    c.PlotBottom = s.PlotBottom;
    c.Left.assign(m_Data.m_pLeft.get(), m_Data.m_pLeft.get() + c.Count);
    // An empty Right marks a one-channel file; LoadFile relies on the same convention.
    if (m_Data.m_pRight) c.Right.assign(m_Data.m_pRight.get(), m_Data.m_pRight.get() + c.Count);
    switch (WriteThdFreqFile(path, c)) {
    case ThdFreqWriteStatus::CreateFailed:
        platform::ShowMessageBox("Failure creating thd file", "", platform::MessageBoxIcon::None);
        return false;
    case ThdFreqWriteStatus::WriteFailed: Message("Error writing thd file."); return false;
    case ThdFreqWriteStatus::Ok: break;
    }
    // Reached only after a successful write, so a failed save keeps the results marked as changed.
    m_bDataChanged = 0;
    m_FileName = path;
    RefreshPlot();
    return true;
}

void TTHDFreq::OnLoad() {
    // Loading replaces the results, so unsaved ones are asked about first; a refusal ends the
    // command before the file dialog opens.
    if (m_bDataChanged && !QueryClose()) return;
    const std::string path = AskResultFile(ThdFileRequest(false), false);
    if (!path.empty()) LoadFile(path.c_str());
}

void TTHDFreq::OnSave() {
    if (!m_Data.HasResults()) return;
    const std::string path = AskResultFile(ThdFileRequest(true), true);
    if (!path.empty()) SaveFile(path.c_str());
}

void TTHDFreq::Print(bool withDialogs) {
    // Without dialogs (the command server): at once, on the last-used or the default printer.
    m_Actions.PrintUtilityWindow(*this, Settings().THD_only ? "THD vs Frequency Plot" : "THD+N vs Frequency Plot", {},
                                 withDialogs);
}

void TTHDFreq::OnOptions() {
    // The dialog edits a copy, so cancelling leaves the live settings as they were.
    ThdFreqSettings copy = Settings();
    std::string folder = GetFolder(m_WorkingPaths, kThdFolder);
    CTHDFreqOptionsDialog dialog(copy, m_Fft.Format.SamplingRate, folder, Window());
    const bool accepted = dialog.DoModal() == 1;
    // The folder is stored even when the dialog was cancelled; only the settings depend on
    // acceptance.
    SetFolder(m_WorkingPaths, kThdFolder, folder);
    if (!accepted) return;
    Settings() = copy;
    RefreshPlot();
}

// ---- limits

std::unique_ptr<TOverlayData> TTHDFreq::ReadLimit(int channel) const {
    const ThdFreqSettings& s = Settings();
    const bool enabled = channel == 0 ? s.LimitEnableA : s.LimitEnableB;
    const char* name = channel == 0 ? s.LimitFilenameA : s.LimitFilenameB;
    if (!enabled || !name[0]) return nullptr;
    // Plain frequency/level pairs, spline on, no offset; a name without a folder is looked up
    // in the overlay folder.
    return std::make_unique<TOverlayData>(0.0f, std::string(name), 0, false, false);
}

int TTHDFreq::CompareWithLimitFile(int channel) {
    // This first pass, against a limit of 0, only finds out whether the channel has results. Its
    // other outcomes are ignored, and no file is read for an empty channel, which therefore gives
    // -1 even when its limit is off too.
    if (m_Data.CompareWithLimit(channel, [](float) { return 0.0f; }) == -1) return -1;
    const std::unique_ptr<TOverlayData> limit = ReadLimit(channel);
    // Null means off or unnamed; an object with m_bError set means the file could not be used.
    if (!limit || limit->m_bError) return -2;
    return m_Data.CompareWithLimit(channel, [&](float f) { return limit->LevelAt(f); });
}
