// The frame's start-up on screen: the main window and its creation steps, the first resize that
// finishes the start-up, the layout of the bars and the MDI area, and the frame's timers.
#include <algorithm>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/FrameLayout.h"
#include "app/MainMenu.h"
#include "app/ModuleInputOffset.h"
#include "audio/TSoundInput.h"
#include "automation/TMacro.h"
#include "platform/core/FileSystem.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "platform/ipc/PeerInstances.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ResourceBitmaps.h"
#include "platform/ui/SystemColours.h"
#include "platform/ui/TimerService.h"
#include "platform/ui/WidgetPlacement.h"
#include "utilities/UtilityWindowContext.h"
#include "wavedata/SharedUtilities.h"
#include "wavedata/UnsavedRecordings.h"

namespace {

// Passes the main window's events on to the frame's handlers.
class FrameEvents : public platform::FrameWindowHandler {
public:
    explicit FrameEvents(CMainFrame& frame) : m_Frame(frame) {}
    void OnCommand(int id) override { m_Frame.OnCommand(id); }
    bool IsCommandEnabled(int id) override { return m_Frame.IsCommandEnabled(id); }
    void OnSize(int type, int width, int height) override { m_Frame.OnSize(type, width, height); }
    void OnKeyUp(unsigned key, unsigned repeat, unsigned flags) override { m_Frame.OnKeyUp(key, repeat, flags); }
    void OnDropFiles(const std::vector<std::string>& paths) override { m_Frame.OnDropFiles(paths); }
    void OnClose() override { m_Frame.OnClose(); }

private:
    CMainFrame& m_Frame;
};

platform::TimerService* MakeFrameTimers(CMainFrame* frame) {
    return platform::MakeTimerService([frame](int id) { frame->OnTimer(unsigned(id)); }).release();
}

}  // namespace

bool CMainFrame::PreCreateWindow() {
    // Other instances find this one over the session bus, not by a window class, so there is
    // nothing to register; the window takes the class name as its object name when it is made.
    return true;
}

bool CMainFrame::CreateFrameWindow() {
    if (m_pFrameWindow) return true;
    if (!PreCreateWindow()) return false;
    if (!m_pTimers) m_pTimers = MakeFrameTimers(this);
    if (!m_pWindowHandler) m_pWindowHandler = new FrameEvents(*this);

    m_pFrameWindow = new platform::FrameWindow(m_pWindowHandler);
    m_pFrameWindow->setObjectName(QStringLiteral("Quorvia-KV"));
    m_pFrameWindow->setWindowTitle(QString::fromUtf8(platform::kProductTitle));
    m_pFrameWindow->setWindowIcon(platform::ProgramIcon());
    m_pFrameWindow->BuildMenuBar(MainMenuTable());
    // The window is made at its stored rectangle, not at the smallest size its contents allow:
    // a configuration named on the command line records the frame's placement in "-Undo.cfg"
    // before anything has placed the window, and a file that cannot be read leaves it there.
    platform::ScreenRect rect;
    GetStoredWindowRect(rect, kSlotMainFrame, 0);
    platform::PlaceWindow(*m_pFrameWindow, rect);
    SelectAcceleratorTable(kAcceleratorTableNormal);
    if (OnCreate() == -1) {
        DestroyFrameWindow();
        return false;
    }
    return true;
}

int CMainFrame::OnCreate() {
    platform::FrameWindow* window = m_pFrameWindow;
    if (!window) return -1;

    // Until the frame is whole the command server, which the splash starts, holds its calls.
    m_bStartingUp = true;
    // A start by the session bus (a client asked for the analyzer) shows no splash.
    if (!m_CommandLine.startedByBus) ShowSplash();

    window->CreateBarPlace(kMainToolbarId, "Toolbar", kMainToolbarHeight);
    window->CreateBarPlace(kSecondaryToolbarId, "Toolbar2", kSecondaryToolbarHeight);
    window->CreateBarPlace(kStatusbarId, "Statusbar", kStatusbarHeight);
    CreateBarControls();

    UpdateModeMenuChecks();
    UpdateBarMenuChecks();
    UpdateUtilityMenuChecks();
    // The toolbars take a change of the system colours themselves; the views through the frame.
    platform::OnSystemColoursChanged(window, [this] { OnSysColorChange(); });

    RefreshBarsForMode();

    UpdateFileHistoryMenu();
    window->AcceptDroppedFiles(true);

    if (m_OperatingMode != kModeRealTime) OpenWaveFileForPostProcessing();

    CreateSoundPorts();
    ApplyModuleInputOffsets();

    AttachWaveDataToTimeSeries();
    SetupProcessingChain();
    RefreshUtilityWindows();

    UpdateDelaySamples();

    // The command server starts once every object a command may reach exists (unless the
    // splash has started it), and so do Run and Stop from the other instances.
    if (!m_DdeServer.pServer) StartDdeServer();
    StartInstancePeers();
    m_bStartingUp = false;
    return 0;
}

void CMainFrame::ApplyModuleInputOffsets() {
    TSoundInput* input = m_SoundPorts.Input();
    if (!input || !input->IsDaqDevice()) return;
    int left = 0;
    int right = 0;
    const bool leftRead = ReadModuleRegister(42, &left);
    const bool rightRead = ReadModuleRegister(50, &right);
    input->SetInputOffsets(ModuleInputOffset(leftRead, left), ModuleInputOffset(rightRead, right));
}

