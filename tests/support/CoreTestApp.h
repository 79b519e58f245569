#pragma once
// The one QCoreApplication of a test binary without widgets (the bus tests), made on first use.
// Header-only: only test binaries that link QtCore include it.
#include <QCoreApplication>

namespace testing_support {

inline QCoreApplication& CoreTestApp() {
    static int argc = 1;
    static char name[] = "quorvex-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

}  // namespace testing_support
