/*
 * Runs the signal generator's window: it edits two channels' settings, has a background thread
 * build them into one wave buffer and plays that buffer through an output port. An edit on the
 * panel requests an abort of the build under way, stops the output, changes the settings and
 * starts a new build. The thread's end report is queued to the GUI thread, where FinishBuild takes
 * the result and exchanges the buffer. m_PendingBuild is non-zero while a build waits to be taken,
 * and m_bRunning chooses between the idle and the running layout. The port holds a plain pointer
 * to the buffer, so it must go before the buffer does.
 */
#include "audio/CSigGen.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QMetaObject>
#include <QPaintEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyleOptionComplex>
#include <algorithm>
#include <cmath>
#include <limits>

#include "analysis/FftSettings.h"
#include "app/CStatusbar.h"
#include "app/DataPaths.h"
#include "audio/CDTMF.h"
#include "audio/CFreqStep.h"
#include "audio/CFreqSweep.h"
#include "audio/CIMDtones.h"
#include "audio/CLevelSweep.h"
#include "audio/CNoiseBurst.h"
#include "audio/CPulse.h"
#include "audio/CSawtooth.h"
#include "audio/CSigGenOutputLevelDlg.h"
#include "audio/CSquare.h"
#include "audio/CToneBurst.h"
#include "audio/CTones.h"
#include "audio/CTriangular.h"
#include "audio/CUserWaveDialog.h"
#include "audio/DeviceSettings.h"
#include "audio/GeneratorCodes.h"
#include "audio/MultitoneKeys.h"
#include "audio/SoundPorts.h"
#include "audio/TSoundInput.h"
#include "audio/TSoundOutput.h"
#include "audio/WaveformBuilder.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/FileSystem.h"
#include "platform/core/MainWindow.h"
#include "platform/core/MessageBoxCollector.h"
#include "platform/core/MessageBoxService.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasFont.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/UtilityWindowActions.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/TWaveFile.h"

namespace {

constexpr const char* kIdleCaption = "Signal Generator";
constexpr const char* kBuildingCaption = "Building Waveform...";
const platform::FontSpec kPanelFont{"Arial", 15};

// The waveform lists' items in their order; each item's data is its code.
constexpr int kListOrder[] = {kWaveWhiteNoise,  kWavePinkNoise,  kWaveNoiseBurst, kWaveTone1kHz, kWaveMultipleTones,
                              kWaveToneBurst,   kWaveImdTones,   kWaveFreqSweep,  kWaveFreqStep, kWaveLevelSweep,
                              kWaveSawtooth,    kWaveTriangular, kWavePulse,      kWaveSquare,   kWaveDtmf,
                              kWaveDigitalZero, kWaveUserDefined};

struct Placement {
    int x, y, width, height;
};
constexpr Placement kRunIdle{4, 4, 106, 26};
// Shares its corner with Run; LayoutPanel shows one of the two and hides the other.
constexpr Placement kStopButton{4, 4, 42, 26};
constexpr Placement kLevelButton{116, 4, 90, 26};
// Indexed by channel, 0 for left and 1 for right, as are the Details buttons. LayoutPanel cuts the
// height of 400 to kListFieldHeight.
constexpr Placement kLists[2] = {{20, 36, 90, 400}, {20, 64, 90, 400}};
constexpr Placement kDetailsButtons[2] = {{116, 36, 90, 23}, {116, 64, 90, 23}};
// A list's closed part; its drop-down part reaches the list's full height.
constexpr int kListFieldHeight = 26;

void Place(QWidget* w, const Placement& p) { w->setGeometry(p.x, p.y, p.width, p.height); }

// The lists' text reaches from just inside their frame to their arrow: in 90 pixels the usual
// margins would cut off even the default waveform's name.
class ListFieldStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        const QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        // Other controls, and the other parts of a combo box, keep the base style's rectangle.
        if (control != CC_ComboBox || sub != SC_ComboBoxEditField) return rect;
        const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
        // With the option's left edge at 0 and the arrow at 70, the field starts at 2 and is 68
        // wide, so it ends right before the arrow.
        return QRect(option->rect.left() + 2, rect.top(), arrow.left() - option->rect.left() - 2, rect.height());
    }
};

// Shows boxes that were gathered earlier, in their order: those a build brought back in its result
// and those collected while a wave file was written.
void ShowMessages(const std::vector<platform::MessageBoxRequest>& boxes) {
    for (const platform::MessageBoxRequest& box : boxes) platform::ShowMessageBox(box);
}

}  // namespace

// A handler that starts a build when it ends (or may end without one, as the level dialog's
// Cancel): a build that an abort cut short meanwhile is started again at its end, not at once.
class CSigGen::EditScope {
public:
    // A depth and not a flag, so that scopes may nest; FinishBuild defers its restart while the
    // depth is above zero.
    explicit EditScope(CSigGen& window) : m_Window(window) { ++m_Window.m_EditDepth; }
    ~EditScope() {
        // Just the outermost scope acts, and just when FinishBuild has left a restart to it. If
        // the level dialog is cancelled after its abort was taken during the dialog, this is where
        // the old settings get their build again.
        if (--m_Window.m_EditDepth > 0 || !m_Window.m_bRebuildWanted) return;
        m_Window.m_bRebuildWanted = false;
        // A handler that has already started its own build needs no second one.
        if (!m_Window.IsBuilding()) m_Window.StartBuildThread();
    }
    // A copy would lower the depth twice.
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    CSigGen& m_Window;
};

