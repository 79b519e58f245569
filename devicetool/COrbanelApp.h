#pragma once
// The device control utility's application: runs the dialog modally and ends when it closes.
#include <QApplication>

#include "devicelink/client/TrevlinkFunctions.h"

class COrbanelApp : public QApplication {
public:
    COrbanelApp(int& argc, char** argv);

    // Runs the dialog over the bound library; the program's exit status (0).
    int InitInstance(const devicelink::TrevlinkFunctions& link);
};
