#include "platform/ui/QtUiServices.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "platform/core/ClipboardService.h"
#include "platform/core/MainWindow.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/QtClipboard.h"
#include "platform/ui/QtFileDialogPresenter.h"
#include "platform/ui/QtMessageBoxPresenter.h"

namespace platform {
namespace {

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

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
}

QtUiServices::~QtUiServices() {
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