// While the window hides, disables or refills its controls, Qt moves the focus on by itself.
class CSigGen::QuietFocus {
public:
    // Counted because the scopes nest: FinishBuild holds one while it calls LayoutPanel or
    // StartBuildThread, which open their own. While the count is above zero, eventFilter ignores
    // focus entering the right list.
    explicit QuietFocus(CSigGen& window) : m_Window(window) { ++m_Window.m_QuietFocus; }
    ~QuietFocus() { --m_Window.m_QuietFocus; }
    QuietFocus(const QuietFocus&) = delete;
    QuietFocus& operator=(const QuietFocus&) = delete;

private:
    CSigGen& m_Window;
};

CSigGen::CSigGen(const UtilityWindowContext& context, GeneratorSettings& settings, int left, int top)
    : QWidget(context.parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      m_Actions(context.actions),
      m_Ports(context.ports),
      m_Fft(context.fft),
      m_DataPaths(context.dataPaths),
      m_WorkingPaths(context.workingPaths),
      m_Settings(settings) {
    setWindowTitle(QStringLiteral("SigGen"));
    // paintEvent fills the whole area, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // ChannelLocked and paintEvent read the channel count, and CreatePanel fills the lists before
    // its first UpdateFormat call, so the count is needed from the start.
    m_Format.NumChannels = m_Fft.Format.NumChannels;
    m_pTimers = platform::MakeTimerService([this](int id) { OnTimer(id); });
    m_pPlacement = std::make_unique<platform::WidgetPlacement>(this, this);
    // The rectangle is given by its edges, not by a position and a size.
    platform::PlaceWindow(*this, {left, top, left + kIdleWidth, top + kIdleHeight});

    // The build thread's reports come to this window's queue; the progress goes on to the
    // status bar from there, so that no report can reach a bar that has gone.
    auto progress = [this](int percent) {
        // exchange returns the percentage reported before, so a repeated value posts nothing: 41,
        // 41, 42 queues two updates.
        if (m_LastPercent.exchange(percent) == percent) return;
        QMetaObject::invokeMethod(
            this, [this, percent] { SendToStatusbar(CStatusbar::kSetProgressMessage, unsigned(percent)); },
            Qt::QueuedConnection);
    };
    // The build's number travels with the report, so that OnBuildDone can tell a late report from
    // the current one.
    auto end = [this](uint32_t number) {
        QMetaObject::invokeMethod(
            this, [this, number] { OnBuildDone(number); }, Qt::QueuedConnection);
    };
    m_pBuildThread = std::make_unique<WaveformBuildThread>(progress, end);
}

CSigGen::~CSigGen() {
    // The thread goes first because its callbacks use this window; the port goes in the body,
    // while the signal it plays still exists.
    m_pBuildThread.reset();  // raises the abort request and waits for the build
    m_pTimers->KillTimer(kOneShotTimer);
    DeleteOutputPort();
}

QWidget* CSigGen::Control(int id) const { return platform::FindControl(this, id); }

// An index other than 1 gives the left channel.
GeneratorChannelSettings& CSigGen::Channel(int channel) {
    return channel == 1 ? m_Settings.Right : m_Settings.Left;
}

// The right channel cannot be chosen while it plays the left one's signal, or in mono.
bool CSigGen::ChannelLocked(int channel) const {
    return channel == 1 && (m_Format.NumChannels < 2 || m_Settings.LockSignalGeneratorChannels);
}

// Progress reports reach the status bar through the program's actions object, so this window keeps
// no pointer to the bar.
void CSigGen::SendToStatusbar(int message, unsigned value) {
    m_Actions.SendStatusbarProgress(message, value, false);
}

void CSigGen::RequestAbort() { m_pBuildThread->RequestAbort(); }

// ---- creation and layout -------------------------------------------------------------------

void CSigGen::CreatePanel() {
    const QFont font = platform::ResolveFont(kPanelFont);
    auto button = [&](int id, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setFont(font);
        b->setAutoDefault(false);
        platform::SetControlId(b, id);
        return b;
    };
    m_pRun = button(IDC_RUN, "Run");
    m_pStop = button(IDC_STOP, "Stop");
    m_pStop->hide();
    m_pLevel = button(IDC_LEVEL, "Level");
    auto* listStyle = new ListFieldStyle;
    // QWidget::setStyle does not take ownership, so the window is made the parent and deletes the
    // style that both lists share.
    listStyle->setParent(this);
    for (int ch = 0; ch < 2; ++ch) {
        m_pList[ch] = new QComboBox(this);
        m_pList[ch]->setStyle(listStyle);
        m_pList[ch]->setEditable(false);
        m_pList[ch]->setFont(font);
        // The popup has room for the whole list of waveforms without scrolling.
        m_pList[ch]->setMaxVisibleItems(int(std::size(kListOrder)));
        platform::SetControlId(m_pList[ch], ch == 0 ? IDC_LEFT_LIST : IDC_RIGHT_LIST);
        m_pDetails[ch] = button(ch == 0 ? IDC_LEFT_DETAILS : IDC_RIGHT_DETAILS, "Details");
    }
    // The right list alone is watched, because the left channel cannot be locked.
    m_pList[1]->installEventFilter(this);
    connect(m_pRun, &QPushButton::clicked, this, [this] { Start(); });
    connect(m_pStop, &QPushButton::clicked, this, [this] { StopOrStopAll(); });
    connect(m_pLevel, &QPushButton::clicked, this, [this] { OnLevel(); });
    for (int ch = 0; ch < 2; ++ch) {
        // activated comes from a user's choice and not from setCurrentIndex, so refilling a list
        // starts no edit. It also comes when the current item is picked again, which opens that
        // waveform's dialog once more.
        connect(m_pList[ch], &QComboBox::activated, this, [this, ch] { OnWaveformChange(ch); });
        connect(m_pDetails[ch], &QPushButton::clicked, this, [this, ch] { OnDetails(ch); });
    }
    setTabOrder(m_pRun, m_pLevel);
    setTabOrder(m_pLevel, m_pList[0]);
    setTabOrder(m_pList[0], m_pDetails[0]);
    setTabOrder(m_pDetails[0], m_pList[1]);
    setTabOrder(m_pList[1], m_pDetails[1]);

    FillWaveformList(0);
    FillWaveformList(1);
    m_pPinkNoise = PinkNoiseRecording::Load();
    // A failed load is reported, but the panel still opens and the builds are started with a null
    // recording.
    if (!m_pPinkNoise)
        platform::ShowMessageBox("Failure Loading Resources - insufficient memory.", kIdleCaption,
                                 platform::MessageBoxIcon::Error);
    UpdateFormat();
    StartBuildThread();

    platform::MainWindowService* main = platform::GetMainWindowService();
    if (main == nullptr || !main->IsMinimized()) show();
    // Until this is set, LayoutPanel and UpdateDetailsButtons return at once, so a resize event
    // during show does no layout; hence the explicit call that follows.
    m_bCreated = true;
    LayoutPanel();
}

void CSigGen::ResizeWindow(int width, int height) {
    // The layout's sizes are the window's with its frame: a window manager's frame counts in them.
    const QSize frame = frameGeometry().size() - size();
    // A width of 210 with a frame of 10 makes the inner width 200; the lower bound of 1 keeps the
    // size positive when the frame is larger than the size asked for.
    resize(std::max(1, width - frame.width()), std::max(1, height - frame.height()));
}

void CSigGen::LayoutPanel() {
    // ResizeWindow below can raise resizeEvent, which calls back into this method; the flag stops
    // that recursion.
    if (!m_bCreated || m_bLayingOut) return;
    const QuietFocus quiet(*this);
    m_bLayingOut = true;
    if (!m_bRunning) {
        Place(m_pRun, kRunIdle);
        Place(m_pStop, kStopButton);
        Place(m_pLevel, kLevelButton);
        for (int ch = 0; ch < 2; ++ch) {
            const Placement& list = kLists[ch];
            Place(m_pList[ch], {list.x, list.y, list.width, std::min(kListFieldHeight, list.height)});
            Place(m_pDetails[ch], kDetailsButtons[ch]);
        }
        for (QWidget* w : {static_cast<QWidget*>(m_pRun), static_cast<QWidget*>(m_pLevel),
                           static_cast<QWidget*>(m_pList[0]), static_cast<QWidget*>(m_pList[1]),
                           static_cast<QWidget*>(m_pDetails[0]), static_cast<QWidget*>(m_pDetails[1])})
            w->show();
        m_pStop->hide();
        // The caption keeps telling of a build under way until the build is taken.
        setWindowTitle(QString::fromUtf8(IsBuilding() ? kBuildingCaption : kIdleCaption));
        ResizeWindow(kIdleWidth, kIdleHeight);
    } else {
        m_Actions.SendStatusbarProgress(CStatusbar::kHideProgressMessage, 0, true);
        setWindowTitle(QString::fromUtf8(kIdleCaption));
        // StartBuildThread disables Stop, so it is enabled again here before it becomes the one
        // button on show.
        m_pStop->setEnabled(true);
        Place(m_pStop, kStopButton);
        m_pStop->show();
        for (QWidget* w : {static_cast<QWidget*>(m_pRun), static_cast<QWidget*>(m_pLevel),
                           static_cast<QWidget*>(m_pList[0]), static_cast<QWidget*>(m_pList[1]),
                           static_cast<QWidget*>(m_pDetails[0]), static_cast<QWidget*>(m_pDetails[1])})
            w->hide();
        // The running window has an empty caption; FinishBuild keeps to the same rule.
        setWindowTitle(QString());
        ResizeWindow(kRunningWidth, kRunningHeight);
    }
    // The channel letters belong to the idle layout, so a change of layout needs a repaint.
    update();
    UpdateDetailsButtons();
    m_bLayingOut = false;
}

void CSigGen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutPanel();
}

