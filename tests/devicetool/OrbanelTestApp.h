#pragma once
// The one QApplication of the utility's test binary, named as the program is (boxes take the
// program's name as caption), on the offscreen platform unless the environment names another.
#include <QApplication>
#include <cstdlib>

inline QApplication& OrbanelTestApp() {
    static int argc = 1;
    static char name[] = "Orbanel";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
