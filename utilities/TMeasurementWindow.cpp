// The measurement windows' shared part: the Esc key, the strip's controls, the run's steps on the
// frame's ports, the held-off input, the result files' folder and dialogs, the close query.
#include "utilities/TMeasurementWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <vector>

#include "audio/SoundPorts.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "platform/core/FileDialogService.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PlotWindow.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/UserInputBlock.h"
#include "utilities/UtilityWindowActions.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/SampleForm.h"
#include "wavedata/TSampleBlock.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/TWaveData.h"

namespace {

constexpr const char* kInputFailure = "Failure opening sound card for input";
constexpr const char* kOutputFailure = "Failure opening Sound Card for output.";
constexpr const char* kSourceFailure = "Failure Playing signal through Sound Card";
// Frames in each of the input port's recording buffers.
constexpr int32_t kInputBufferFrames = 8192;
// Newest frames a level reading looks at.
constexpr int32_t kMeterFrames = 2048;

}  // namespace

// Passes the Esc key of the window (or of any of its controls) on as the window's character.
class TMeasurementWindow::KeyWatch : public QObject {
public:
    explicit KeyWatch(TMeasurementWindow& view) : m_View(view) {}

protected:
    // Returning true ends the key's way here, so the control that had the focus does not act on
    // Esc as well. Whether a run is there to cancel is left to OnChar.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_View.OnChar(27);
            return true;
        }
        return false;
    }

private:
    TMeasurementWindow& m_View;
};

TMeasurementWindow::TMeasurementWindow(const UtilityWindowContext& context, int pollTimer,
                                       const char* changedQuestion, DataFolder folder, PortRelease release)
    : m_Actions(context.actions),
      m_Ports(context.ports),
      m_Fft(context.fft),
      m_DataPaths(context.dataPaths),
      m_WorkingPaths(context.workingPaths),
      m_PollTimer(pollTimer),
      m_ChangedQuestion(changedQuestion),
      m_Folder(folder),
      m_PortRelease(release) {
    m_pActions = &context.plotActions;
    // The timer service calls back into this object, and OnTimer is the derived window's. No timer
    // is started here, while the derived part does not exist yet.
    m_pTimers = platform::MakeTimerService([this](int id) { OnTimer(id); });
}

TMeasurementWindow::~TMeasurementWindow() {
    if (platform::PlotWindow* window = Window()) {
        // The filter is taken off before its owner, m_pKeyWatch, is destroyed with the members.
        if (m_pKeyWatch) window->removeEventFilter(m_pKeyWatch.get());
        // The buttons' click handlers hold a pointer to this object, so the controls must go with
        // it even if the plot window lives on. The scroll bar is the plot window's own and stays.
        // findChildren returns a list of its own, so deleting children inside the loop does not
        // disturb it.
        for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child != window->ScrollBar()) delete child;
    }
}

void TMeasurementWindow::LetGoOfFrame() {
    // The poll stops first, so that no tick reaches a window that is being taken apart.
    if (m_pTimers) m_pTimers->KillTimer(m_PollTimer);
    // The ports go on reading and writing the buffers until they are told: before the buffers go.
    ReleasePorts();
    if (m_bMeasuring) m_Actions.SetMeasurementRunning(false);
    ReleaseUserInput();
}

void TMeasurementWindow::OnChar(int key) {
    // A reference to the derived window's flag: setting it here is what an analysis polling that
    // flag sees.
    uint8_t& cancel = CancelFlag();
    if (key != 27 || !m_bMeasuring || cancel) return;
    // Set before the abort, so that another Esc arriving during AbortMeasurement, or after it
    // while the flag still stands, is ignored.
    cancel = 1;
    AbortMeasurement();
}

// ---- the controls

bool TMeasurementWindow::WatchWindowKeys() {
    platform::PlotWindow* window = Window();
    if (!window) return false;
    window->setFocusPolicy(Qt::StrongFocus);
    // From here on WatchKeys has a filter to install. A control made before this call gets none,
    // and nothing reports it.
    m_pKeyWatch = std::make_unique<KeyWatch>(*this);
    window->installEventFilter(m_pKeyWatch.get());
    return true;
}

void TMeasurementWindow::WatchKeys(QObject* object) {
    if (object && m_pKeyWatch) object->installEventFilter(m_pKeyWatch.get());
}

QPushButton* TMeasurementWindow::MakeButton(int id, const char* text) {
    platform::PlotWindow* window = Window();
    auto* button = new QPushButton(QString::fromUtf8(text), window);
    button->setObjectName(QString::number(id));
    button->setFont(platform::ResolveFont(m_ReadoutFont));
    WatchKeys(button);
    // The plot window is the connection's context, so the connection ends with that window; the
    // destructor deletes the button before the captured pointer goes stale.
    QObject::connect(button, &QPushButton::clicked, window, [this, id] { OnCommand(id); });
    button->show();
    return button;
}