void CSigGen::paintEvent(QPaintEvent* event) {
    m_Backing.Paint(*this, *event, [this](platform::Canvas& canvas, const platform::PixelRect&) {
        // The whole canvas must be filled, because the opaque paint attribute leaves no background
        // from Qt.
        canvas.FillRect({0, 0, canvas.Width(), canvas.Height()},
                        platform::SystemColour(platform::SystemColourRole::ButtonFace));
        // The channel letters stand beside the lists, which the running layout hides.
        if (m_Format.NumChannels != 2 || m_bRunning) return;
        canvas.SetFont(kPanelFont);
        canvas.SetTextColour(platform::SystemColour(platform::SystemColourRole::ButtonText));
        canvas.SetBackTransparent(true);
        canvas.SetTextAlign(platform::TextHAlign::Left, platform::TextVAlign::Top);
        // The letters sit 4 pixels below the tops of their lists, at 36 and 64.
        canvas.TextOut(6, 40, "L");
        canvas.TextOut(6, 68, "R");
    });
}

void CSigGen::FillWaveformList(int channel) {
    QComboBox* list = m_pList[channel];
    // Before CreatePanel has made the lists there is nothing to fill.
    if (list == nullptr) return;
    const QSignalBlocker silent(list);
    const QuietFocus quiet(*this);
    list->clear();
    if (ChannelLocked(channel)) {
        // A locked channel gets this one entry, with -1 in place of a waveform code.
        list->addItem(QStringLiteral("N/A"), -1);
        list->setCurrentIndex(0);
    } else {
        for (int code : kListOrder) list->addItem(QString::fromUtf8(WaveformName(code)), code);
        // The waveform is looked up by its code, because the list's order is not the order of the
        // codes. A code that is not in the list gives -1, which leaves the field without a
        // selection.
        list->setCurrentIndex(list->findData(Channel(channel).SigType));
    }
    // A locked list stays enabled too: a disabled one could not take the focus, and the focus is
    // what brings up the explanation in OnRightListFocus.
    list->setEnabled(true);
}

