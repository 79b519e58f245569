#pragma once
// CAboutDialog: the "About Quorvia-KV" box (dialog 100), also the start-up splash. It shows the
// logo and the version text at once; 100 ms after it opens (timer 212) it restarts the frame's
// command server and shows OK and "Getting Started..."; as the splash it closes itself 2000 ms
// later (timer 211). "Getting Started..." opens help topic 880 and closes the box. Its timers
// run on its own timer service, so a test fires them by hand. GUI thread only.
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class CToolBtn;
namespace platform {
class TimerService;
}

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 100;
    static constexpr int kSplashTimer = 211;  // the splash closes
    static constexpr int kServerTimer = 212;  // the command server restarts
    static constexpr int kSplashMs = 2000;
    static constexpr int kServerDelayMs = 100;
    static constexpr int kGettingStartedTopic = 880;
    enum ControlId : int {
        kOkButton = 1,
        kLogoButton = 102,
        kVersionText = 1813,
        kGettingStartedButton = 1823,
    };
    enum Mode : int { kAbout = 0, kSplash = 1 };

    // `restartServer` restarts the command server; the box calls it once it has shown.
    CAboutDialog(std::function<void()> restartServer, int mode, QWidget* parent);
    ~CAboutDialog() override;

    int DoModal();
    void OnInitDialog();
    void OnTimer(int id);
    void OnOK();
    void OnGettingStarted();
    platform::TimerService& Timers() { return *m_pTimers; }

    // The text of the version box, lines ended by "\n".
    static std::string VersionText();

private:
    std::function<void()> m_RestartServer;
    int m_Mode;
    CToolBtn* m_pLogo = nullptr;  // a child: deleted with the dialog
    std::unique_ptr<platform::TimerService> m_pTimers;
};
