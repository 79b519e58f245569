// The analyzer program, quorvex.
#include "app/CQuorviaApp.h"

int main(int argc, char** argv) {
    CQuorviaApp app(argc, argv);
    if (!app.InitInstance()) return app.ExitInstance();
    return app.Run();
}