void CSigGen::UpdateDetailsButtons() {
    if (!m_bCreated) return;
    const QuietFocus quiet(*this);
    m_pDetails[0]->setEnabled(WaveformHasSettingsDialog(Channel(0).SigType));
    // A locked right channel has no settings of its own to edit, whatever waveform its group still
    // holds.
    m_pDetails[1]->setEnabled(!ChannelLocked(1) && WaveformHasSettingsDialog(Channel(1).SigType));
}

// ---- builds ---------------------------------------------------------------------------------

void CSigGen::UpdateFormat() {
    // The generator's format is worked out again from its own settings, the analyzer's format, the
    // driver mode and the kind of input device. A build start and a settings dialog both do this
    // first, so neither uses a stale sampling rate.
    AnalyzerOutputSettings analyzer;
    analyzer.Format = m_Fft.Format;
    analyzer.SoundCardDriverMode = m_Ports.Device().SoundCardDriverMode;
    analyzer.InputIsDaqModule = m_Ports.InputIsDaqDevice();
    m_Format = WaveformBuilder::UpdateFormat(m_Settings, analyzer);
}

void CSigGen::StartBuildThread() {
    const QuietFocus quiet(*this);
    // Run and Stop stay disabled until FinishBuild takes a result that needs no restart.
    if (m_pRun != nullptr) m_pRun->setEnabled(false);
    if (m_pStop != nullptr) m_pStop->setEnabled(false);
    setWindowTitle(QString::fromUtf8(kBuildingCaption));
    SendToStatusbar(CStatusbar::kShowProgressMessage, 0);
    // Must come before the build copy is taken, which includes the format.
    UpdateFormat();
    // No percentage equals -1, so the first report of this build gets through even if it repeats
    // the last one of the build before.
    m_LastPercent.store(-1);
    // The assignment cannot come too late for the end report: that report is queued to this same
    // thread and is handled after control is back in an event loop.
    m_PendingBuild =
        m_pBuildThread->Start(WaveformBuilder::TakeBuildCopy(m_Settings, m_Format, m_pPinkNoise));
}

int CSigGen::OnBuildDone(uint32_t buildNumber) {
    // A report counts when it belongs to the build still waited for. If build 7 was replaced by
    // build 8, the queued report of 7 is dropped; so is one whose result WaitForBuild has already
    // taken, since m_PendingBuild is then 0.
    if (buildNumber != 0 && buildNumber == m_PendingBuild && m_pBuildThread->IsCurrentBuild(buildNumber)) FinishBuild();
    return 1;
}

// Returns true when the build is still busy after the wait, and false when none is pending any
// more. Callers therefore treat true as a reason to give up.
bool CSigGen::WaitForBuild() {
    // A loop, because FinishBuild may start another build, which then has to be waited for as
    // well. Inside an EditScope it starts none, and the loop ends.
    while (m_PendingBuild != 0) {
        if (m_pBuildThread->WaitForBuild(std::chrono::milliseconds(kBuildWaitMs))) return true;
        FinishBuild();  // may start the build again when an abort cut it short
    }
    return false;
}

