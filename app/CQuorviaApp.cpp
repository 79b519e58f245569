#include "app/CQuorviaApp.h"

#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/CMainFrame.h"
#include "app/CommandLine.h"
#include "automation/AutomationServer.h"
#include "automation/LiveAutomationObjects.h"
#include "platform/audio/SoundDeviceWatch.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/LoopingSound.h"
#include "platform/core/SystemFolders.h"
#include "platform/core/TerminationSignals.h"
#include "platform/ipc/ServiceRegistration.h"
#include "platform/ui/FrameWindow.h"
#include "platform/ui/ProgramLauncher.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "platform/ui/QtUiServices.h"

namespace {

constexpr const char* kServerDescription = "Quorvia-KV Automation Controller";

std::thread::id g_guiThread;

}  // namespace

CQuorviaApp::CQuorviaApp(int& argc, char** argv) : m_argc(argc), m_argv(argv) {
    for (int i = 1; i < argc; ++i) m_Arguments.emplace_back(argv[i]);
}

CQuorviaApp::~CQuorviaApp() {
    StopWatchingSoundDevices();
    m_TerminationNotifier.reset();
    m_pFrame.reset();
    m_Automation.reset();
    g_RequestServerClose = nullptr;
    if (m_Help) platform::SetHelpPresenter(nullptr);
    m_Help.reset();
    if (m_Sounds) platform::SetLoopingSoundPlayer(nullptr);
    m_Sounds.reset();
    m_Ui.reset();
    m_Qt.reset();
    m_TerminationSignals.reset();
}

std::thread::id CQuorviaApp::GuiThread() { return g_guiThread; }

void CQuorviaApp::StartInHomeFolder() {
    // The bus starts the program in a folder of its own (often "/"): relative names a client
    // gives (an export, a save) go into the user's home folder instead, as from a terminal.
    const std::string home = platform::HomeFolder();
    if (home.empty() || ::chdir(home.c_str()) != 0)
        std::fprintf(stderr, "quorvex: cannot work in the home folder \"%s\": %s\n", home.c_str(),
                     home.empty() ? "it is not known" : std::strerror(errno));
}

