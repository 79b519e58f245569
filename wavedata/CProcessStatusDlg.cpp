/*
 * Runs a long job in short slices on the GUI thread, leaving time for window events between timer
 * ticks. DoModal first calls the derived class's OnInitDialog, which is expected to start the
 * timer; each tick then repeats Step. Cancelling goes through reject, which holds the timer while
 * the derived class asks. The text and the bar are looked up by control id.
 */
#include "wavedata/CProcessStatusDlg.h"

#include <QAbstractButton>
#include <QProgressBar>

#include "platform/core/Clock.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/TimerService.h"

using platform::DialogControlKind;

CProcessStatusDlg::CProcessStatusDlg(QWidget* parent)
    : QDialog(parent), m_pTimers(platform::MakeTimerService([this](int) { OnTimer(); })) {
    setWindowTitle(QStringLiteral("Status"));
    setFixedSize(360, 134);
    platform::BuildDialogControls(*this, {{DialogControlKind::Text, kStatusText, "", 20, 18, 320, 20},
                                          {DialogControlKind::Button, kCancelButton, "Cancel", 135, 90, 90, 28}});
    auto* progress = new QProgressBar(this);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setGeometry(20, 50, 320, 24);
    platform::SetControlId(progress, kProgressBar);
    connect(platform::FindControl<QAbstractButton>(this, kCancelButton), &QAbstractButton::clicked, this,
            &CProcessStatusDlg::reject);
}

CProcessStatusDlg::~CProcessStatusDlg() = default;

int CProcessStatusDlg::DoModal() {
    OnInitDialog();
    return platform::RunModalDialog(*this);
}

void CProcessStatusDlg::OnTimer() {
    const uint64_t start = platform::MonotonicMs();
    // The budget is tested after a step, so each tick does at least one and a slow step can
    // overrun it. A step that stops the timer also ends the tick.
    while (Step() && IsTimerRunning() && platform::MonotonicMs() - start < kTickBudgetMs) {}
}

void CProcessStatusDlg::reject() {
    // Remembered so that a "No" restarts only work that was in progress.
    const bool running = IsTimerRunning();
    StopTimer();
    if (!ConfirmCancel()) {
        if (running) StartTimer();
        return;
    }
    OnCancelled();
    done(QDialog::Rejected);
}

void CProcessStatusDlg::StartTimer() { m_pTimers->SetTimer(kTimerId, kTimerIntervalMs); }
void CProcessStatusDlg::StopTimer() { m_pTimers->KillTimer(kTimerId); }
bool CProcessStatusDlg::IsTimerRunning() const { return m_pTimers->IsTimerSet(kTimerId); }

void CProcessStatusDlg::SetStatusText(const std::string& text) { platform::SetControlText(*this, kStatusText, text); }

void CProcessStatusDlg::SetProgress(int percent) {
    if (auto* progress = platform::FindControl<QProgressBar>(this, kProgressBar)) progress->setValue(percent);
}

int CProcessStatusDlg::Progress() const {
    auto* progress = platform::FindControl<QProgressBar>(this, kProgressBar);
    // -1 lies outside the bar's range of 0 to 100, so it cannot be mistaken for progress.
    return progress ? progress->value() : -1;
}

std::string CProcessStatusDlg::StatusText() const { return platform::GetControlText(*this, kStatusText); }