void CSigGen::FinishBuild() {
    const QuietFocus quiet(*this);
    std::optional<SignalBuildResult> result = m_pBuildThread->TakeResult();
    // Cleared even when there is no result to take; otherwise WaitForBuild would keep waiting for
    // this build.
    m_PendingBuild = 0;
    if (!result) return;
    platform::DebugOutput("AfxBuildWaveform Ending\n");
    ShowMessages(result->Messages);
    // An aborted build leaves the old signal in place. Another outcome replaces it, even if the
    // build brought no signal.
    const bool replaced = result->Outcome != BuildOutcome::Aborted;
    if (replaced) {
        // The output may still play the buffer that goes now.
        if (m_pOutput) {
            DeleteOutputPort();
            // The timer belonged to the playback that has just ended.
            m_pTimers->KillTimer(kOneShotTimer);
            m_bRunning = false;
            LayoutPanel();
        }
        m_pSignal = std::move(result->Signal);
        // A missing signal gets length 0; StartOutput and SaveSignalAsWaveFile refuse to work
        // without one.
        m_SignalLength = m_pSignal ? result->Length : 0;
    }
    // An interrupted result has already been put in place above, but it is still followed by a new
    // build.
    if (result->Outcome == BuildOutcome::Aborted || result->Interrupted) {
        // Cut short with no newer build to replace it: the settings still want their signal.
        if (m_EditDepth > 0) {
            // The handler that is open may yet change the settings, so the restart is left to the
            // end of its EditScope.
            m_bRebuildWanted = true;
        } else {
            StartBuildThread();
            // The new build keeps Run and Stop disabled and the building caption on show, so the
            // steps below must not run.
            return;
        }
    }
    setWindowTitle(QString::fromUtf8(m_bRunning ? "" : kIdleCaption));
    if (m_pRun != nullptr) m_pRun->setEnabled(true);
    if (m_pStop != nullptr) m_pStop->setEnabled(true);
    UpdateDetailsButtons();
    SendToStatusbar(CStatusbar::kHideProgressMessage, 0);
}

void CSigGen::Rebuild() {
    RequestAbort();
    StopOrStopAll();
    StartBuildThread();
    // StartBuildThread has refreshed the format by now, so a change in the channel count or the
    // lock shows in the lists: the right one turns to N/A or gets its waveforms back.
    FillWaveformList(0);
    FillWaveformList(1);
    UpdateDetailsButtons();
    update();
}

// ---- output ---------------------------------------------------------------------------------

void CSigGen::DeleteOutputPort() {
    // Callable without a port, so callers need not check first.
    if (!m_pOutput) return;
    m_pOutput->Stop();
    m_pOutput.reset();
}

void CSigGen::Start() {
    // Nothing happens when the output already runs or the build is not ready within the wait.
    if (m_bRunning || WaitForBuild()) return;
    SendToStatusbar(CStatusbar::kHideProgressMessage, 0);
    setWindowTitle(QString::fromUtf8(kIdleCaption));
    // Set before the output starts, so that LayoutPanel brings up the running layout; if
    // StartOutput then fails, the flag falls back and the idle layout returns.
    m_bRunning = true;
    LayoutPanel();
    m_bRunning = StartOutput();
    if (!m_bRunning) LayoutPanel();
}

bool CSigGen::StartOutput() {
    // The last build brought no signal, so there is nothing to play.
    if (!m_pSignal) return false;
    const DeviceSettings& device = m_Ports.Device();
    if (device.SoundCardDriverMode == kDriverCallback && m_Actions.IsRunning()) {
        platform::ShowMessageBox(
            "JACK driver mode - the signal generator cannot start while the analyzer is running.  Please stop and "
            "restart the main analyzer.",
            platform::kProductTitle, platform::MessageBoxIcon::Information);
        return false;
    }
    // A start makes a new port, so one left from before is stopped and released first.
    DeleteOutputPort();
    m_pOutput = m_Ports.MakeOutput();
    // The port plays the buffer in its own format, which differs from the analyzer's for a user
    // file of another rate or width and for a float analyzer format.
    const TWaveFormat format = m_pSignal->GetFormat();
    if (!m_pOutput->Open(format)) {
        platform::ShowMessageBox("Signal Generator: Failure opening sound card.", platform::kProductTitle,
                                 platform::MessageBoxIcon::Error);
        return false;
    }
    // Opening alone is not enough: the device must also accept the buffer's format, and a user
    // file can bring a rate of its own.
    if (!m_pOutput->CheckFormat(format)) {
        platform::ShowMessageBox(
            "Signal Generator: The Sampling Rate of the user defined wave file is not supported by your sound card.  "
            "Please check the device options.",
            platform::kProductTitle, platform::MessageBoxIcon::Error);
        return false;
    }

    const GeneratorChannelSettings& left = m_Settings.Left;
    bool loop = true;
    // Both channels lie in one buffer, so the left channel's settings alone decide whether it
    // repeats. The flags differ in sense: pulse, sweep and step play once when theirs is 1, while
    // DTMF and the user's wave repeat when theirs is not 0. Other waveforms loop.
    switch (left.SigType) {
    case kWavePulse: loop = left.Pulse.OneShotFlag != 1; break;
    case kWaveDtmf: loop = left.DTMF.RepeatFlag != 0; break;
    case kWaveFreqSweep: loop = left.FreqSweep.SingleSweepFlag != 1; break;
    case kWaveFreqStep: loop = left.FreqStep.SingleStepFlag != 1; break;
    case kWaveUserDefined: loop = left.UserDefined.RepeatFlag != 0; break;
    default: break;
    }
    // The buffer may have been played before, so reading starts again from its beginning.
    m_pSignal->Rewind();
    // The port gets a plain pointer while m_pSignal keeps the ownership; this is why FinishBuild
    // deletes the port before it exchanges the signal.
    m_pOutput->SetSource(m_pSignal.get(), loop, -1, -1);
    m_pOutput->Start();
    if (!loop) {
        const uint32_t rate = m_pSignal->GetFormat().SamplingRate;
        const float seconds = rate != 0 ? float(m_pSignal->GetLength()) / float(rate) : 0.0f;
        // The output is stopped 100 ms after the signal's computed end: 88200 frames at 44100 Hz
        // last 2 seconds, so the timer is set to 2100 ms.
        m_pTimers->SetTimer(kOneShotTimer, static_cast<unsigned>(seconds * 1000.0f + 100.0f));
    }
    return true;
}