QProgressBar* TMeasurementWindow::MakeProgressBar(int id) {
    // Unlike a button, the bar is neither shown nor watched for Esc here. Qt keeps a child added
    // to an already visible window hidden until show() is called, so that is the caller's step.
    auto* bar = new QProgressBar(Window());
    bar->setObjectName(QString::number(id));
    bar->setTextVisible(false);
    bar->setFont(platform::ResolveFont(m_ReadoutFont));
    return bar;
}

void TMeasurementWindow::Activate(bool focus) {
    platform::PlotWindow* window = Window();
    if (!window) return;
    // A window that is not in an MDI area skips this step and can still take the focus.
    if (QMdiSubWindow* sub = window->SubWindow(); sub && sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
    if (focus) window->setFocus();
}

void TMeasurementWindow::DrawCaption(platform::Canvas& dc, const platform::PixelRect& band) {
    if (!Window()) return;
    // Save and Restore keep the font, colour and alignment set here from reaching whatever is
    // drawn next on the same canvas.
    dc.Save();
    // The band is filled first because the text has a transparent background: without it an older,
    // longer caption would show behind the new one.
    dc.FillRect(band, platform::SystemColour(platform::SystemColourRole::ButtonFace));
    dc.SetFont(m_ReadoutFont);
    dc.SetTextColour(0x000000);
    dc.SetBackTransparent(true);
    dc.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
    dc.TextOut(band.left, band.top, m_ProgressCaption, &band);
    dc.Restore();
}

void TMeasurementWindow::DrawWatermark(platform::Canvas& dc, const platform::PixelRect& rect,
                                       const platform::PixelRect& update) {
    const uint8_t shown = m_bShowLogo;
    // The base goes by this flag, so it is raised for the one call and then put back, leaving the
    // window's own setting unchanged.
    m_bShowLogo = 1;
    TPlotBase::DrawWatermark(dc, rect, update);
    m_bShowLogo = shown;
}

void TMeasurementWindow::OnSize(int type, int cx, int cy) {
    TPlotBase::OnSize(type, cx, cy);
    // m_bBuilding starts at 1, so size changes that arrive while the window is still being put
    // together do not redraw a half-made plot.
    if (!m_bBuilding) RefreshPlot();
}

// ---- the run on the frame's ports

void TMeasurementWindow::TakeOverPorts() {
    m_Actions.StopRunAndGenerator();
    // The ports are about to be remade: none may still play or record the last run's buffers.
    ReleasePorts();
    m_Ports.Delete();
}

void TMeasurementWindow::ReleasePorts() {
    if (!m_bPortsInUse) return;
    // Cleared before the ports are touched, so a nested or repeated call, such as an abort
    // followed by the window's end, returns at once.
    m_bPortsInUse = 0;
    // Exactly one of the two order tests holds, so the output is released once, either before or
    // after the input.
    if (m_PortRelease == PortRelease::OutputFirst) m_Ports.ReleaseOutput();
    m_Ports.ReleaseInput();
    if (m_PortRelease == PortRelease::InputFirst) m_Ports.ReleaseOutput();
}

bool TMeasurementWindow::RecordThroughInput(const TWaveFormat& format, TWaveData* recording, bool reopen) {
    TSoundInput& input = m_Ports.AcquireInput();
    if (reopen) input.Close();
    if (!input.Open(format)) {
        platform::ShowErrorMessage(kInputFailure);
        return false;
    }
    // Set before the buffers are handed over: if PrepareBuffers fails part way, ReleasePorts still
    // closes the port. The recording must stay alive until then.
    m_bPortsInUse = 1;
    // A port that cannot take its buffers has said why.
    return input.PrepareBuffers(recording, kInputBufferFrames);
}

bool TMeasurementWindow::PlayThroughOutput(TWaveData* signal) {
    TSoundOutput* output = m_Ports.AcquireOutput(signal->m_Format);
    if (!output) {
        platform::ShowErrorMessage(kOutputFailure);
        return false;
    }
    // As with the input, the port counts as in use before it is given the signal, so a refused
    // signal still leads to a release. The signal must outlive the playing.
    m_bPortsInUse = 1;
    if (!output->SetSource(signal, false, 0, -1)) {
        platform::ShowErrorMessage(kSourceFailure);
        return false;
    }
    return true;
}

bool TMeasurementWindow::StartPorts() {
    TSoundInput* input = m_Ports.Input();
    TSoundOutput* output = m_Ports.Output();
    // Without an input port there is nothing to start, and this counts as success.
    if (!input) return true;
    // One callback driver runs both directions: starting the input starts the output too.
    bool started = input->Start();
    // With separate drivers the output starts only once the input is running, so the recording is
    // already under way when the signal begins.
    if (started && output && !m_Ports.UsesCallbackDriver()) started = output->Start();
    return started;
}

void TMeasurementWindow::ReadInputLevels(const TWaveFormat& format, int channels, int* levels) {
    const TSoundInput* input = m_Ports.Input();
    if (!input) return;
    std::vector<float> left(kMeterFrames), right(kMeterFrames);
    // The right channel is asked for only when there are exactly two channels. When nothing can be
    // read, the caller's levels stay as they were.
    if (!input->GetLatestSamples(kMeterFrames, left.data(), channels == 2 ? right.data() : nullptr)) return;
    TWaveFormat one = format;
    // A one-channel version of the format, so that consecutive samples lie BytesPerSample apart in
    // the block below.
    one.Set(one.SamplingRate, 1, one.BytesPerSample, one.IsFloat != 0);
    for (int c = 0; c < channels; ++c) {
        TSampleBlock block(kMeterFrames, one, 1, false);
        // Without memory for the block this channel keeps its old level and the loop goes on to
        // the next.
        if (!block.m_pSamples) continue;
        const std::vector<float>& samples = c == 0 ? left : right;
        // The samples are encoded into the stored format first, so that the peak comes out in the
        // same units as one read from a recording in that format.
        for (int32_t i = 0; i < kMeterFrames; ++i)
            EncodeSampleClipped(block.m_pSamples + size_t(i) * one.BytesPerSample, one, samples[size_t(i)]);
        levels[c] = block.PeakAbsolute();
    }
}

void TMeasurementWindow::BlockUserInput() {
    // A second call keeps the block already in place, so a single ReleaseUserInput always ends it.
    if (m_pInputBlock) return;
    platform::PlotWindow* window = Window();
    m_pInputBlock = std::make_unique<platform::UserInputBlock>(window ? window->OuterWindow() : nullptr);
}

void TMeasurementWindow::ReleaseUserInput() { m_pInputBlock.reset(); }

void TMeasurementWindow::SetFrameRunning(bool running, int statusbarPart) {
    m_Actions.SetMeasurementRunning(running);
    m_Actions.RefreshStatusbar(statusbarPart);
}

// ---- result files and closing

std::string TMeasurementWindow::FullResultPath(const char* name) const {
    const std::string text = name ? name : "";
    // Short names and absolute paths pass unchanged: "abc" stays "abc", while "room.txt" becomes
    // the result folder, a slash and "room.txt". A null name counts as empty.
    if (text.size() <= 3 || text[0] == '/') return text;
    return GetFolder(m_DataPaths, m_Folder) + "/" + text;
}

std::string TMeasurementWindow::AskResultFile(platform::FileDialogRequest request, bool save) {
    // The dialogs use the working paths, whereas FullResultPath uses the data paths, so browsing
    // elsewhere does not change where bare names are looked up. The request is a copy, so the
    // caller's stays as it was.
    request.initialFolder = GetFolder(m_WorkingPaths, m_Folder);
    request.promptOverwrite = save;
    const std::string path = save ? platform::AskSaveFileName(request) : platform::AskOpenFileName(request);
    // A cancelled dialog returns an empty path and must not move the remembered folder.
    if (!path.empty()) SetFolder(m_WorkingPaths, m_Folder, ExtractFolder(path));
    return path;
}

bool TMeasurementWindow::QueryClose() {
    if (!m_bDataChanged || !PromptsToSave()) return true;
    const platform::MessageBoxAnswer answer =
        platform::ShowMessageBox(m_ChangedQuestion, platform::kProductTitle, platform::MessageBoxIcon::Warning,
                                 platform::MessageBoxButtons::YesNoCancel);
    if (answer == platform::MessageBoxAnswer::Yes) {
        OnSave();
        m_bDataChanged = 0;
        return true;
    }
    // After No the flag is cleared, so a further close query does not ask again, and the name goes
    // too, since an empty one stands for unsaved data.
    if (answer == platform::MessageBoxAnswer::No) {
        m_bDataChanged = 0;
        m_FileName.clear();
        return true;
    }
    return false;
}

void TMeasurementWindow::OnClose() {
    // The flag is tested here as well, so a derived QueryClose is called only when there is
    // changed data.
    if (m_bDataChanged && !QueryClose()) return;
    m_Actions.OnClosingUtility(this);
}
