#pragma once
// The one QApplication of a Qt test binary, made on first use on the offscreen platform (unless
// the test's environment names another, as the Xvfb tests do). Header-only: only test binaries
// that link Qt include it.
#include <QApplication>
#include <cstdlib>

namespace testing_support {

inline QApplication& QtTestApp() {
    static int argc = 1;
    static char name[] = "quorvex-test";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

}  // namespace testing_support
