#pragma once
// The one QApplication of a test binary, made on first use. Without a QT_QPA_PLATFORM in the
// environment it runs offscreen, so the tests need no display.
#include <QApplication>

namespace testing_support {

inline QApplication& EnsureQtApplication() {
    static QApplication* application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "quorvex-test";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *application;
}

}  // namespace testing_support
