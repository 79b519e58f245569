/*
 * Builds the box's controls once in the constructor, sets its opening state on each DoModal, and
 * then lets timer ticks and button clicks drive it. The server timer's tick is what reveals the
 * buttons and, for the splash, starts the closing timer. The closing timer and both buttons end in
 * accept, which ends the modal run.
 */
#include "app/CAboutDialog.h"

#include <QAbstractButton>
#include <QtGlobal>
#include <utility>

#include "app/CToolBtn.h"
#include "platform/core/HelpService.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TimerService.h"

#ifndef QUORVEX_VERSION
// Used when the build defines no version, so that VersionText still compiles.
#define QUORVEX_VERSION "0"
#endif

namespace {
using platform::DialogControlKind;
}  // namespace

// QT_VERSION_STR is the Qt version compiled against, which can differ from the library loaded at
// run time.
std::string CAboutDialog::VersionText() {
    return std::string("Quorvia-KV Tesmara\n") + "Real-time FFT spectrum analyzer, recorder and signal generator\n" +
           "Version " + QUORVEX_VERSION + "\n" + "Built with Qt " + QT_VERSION_STR + "\n" +
           "Provided without warranty: see Help, License Agreement";
}

CAboutDialog::CAboutDialog(std::function<void()> restartServer, int mode, QWidget* parent)
    : QDialog(parent), m_RestartServer(std::move(restartServer)), m_Mode(mode) {
    setWindowTitle(QStringLiteral("About Quorvia-KV"));
    setFixedSize(548, 300);
    platform::BuildDialogControls(
        *this, {{DialogControlKind::GroupBox, 0, "Version Information", 24, 120, 500, 120},
                {DialogControlKind::Text, kVersionText, "", 36, 142, 476, 92},
                {DialogControlKind::Button, kGettingStartedButton, "Getting Started...", 24, 254, 160, 30},
                {DialogControlKind::DefaultButton, kOkButton, "OK", 428, 254, 96, 30}});
    m_pTimers = platform::MakeTimerService([this](int id) { OnTimer(id); });
    auto button = [this](int id) { return platform::FindControl<QAbstractButton>(this, id); };
    connect(button(kOkButton), &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(button(kGettingStartedButton), &QAbstractButton::clicked, this, [this] { OnGettingStarted(); });
}

// The timer callback holds a plain pointer to this dialog, so both timers are stopped before its
// members go.
CAboutDialog::~CAboutDialog() {
    m_pTimers->KillTimer(kSplashTimer);
    m_pTimers->KillTimer(kServerTimer);
}

int CAboutDialog::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CAboutDialog::OnInitDialog() {
    // The logo is made on the first showing only; a later DoModal on the same object reuses it.
    if (!m_pLogo) {
        m_pLogo = new CToolBtn(this, kLogoButton, "SPLASH_SCREEN_LOGO", "SPLASH_SCREEN_LOGO", nullptr, nullptr);
        platform::SetControlId(m_pLogo, kLogoButton);
        m_pLogo->setGeometry(24, 12, 500, 100);
    }
    platform::SetControlText(*this, kVersionText, VersionText());
    // Hidden again on each showing, until the server timer's tick brings them back.
    for (int id : {kOkButton, kGettingStartedButton})
        if (QWidget* w = platform::FindControl(this, id)) w->setVisible(false);
    m_pTimers->SetTimer(kServerTimer, kServerDelayMs);
    if (QWidget* ok = platform::FindControl(this, kOkButton)) ok->setFocus();
}

void CAboutDialog::OnTimer(int id) {
    if (id == kServerTimer) {
        // Stopped on its first tick, so one showing restarts the server once.
        m_pTimers->KillTimer(kServerTimer);
        // Every showing of the box restarts the command server, so its clients connect anew.
        if (m_RestartServer) m_RestartServer();
        for (int control : {kOkButton, kGettingStartedButton})
            if (QWidget* w = platform::FindControl(this, control)) w->setVisible(true);
        // Counted from this tick and not from the opening, so the splash closes about 100 + 2000 =
        // 2100 ms after it opens.
        if (m_Mode == kSplash) m_pTimers->SetTimer(kSplashTimer, kSplashMs);
    } else if (id == kSplashTimer) {
        OnOK();
    }
}

void CAboutDialog::OnOK() {
    // OK can be clicked before the splash time is up; stopping the timer keeps a late tick from
    // accepting the box a second time.
    if (m_Mode == kSplash) m_pTimers->KillTimer(kSplashTimer);
    accept();
}

void CAboutDialog::OnGettingStarted() {
    // Stopped before the help opens, so the splash timer cannot close the box in the meantime.
    if (m_Mode == kSplash) m_pTimers->KillTimer(kSplashTimer);
    platform::ShowHelpTopic(kGettingStartedTopic);
    accept();
}