void CSigGen::Stop() {
    // While a build is under way nothing is touched here; FinishBuild removes the output itself
    // when it replaces the signal.
    if (IsBuilding()) return;
    // A one-shot timer left running would later stop a signal started meanwhile.
    m_pTimers->KillTimer(kOneShotTimer);
    // Stopping without a port is harmless, so this also serves handlers that stop before an edit
    // whether or not a signal plays.
    DeleteOutputPort();
    m_bRunning = false;
    LayoutPanel();
}

void CSigGen::StopOrStopAll() {
    // In callback driver mode with the analyzer running, the stop goes to the whole program and
    // not just to this window.
    if (m_Ports.Device().SoundCardDriverMode == kDriverCallback && m_Actions.IsRunning()) {
        m_Actions.OnStop();
    } else {
        Stop();
    }
}

void CSigGen::OnTimer(int id) {
    if (id != kOneShotTimer) return;
    // Killed here too, because Stop returns before its own KillTimer while a build is under way.
    m_pTimers->KillTimer(kOneShotTimer);
    StopOrStopAll();
}

// ---- the controls ---------------------------------------------------------------------------

bool CSigGen::EditWaveformSettings(GeneratorChannelSettings& channel) {
    // Returns true when the dialog was accepted or the waveform has none, and false on Cancel. The
    // output is stopped before the settings can change.
    StopOrStopAll();
    UpdateFormat();
    // Half the sampling rate, for example 24000 for 48000 Hz; the dialogs that take a frequency
    // limit get this value.
    const int nyquist = int(m_Format.SamplingRate / 2);
    // Apart from the tones dialog, the dialogs get a pointer into the channel's own settings, so
    // an accepted edit is in place as soon as DoModal returns.
    std::unique_ptr<CGeneratorDialog> dialog;
    MultitoneSettings tones = channel.Tones;  // the tones dialog edits a copy
    switch (channel.SigType) {
    case kWaveNoiseBurst: dialog = std::make_unique<CNoiseBurst>(&channel.NoiseBurst, this); break;
    case kWaveMultipleTones:
        dialog = std::make_unique<CTones>(&tones, nyquist, &m_WorkingPaths, this);
        break;
    case kWaveToneBurst: dialog = std::make_unique<CToneBurst>(&channel.ToneBurst, nyquist, this); break;
    case kWaveImdTones: dialog = std::make_unique<CIMDtones>(&channel.IMD, nyquist, this); break;
    case kWaveFreqSweep: dialog = std::make_unique<CFreqSweep>(&channel.FreqSweep, nyquist, this); break;
    case kWaveLevelSweep: dialog = std::make_unique<CLevelSweep>(&channel.LevelSweep, nyquist, this); break;
    case kWaveSawtooth: dialog = std::make_unique<CSawtooth>(&channel.Sawtooth, nyquist, this); break;
    case kWaveTriangular: dialog = std::make_unique<CTriangular>(&channel.Triangular, nyquist, this); break;
    case kWavePulse: dialog = std::make_unique<CPulse>(&channel.Pulse, nyquist, this); break;
    case kWaveSquare: dialog = std::make_unique<CSquare>(&channel.Square, nyquist, this); break;
    case kWaveUserDefined:
        dialog =
            std::make_unique<CUserWaveDialog>(&channel.UserDefined, GetFolder(m_DataPaths, kWaveFolder), this);
        break;
    case kWaveDtmf: dialog = std::make_unique<CDTMF>(&channel.DTMF, this); break;
    case kWaveFreqStep: dialog = std::make_unique<CFreqStep>(&channel.FreqStep, nyquist, this); break;
    default: return true;  // no settings
    }
    // The dialog runs its own event loop, so the end of an aborted build can be handled while it
    // is open. The callers hold an EditScope to keep that from starting a build in the middle of
    // the edit.
    const bool ok = dialog->DoModal() == QDialog::Accepted;
    // The edited copy replaces the channel's tones on OK; after Cancel it is simply dropped.
    if (ok && channel.SigType == kWaveMultipleTones) channel.Tones = tones;
    return ok;
}

