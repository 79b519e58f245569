// The analyzer program, quorvex: binds the device link library by ordinal for the frame's
// module link, routes the library's message boxes to the analyzer's (the Qt presenter over the
// main window, once the application has made it), installs the lookup of the system's sound
// devices by name (the frame's start-up configuration names its devices), then runs the
// application.
#include <cstdio>

#include "app/CQuorviaApp.h"
#include "audio/SystemSoundDeviceList.h"
#include "devicelink/client/LinkedTrevlink.h"

int main(int argc, char** argv) {
    static devicelink::TrevlinkFunctions link;
    uint16_t missing = 0;
    if (devicelink::BindLinkedTrevlink(link, devicelink::kAnalyzerOrdinals, missing)) {
        devicelink::SetTrevlinkFunctions(&link);
        devicelink::RouteLinkedTrevlinkMessageBoxes();
    } else {
        std::fprintf(stderr, "quorvex: the device link library has no function of ordinal %u\n", unsigned(missing));
    }
    static SystemSoundDeviceList devices;
    SetSoundDeviceList(&devices);
    CQuorviaApp app(argc, argv);
    if (!app.InitInstance()) return app.ExitInstance();
    return app.Run();
}
