#include "devicetool/COrbanelApp.h"

#include "devicetool/COrbanelDlg.h"
#include "platform/core/Clock.h"
#include "platform/ui/QtMessageBoxPresenter.h"

COrbanelApp::COrbanelApp(int& argc, char** argv) : QApplication(argc, argv) {}

int COrbanelApp::InitInstance(const devicelink::TrevlinkFunctions& link) {
    // Boxes over the dialog, also those the link's poll thread asks for: shown on this thread.
    platform::QtMessageBoxPresenter boxes;
    platform::MessageBoxPresenter* previous = platform::SetMessageBoxPresenter(&boxes);
    {
        COrbanelDlg dialog(link, [](uint32_t ms) { platform::SleepMs(ms); });
        boxes.SetWindow(&dialog);
        dialog.DoModal();
        boxes.Shutdown();
    }
    platform::SetMessageBoxPresenter(previous);
    return 0;
}