void CSigGen::OnWaveformChange(int channel) {
    RequestAbort();
    const GeneratorSettings& record = m_Settings;
    // A locked right channel takes no choice. No EditScope is open yet, so FinishBuild itself
    // restarts a build that the abort above cut short.
    if (channel == 1 && (m_Fft.Format.NumChannels == 1 || record.LockSignalGeneratorChannels)) return;
    EditScope scope(*this);
    GeneratorChannelSettings& settings = Channel(channel);
    // The whole group is copied, so the comparison below sees a new waveform as well as changes
    // made in its dialog.
    const GeneratorChannelSettings before = settings;
    settings.SigType = m_pList[channel]->currentData().toInt();
    StopOrStopAll();
    // The result is not used: after Cancel the newly chosen waveform stays, with the settings it
    // had before.
    EditWaveformSettings(settings);
    // The toolbar's configuration name is cleared once the settings differ from what they were.
    if (settings != before) m_Actions.ToolbarClearConfigurationName();
    UpdateDetailsButtons();
    StartBuildThread();
}

void CSigGen::OnDetails(int channel) {
    EditScope scope(*this);
    // Read before the stop, which clears m_bRunning.
    const bool wasRunning = m_bRunning;
    RequestAbort();
    StopOrStopAll();
    GeneratorChannelSettings& settings = Channel(channel);
    const GeneratorChannelSettings before = settings;
    EditWaveformSettings(settings);
    StartBuildThread();
    if (settings != before) m_Actions.ToolbarClearConfigurationName();
    // A signal that was playing is started again. Start waits for the build begun above, so the
    // new settings are heard, but it gives up if the build is not ready in time.
    if (wasRunning) Start();
}

void CSigGen::OnLevel() {
    EditScope scope(*this);
    RequestAbort();
    StopOrStopAll();
    GeneratorSettings& record = m_Settings;
    // The dialog works on these values and not on the settings, which change after OK.
    OutputLevelValues values = OutputLevelValues::Of(record);
    bool module = false;
    {
        // A port made only to ask whether the output device is the DAQ module.
        TSoundOutput port(m_Ports.Device().OutputDeviceIndex, m_Ports.Device().SoundCardDriverMode);
        module = port.IsDaqDevice();
    }
    // Adjusted before the dialog opens, so that it starts from values fitted to the module.
    if (module) OutputLevelForm::AdjustForModule(values);
    CSigGenOutputLevelDlg dialog(&values, module, this);
    // The settings stay untouched on Cancel; the EditScope starts the build again if the abort was
    // taken meanwhile.
    if (dialog.DoModal() != QDialog::Accepted) return;
    if (values.OutputLevel != record.OutputLevel || values.OutputLevelR != record.OutputLevelR ||
        values.OutputUnits != record.OutputUnits || values.FSOption != record.FSOption)
        m_Actions.ToolbarClearConfigurationName();
    values.StoreInto(record);
    // Rebuild starts a build itself, so the one left to the EditScope is no longer wanted.
    m_bRebuildWanted = false;
    Rebuild();
}

void CSigGen::OnRightListFocus() {
    // The lock is tested first: with the lock set in mono, just the lock message appears. A free
    // right channel in stereo gets none.
    if (m_Settings.LockSignalGeneratorChannels) {
        platform::ShowMessageBox(
            "The Right channel is currently \"Locked\" to the Left channel.  To unlock the right channel, uncheck the "
            "<Utilities><Lock Signal Generator Channels> menu.",
            platform::kProductTitle, platform::MessageBoxIcon::Information);
    } else if (m_Fft.Format.NumChannels == 1) {
        platform::ShowMessageBox(
            "The analyzer is currently setup for single channel operation (mono).  To generate separate signals for "
            "each channel you must change the main analyzer settings to stereo format - this is controlled under the "
            "<Options><Settings> menu.",
            platform::kProductTitle, platform::MessageBoxIcon::Information);
    }
}

bool CSigGen::eventFilter(QObject* watched, QEvent* event) {
    // Only a click or Tab into the right list asks: the focus it regains when the box closes
    // would ask again, and again.
    if (watched == m_pList[1] && event->type() == QEvent::FocusIn && m_QuietFocus == 0) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            OnRightListFocus();
    }
    // The event is passed on, so the list still receives the focus after the message.
    return QWidget::eventFilter(watched, event);
}

void CSigGen::closeEvent(QCloseEvent* event) {
    // The frame closes the window, recording its placement, once control is back in the event
    // loop; the window cannot go from inside its own close event.
    event->ignore();
    RequestAbort();
    StopOrStopAll();
    m_Actions.PostUtilityCloseNotice(this);
}

