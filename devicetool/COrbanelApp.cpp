#include "devicetool/COrbanelApp.h"

#include "devicetool/COrbanelDlg.h"
#include "platform/core/Clock.h"

COrbanelApp::COrbanelApp(int& argc, char** argv) : QApplication(argc, argv) {}

int COrbanelApp::InitInstance(const devicelink::TrevlinkFunctions& link) {
    COrbanelDlg dialog(link, [](uint32_t ms) { platform::SleepMs(ms); });
    dialog.DoModal();
    return 0;
}