void CMainFrame::OnSize(int, int, int) {
    RecalcLayout();
    if (m_bStartupDone || !m_pFrameWindow || !m_pFrameWindow->MdiArea()) return;
    // Set first: reopening the windows resizes the frame again.
    m_bStartupDone = 1;
    m_bStartingUp = true;

    const std::string& file = m_CommandLine.file;
    if (!file.empty() && IsConfigFileName(file)) {
        LoadConfiguration(file);
    } else {
        ReopenSavedWindows();
        if (m_OperatingMode != kModeRealTime) {
            OpenWaveFileForPostProcessing();
            UpdateToolbarFilePosition();
        }
        ShowConfigurationInToolbar();
        RefreshUtilityWindows();
    }

    if (HasFirstDotExtension(file, "mac")) {
        if (!m_Utilities.m_pMacro) {
            platform::ScreenRect rect;
            GetStoredWindowRect(rect, kSlotMacro, 0);
            m_Utilities.m_pMacro = new TMacro;
            m_Utilities.m_pMacro->Create(this, this, rect);
        }
        // A file that cannot be read runs nothing (the window has said why).
        if (m_Utilities.m_pMacro->LoadFile(file)) m_Utilities.m_pMacro->OnRun();
    }
    UpdateTitle();
    m_bStartingUp = false;
    // Once the window is on the screen, so that the message stands over it.
    m_pFrameWindow->Post([this] { ReportUnsavedRecordings(); });
}

void CMainFrame::ReportUnsavedRecordings() {
    // Recordings go to the temporary-file folder. (Without that folder they go to the system's,
    // which other programs and users share: that one is not searched.)
    const std::string folder = GetFolder(m_DataPaths, kTempFolder);
    // Copies and outputs that a killed instance left go, but only while this instance is known
    // to be the only one: another may be making such a file before it holds it open.
    if (m_pInstancePeers && m_pInstancePeers->IsServing() && m_pInstancePeers->OtherInstances().empty())
        RemoveLeftTemporaries(folder);
    const std::vector<UnsavedRecording> found = FindUnsavedRecordings(folder);
    if (found.empty()) return;
    // It only informs: it stays on the screen without holding anything, an automation client's
    // first calls least of all.
    platform::MessageBoxRequest message{UnsavedRecordingsMessage(found), platform::kProductTitle,
                                        platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::Ok};
    message.waitForAnswer = false;
    platform::ShowMessageBox(message);
}

void CMainFrame::RecalcLayout() {
    platform::FrameWindow* window = m_pFrameWindow;
    if (!window || !window->MdiArea()) return;
    const platform::ScreenSize client = window->ClientAreaSize();
    const FrameLayout layout =
        ComputeFrameLayout(client.width, client.height, window->IsBarShown(kMainToolbarId),
                           window->IsBarShown(kSecondaryToolbarId), window->IsBarShown(kStatusbarId));
    window->SetBarGeometry(kMainToolbarId, layout.mainToolbar);
    window->SetBarGeometry(kSecondaryToolbarId, layout.secondaryToolbar);
    window->SetBarGeometry(kStatusbarId, layout.statusbar);
    window->SetMdiGeometry(layout.mdiClient);
}

void CMainFrame::SelectAcceleratorTable(int table) {
    m_AcceleratorTable = table == kAcceleratorTableSpacebar ? kAcceleratorTableSpacebar : kAcceleratorTableNormal;
    if (m_pFrameWindow) m_pFrameWindow->SetAccelerators(AcceleratorTableFor(m_AcceleratorTable));
}

void CMainFrame::SetTimer(int id, unsigned intervalMs) {
    if (!m_pTimers) m_pTimers = MakeFrameTimers(this);
    m_pTimers->SetTimer(id, intervalMs);
}

void CMainFrame::KillTimer(int id) {
    if (m_pTimers) m_pTimers->KillTimer(id);
}

bool CMainFrame::IsTimerSet(int id) const { return m_pTimers && m_pTimers->IsTimerSet(id); }

void CMainFrame::DestroyFrameWindow() {
    if (!m_pFrameWindow) return;
    // Without its window the frame is no instance the others can reach.
    delete m_pInstancePeers;
    m_pInstancePeers = nullptr;
    // The views' windows live in the MDI area; the views go first, while it is still there.
    DestroyPlotViews();
    // The Leq viewer is a window of the main window: it goes before it, with its pointer.
    DestroyUtilityWindow(kSlotLeq);
    // The bars live in the window and go with it.
    m_pToolbar = nullptr;
    m_pToolbar2 = nullptr;
    m_pStatusbar = nullptr;
    platform::FrameWindow* window = m_pFrameWindow;
    m_pFrameWindow = nullptr;
    window->Destroy();
}

void CMainFrame::ReleaseWindow() {
    delete m_pInstancePeers;
    m_pInstancePeers = nullptr;
    DestroyPlotViews();
    if (m_pFrameWindow) {
        m_pToolbar = nullptr;
        m_pToolbar2 = nullptr;
        m_pStatusbar = nullptr;
        delete m_pFrameWindow;
        m_pFrameWindow = nullptr;
    }
    delete m_pTimers;
    m_pTimers = nullptr;
    delete m_pWindowHandler;
    m_pWindowHandler = nullptr;
}
