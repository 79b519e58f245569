#include "platform/ui/QtUiServices.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "platform/core/ClipboardService.h"
#include "platform/core/MainWindow.h"
#include "platform/core/RepeatingTimer.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/QtClipboard.h"
#include "platform/ui/QtFileDialogPresenter.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "platform/ui/TimerService.h"

namespace platform {
namespace {

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

// A repeating timer of code below the window layer, on a timer set of its own: it ticks in
// modal loops and skips long jobs as the window's timers do, and may go from within its tick.
class ServiceRepeatingTimer : public RepeatingTimer {
public:
    ServiceRepeatingTimer(unsigned intervalMs, std::function<void()> tick)
        : m_Timers(MakeTimerService([tick = std::move(tick)](int) { tick(); })), m_IntervalMs(intervalMs) {
        m_Timers->SetTimer(1, intervalMs);
    }
    void Restart() override { m_Timers->SetTimer(1, m_IntervalMs); }

private:
    std::unique_ptr<TimerService> m_Timers;
    unsigned m_IntervalMs;
};

}  // namespace

QtUiServices::QtUiServices()
    : m_MessageBoxes(std::make_unique<QtMessageBoxPresenter>()),
      m_FileDialogs(std::make_unique<QtFileDialogPresenter>()),
      m_Clipboard(std::make_unique<QtClipboard>()) {
    SetMessageBoxPresenter(m_MessageBoxes.get());
    SetFileDialogPresenter(m_FileDialogs.get());
    SetClipboardService(m_Clipboard.get());
    SetDesktopSizeProvider([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return ScreenSize{1920, 1080};
        const QSize size = screen->geometry().size();
        return ScreenSize{size.width(), size.height()};
    });
    // The cursor belongs to the GUI thread; a wait on another thread shows nothing.
    SetWaitCursorHooks(
        [] {
            if (OnGuiThread()) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        },
        [] {
            if (OnGuiThread()) QApplication::restoreOverrideCursor();
        });
    InstallCancelPoll(true);
    SetRepeatingTimerFactory([](unsigned intervalMs, std::function<void()> tick) -> std::unique_ptr<RepeatingTimer> {
        return std::make_unique<ServiceRepeatingTimer>(intervalMs, std::move(tick));
    });
}

QtUiServices::~QtUiServices() {
    SetRepeatingTimerFactory({});
    InstallCancelPoll(false);
    SetWaitCursorHooks({}, {});
    SetDesktopSizeProvider({});
    SetClipboardService(nullptr);
    SetFileDialogPresenter(nullptr);
    SetMessageBoxPresenter(nullptr);
    m_MessageBoxes->Shutdown();
}

void QtUiServices::SetMainWindow(QWidget* window) {
    m_MessageBoxes->SetWindow(window);
    m_FileDialogs->SetWindow(window);
}

}  // namespace platform
