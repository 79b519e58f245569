/* Looks for the module through the installed device link library, as a user's C program
 * would: prints the number of modules found and the library's version. With paths as
 * arguments it gives each to both path exports instead and prints what they return:
 * "PATH open=R error=E init=R error=E". */
#include <Trevlink.h>

#include <stdio.h>

int main(int argc, char** argv) {
    HidDeviceEntry entries[256];
    uint32_t found;
    TrevlinkVersionInfo version = {sizeof version, 0, 0, 0, 0};
    int i;
    for (i = 1; i < argc; ++i) {
        TrevlinkChar16 path[TREVLINK_PATH_CHARS];
        size_t n = 0;
        int opened, initialized;
        uint32_t openError;
        for (; argv[i][n] != 0 && n + 1 < TREVLINK_PATH_CHARS; ++n) path[n] = (unsigned char)argv[i][n];
        path[n] = 0;
        opened = OpenUSBHIDDevicePath(path) != 0;
        openError = TrevlinkGetLastError();
        initialized = InitializeHIDUSBPacketPath(path);
        printf("%s open=%d error=%u init=%d error=%u\n", argv[i], opened, openError, initialized,
               TrevlinkGetLastError());
    }
    if (argc > 1) return 0;
    found = EnumUSBHIDDevices(TREVLINK_MODULE_VENDOR_ID, TREVLINK_MODULE_PRODUCT_ID, entries, 256);
    if (DllGetVersion(&version) != TREVLINK_S_OK) return 1;
    printf("%u %u.%u last-error %u\n", found, version.MajorVersion, version.MinorVersion, TrevlinkGetLastError());
    if (found == 0 && InitializeHIDUSBPacket(entries) != 0) return 1; /* nothing to open */
    return 0;
}
