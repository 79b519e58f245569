#include "platform/ui/QtUiServices.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "platform/core/MainWindow.h"
#include "platform/core/UserHooks.h"
#include "platform/ui/CancelPoll.h"
#include "platform/ui/QtFileDialogPresenter.h"
#include "platform/ui/QtMessageBoxPresenter.h"

namespace platform {

QtUiServices::QtUiServices()
    : m_MessageBoxes(std::make_unique<QtMessageBoxPresenter>()),
      m_FileDialogs(std::make_unique<QtFileDialogPresenter>()) {
    SetMessageBoxPresenter(m_MessageBoxes.get());
    SetFileDialogPresenter(m_FileDialogs.get());
    SetDesktopSizeProvider([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return ScreenSize{1920, 1080};
        const QSize size = screen->geometry().size();
        return ScreenSize{size.width(), size.height()};
    });
    SetWaitCursorHooks([] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
                       [] { QApplication::restoreOverrideCursor(); });
    InstallCancelPoll(true);
}

QtUiServices::~QtUiServices() {
    InstallCancelPoll(false);
    SetWaitCursorHooks({}, {});
    SetDesktopSizeProvider({});
    SetFileDialogPresenter(nullptr);
    SetMessageBoxPresenter(nullptr);
    m_MessageBoxes->Shutdown();
}

void QtUiServices::SetMainWindow(QWidget* window) {
    m_MessageBoxes->SetWindow(window);
    m_FileDialogs->SetWindow(window);
}

}  // namespace platform
