#pragma once
// The analyzer's application object: it serves the registration switches of the command line
// (which need no display), makes the Qt application and the window services, builds the frame
// and its window, offers the automation class (with the analyzer's well-known name) on the
// session bus and shows the window. A termination signal (SIGTERM, SIGINT, SIGHUP) ends the
// program as a close would, without a question (see OnTerminationSignal).
// It lives for the whole process; there is one. GUI thread only.
#include <memory>
#include <string>
#include <thread>
#include <vector>

class AutomationServer;
class CMainFrame;
class QApplication;
class QSocketNotifier;

namespace platform {
class DesktopHelpPresenter;
class QtUiServices;
class SoundDeviceWatch;
class SoundPlayer;
class TerminationSignalWatch;
}  // namespace platform

class CQuorviaApp {
public:
    CQuorviaApp(int& argc, char** argv);
    ~CQuorviaApp();
    CQuorviaApp(const CQuorviaApp&) = delete;
    CQuorviaApp& operator=(const CQuorviaApp&) = delete;

    // True when the program is to run its event loop; false when it is to end now (a
    // registration switch, a failure). ExitInstance then gives the exit status.
    bool InitInstance();
    // The event loop; when it ends, the frame goes (writing the ini and configuration files)
    // and ExitInstance's status is returned.
    int Run();
    // Withdraws the automation class and its name; the exit status: 0, 1 after a failed registration switch, or the
    // event loop's.
    int ExitInstance();

    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    // The thread that ran InitInstance, to which the automation server posts its quit request.
    static std::thread::id GuiThread();

    // The registration switches: write or remove the service file for the program at
    // `programPath`. Failures are reported on stderr; the result is the exit status.
    static int RegisterServer(const std::string& programPath);
    static int UnregisterServer();
    // A start by the bus works in the user's home folder.
    static void StartInHomeFolder();

private:
    int& m_argc;
    char** m_argv;
    std::vector<std::string> m_Arguments;  // without the program name
    std::unique_ptr<QApplication> m_Qt;
    std::unique_ptr<platform::QtUiServices> m_Ui;
    std::unique_ptr<platform::DesktopHelpPresenter> m_Help;  // the help in the desktop's viewer
    std::unique_ptr<platform::SoundPlayer> m_Sounds;         // the alert beeps, on the default output
    std::unique_ptr<CMainFrame> m_pFrame;
    std::unique_ptr<AutomationServer> m_Automation;  // the class offered on the bus; none without one
    int m_ExitCode = 0;

    // Sound devices coming and going: the watch of the device nodes, read when the event loop
    // finds it readable, tells the frame (OnDeviceChange). Gone before the frame is.
    void WatchSoundDevices();
    void StopWatchingSoundDevices();
    std::unique_ptr<platform::SoundDeviceWatch> m_SoundDevices;
    std::unique_ptr<QSocketNotifier> m_SoundDeviceNotifier;

    // The termination signals, taken from the start on and read by the event loop. A signal
    // ends every event loop (a message box or dialog that is up among them), has every box
    // decline (Cancel, No) without being shown, and lets Run end the frame without a question
    // once the loops have returned.
    void WatchTerminationSignals();
    void OnTerminationSignal();
    std::unique_ptr<platform::TerminationSignalWatch> m_TerminationSignals;
    std::unique_ptr<QSocketNotifier> m_TerminationNotifier;
};
