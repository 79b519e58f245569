#pragma once
// CProcessStatusDlg: the modal "Status" dialog (163) in which File › Import and File › Export
// convert a file: a status text, a progress bar and Cancel. The work runs on the dialog's timer
// 109 every 50 ms; each tick works through steps for up to 40 ms, so a long file goes at disk
// speed while the window stays responsive. Cancel (the button, Esc or the window's close box)
// stops the timer and asks; No starts it again. Derived dialogs do the steps and the asking.
// GUI thread only.
#include <QDialog>
#include <memory>
#include <string>

namespace platform {
class TimerService;
}

class CProcessStatusDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 163;
    static constexpr int kTimerId = 109;
    static constexpr unsigned kTimerIntervalMs = 50;
    static constexpr unsigned kTickBudgetMs = 40;
    enum ControlId : int { kCancelButton = 2, kStatusText = 2005, kProgressBar = 2006 };

    explicit CProcessStatusDlg(QWidget* parent);
    ~CProcessStatusDlg() override;

    // OnInitDialog, then the dialog modally: QDialog::Accepted once the work is complete.
    int DoModal();
    // Prepares the work and starts the timer (or shows why it cannot).
    virtual void OnInitDialog() = 0;
    // A tick of timer 109: steps until one says the work is over or the tick's time is used.
    void OnTimer();
    // Cancel, Esc and the close box.
    void reject() override;

    bool IsTimerRunning() const;
    int Progress() const;
    std::string StatusText() const;

protected:
    // One step of the work; false when the dialog has ended (complete or failed).
    virtual bool Step() = 0;
    // Asks whether to cancel; true when the user agrees (the timer is stopped meanwhile).
    virtual bool ConfirmCancel() = 0;
    // After a confirmed cancel, before the dialog ends with Rejected.
    virtual void OnCancelled() = 0;

    void StartTimer();
    void StopTimer();
    void SetStatusText(const std::string& text);
    void SetProgress(int percent);

private:
    std::unique_ptr<platform::TimerService> m_pTimers;
};