// ---- operations of other parts of the program -------------------------------------------------

bool CSigGen::SaveSignalAsWaveFile(const std::string& path, int count) {
    // Gives up when the build is not ready in time or has brought no signal.
    if (WaitForBuild() || !m_pSignal) return false;
    platform::WaitCursor wait;
    const TWaveFormat format = m_pSignal->GetFormat();
    // The size of one frame: 2 channels of 2 bytes make 4. The sums use 64 bits, so a long signal
    // times its count cannot wrap before the check: 44100 such frames are 176400 bytes, and 20
    // copies 3528000.
    const uint64_t block = uint64_t(format.NumChannels) * format.BytesPerSample;
    const uint64_t bytes = uint64_t(m_pSignal->GetLength()) * block;
    // A negative count is taken as 0.
    const uint64_t total = bytes * uint64_t(std::max(count, 0));
    // A RIFF file holds at most 4 GB; a longer file would wrap its sizes.
    if (total > std::numeric_limits<uint32_t>::max() - 1024) {
        platform::ShowErrorMessage("Signal Generator - the wave file would be larger than 4 GB: \"" + path + "\".");
        return false;
    }
    std::vector<platform::MessageBoxRequest> boxes;
    bool ok = false;
    {
        // Boxes raised while the file is written are held back and shown after the wave object has
        // gone.
        platform::MessageBoxCollector collector;
        // Streamed into a file-mode wave: the repeats are never held in memory.
        TWaveFile wave(format, false, GetFolder(m_DataPaths, kTempFolder));
        ok = !wave.m_bError;
        // The cast to 32 bits loses nothing: with at least one copy, bytes is no more than the
        // total checked above. The loop ends at the first failed append.
        for (int n = 0; ok && n < count && bytes != 0; ++n) ok = wave.AppendNext(m_pSignal->m_pData, uint32_t(bytes));
        if (ok) {
            // The target name is set after the copies are written, right before the save.
            wave.SetFileName(path);
            ok = wave.Save();
        }
        // A wave file keeps a working file it could not deliver, so that no recording is lost; this
        // one only holds copies of the signal, which stays in the window.
        if (!ok && !wave.m_WorkFileName.empty() && wave.m_WorkFileName != path)
            platform::DeleteFile(wave.m_WorkFileName);
        // Taken while the collector still exists, since the boxes are shown outside its scope.
        boxes = collector.Take();
    }
    // The wave file's own reports, or ours when it made none.
    ShowMessages(boxes);
    if (!ok && boxes.empty())
        platform::ShowErrorMessage("Signal Generator - failure writing the wave file \"" + path + "\".");
    return ok;
}

bool CSigGen::SetWaveformType(int channel, int code) {
    // A code outside 0 to kLastWaveformType is refused, as is a call while a build stays busy past
    // the wait; nothing has changed by then.
    if (code < 0 || code > kLastWaveformType || WaitForBuild()) return false;
    // Both channels are copied, so that the comparison after the build can tell whether the
    // configuration name still fits.
    const GeneratorChannelSettings left = m_Settings.Left;
    const GeneratorChannelSettings right = m_Settings.Right;
    StopOrStopAll();
    // Another channel number changes no waveform, but the build below still runs.
    if (channel == 0 || channel == 1) {
        Channel(channel).SigType = code;
        FillWaveformList(channel);
    }
    StartBuildThread();
    // Holds the caller until the new build is taken, for at most 1001 waits of kBuildWaitMs. The
    // method returns true even when those run out.
    for (int period = 0; period < 1001 && WaitForBuild(); ++period) {}
    if (left != m_Settings.Left || right != m_Settings.Right)
        m_Actions.ToolbarClearConfigurationName();
    UpdateDetailsButtons();
    return true;
}

bool CSigGen::SetTone(float frequency, float level, int channel) {
    if (WaitForBuild()) return false;
    // The frequency is capped at half the sampling rate: 30000 Hz at 48000 becomes 24000. A NaN
    // passes through std::min in this argument order and fails the test below, as a negative
    // frequency does.
    const float f = std::min(frequency, float(m_Fft.Format.SamplingRate) / 2.0f);
    // Refused before anything changes: a failed call leaves the tones as they were.
    if (!(f >= 0) || std::isnan(level)) return false;
    MultitoneSettings& tones = Channel(channel == 1 ? 1 : 0).Tones;
    // The tones are switched off first, so that the first entry is the one left sounding.
    for (MultitoneEntry& tone : tones.Tones) tone.Enabled = 0;
    MultitoneEntry& tone = tones.Tones[0];
    tone.FreqHz = f;
    // The level is held between -96 and 0 dB: 6 becomes 0 and -120 becomes -96. The linear level
    // is then computed from the limited value, so the two agree.
    tone.PwrDB = std::max(std::min(level, 0.0f), -96.0f);
    tone.LinearLevel = MultitoneAmplitude(tone.PwrDB);
    tone.Enabled = 1;
    // Selects the multiple tones waveform, then builds the signal and waits for it.
    SetWaveformType(channel, kWaveMultipleTones);
    return true;
}