int CQuorviaApp::RegisterServer(const std::string& programPath) {
    std::string error;
    if (!platform::WriteServiceRegistration(platform::kAnalyzerBusName, programPath, kServerDescription, error)) {
        std::fprintf(stderr, "quorvex: registration failed: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int CQuorviaApp::UnregisterServer() {
    std::string error;
    if (!platform::RemoveServiceRegistration(platform::kAnalyzerBusName, error)) {
        std::fprintf(stderr, "quorvex: removing the registration failed: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

bool CQuorviaApp::InitInstance() {
    g_guiThread = std::this_thread::get_id();

    // The registration switches end the program before anything needs a display.
    switch (ScanServerSwitches(m_Arguments)) {
    case ServerSwitch::Unregister: m_ExitCode = UnregisterServer(); return false;
    case ServerSwitch::Register: m_ExitCode = RegisterServer(platform::ProgramFilePath()); return false;
    case ServerSwitch::Embedding: StartInHomeFolder(); break;
    case ServerSwitch::None: break;
    }

    // From here on a termination signal ends the program cleanly; one that comes before the
    // event loop runs waits in the watch's pipe.
    m_TerminationSignals = std::make_unique<platform::TerminationSignalWatch>();
    m_Qt = std::make_unique<QApplication>(m_argc, m_argv);
    WatchTerminationSignals();
    // Qt takes the user's locale for the C library; numbers the program reads and writes (the
    // command language, the item texts) keep the point as their decimal mark.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("quorvex"));
    // The frame ends the event loop when its window goes, after the close has been agreed.
    QApplication::setQuitOnLastWindowClosed(false);
    m_Ui = std::make_unique<platform::QtUiServices>();
    m_Help = std::make_unique<platform::DesktopHelpPresenter>();
    platform::SetHelpPresenter(m_Help.get());
    m_Sounds = std::make_unique<platform::SoundPlayer>();
    platform::SetLoopingSoundPlayer(m_Sounds.get());

    // Qt has taken its own options (-platform, -display, ...) out of the arguments by now.
    std::vector<std::string> arguments;
    const QStringList all = QApplication::arguments();
    for (int i = 1; i < all.size(); ++i) arguments.push_back(all[i].toStdString());

    m_pFrame = std::make_unique<CMainFrame>();
    m_pFrame->SetProgramStart(ParseCommandLine(arguments));
    if (!m_pFrame->CreateFrameWindow()) {
        m_pFrame.reset();
        return false;
    }
    platform::FrameWindow* window = m_pFrame->MainWindow();
    m_Ui->SetMainWindow(window);
    QObject::connect(window, &QObject::destroyed, m_Qt.get(), [] { QCoreApplication::quit(); });

    // With no session bus the analyzer runs without its automation server. The last server lock
    // going closes the frame as the user's close would, once the call has been answered, so
    // that an unsaved recording is asked about.
    m_Automation = std::make_unique<AutomationServer>();
    if (!m_Automation->Start(m_pFrame.get())) m_Automation.reset();
    g_RequestServerClose = [window] {
        QMetaObject::invokeMethod(
            window, [window] { window->close(); }, Qt::QueuedConnection);
    };

    WatchSoundDevices();
    window->show();
    return true;
}

namespace {

// The notice the frame gets for any change of the sound device nodes: device nodes changed.
constexpr unsigned kDeviceNodesChanged = 0x0007;

}  // namespace

void CQuorviaApp::WatchSoundDevices() {
    CMainFrame* frame = m_pFrame.get();
    m_SoundDevices =
        std::make_unique<platform::SoundDeviceWatch>([frame] { frame->OnDeviceChange(kDeviceNodesChanged, 0); });
    if (m_SoundDevices->Fd() < 0) return;  // no sound device folder on this machine
    m_SoundDeviceNotifier = std::make_unique<QSocketNotifier>(m_SoundDevices->Fd(), QSocketNotifier::Read);
    QObject::connect(m_SoundDeviceNotifier.get(), &QSocketNotifier::activated, m_SoundDeviceNotifier.get(),
                     [watch = m_SoundDevices.get()] { watch->Poll(); });
}

void CQuorviaApp::StopWatchingSoundDevices() {
    m_SoundDeviceNotifier.reset();
    m_SoundDevices.reset();
}

void CQuorviaApp::WatchTerminationSignals() {
    if (!m_TerminationSignals || m_TerminationSignals->Fd() < 0) return;
    m_TerminationNotifier = std::make_unique<QSocketNotifier>(m_TerminationSignals->Fd(), QSocketNotifier::Read);
    QObject::connect(m_TerminationNotifier.get(), &QSocketNotifier::activated, m_TerminationNotifier.get(),
                     [this] { OnTerminationSignal(); });
}

void CQuorviaApp::OnTerminationSignal() {
    if (m_TerminationSignals->Take() == 0) return;
    // Nobody is asked any more: a box from now on declines at once (Cancel, No), and the loops
    // that run (the main one, and a box's or a dialog's inside it) all end, so that the
    // code below them returns to Run.
    if (m_Ui) m_Ui->MessageBoxes().EndWithoutAnswers();
    QCoreApplication::exit(0);
}

int CQuorviaApp::Run() {
    // A signal that came during the start (a splash, a box) has ended those loops already.
    if (m_Qt && !platform::EndRequested()) m_ExitCode = m_Qt->exec();
    m_TerminationNotifier.reset();
    StopWatchingSoundDevices();
    if (platform::EndRequested() && m_pFrame) m_pFrame->EndWithoutQuestions();
    m_pFrame.reset();
    return ExitInstance();
}

int CQuorviaApp::ExitInstance() {
    m_Automation.reset();
    g_RequestServerClose = nullptr;
    return m_ExitCode;
}
