// The device control utility, Orbanel: binds the device link library by ordinal, routes the
// library's message boxes to the program's (the presenter over the dialog), and runs the dialog.
#include <cstdio>

#include "devicelink/client/LinkedTrevlink.h"
#include "devicetool/COrbanelApp.h"

int main(int argc, char** argv) {
    COrbanelApp app(argc, argv);
    devicelink::TrevlinkFunctions link;
    uint16_t missing = 0;
    if (!devicelink::BindLinkedTrevlink(link, devicelink::kUtilityOrdinals, missing)) {
        std::fprintf(stderr, "Orbanel: the device link library has no function of ordinal %u\n", unsigned(missing));
        return 1;
    }
    devicelink::RouteLinkedTrevlinkMessageBoxes();
    return app.InitInstance(link);
}
