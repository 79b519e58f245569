/* Looks for the module through the installed device link library, as a user's C program
 * would: prints the number of modules found and the library's version. */
#include <Trevlink.h>

#include <stdio.h>

int main(void)
{
    HidDeviceEntry entries[256];
    const uint32_t found = EnumUSBHIDDevices(TREVLINK_MODULE_VENDOR_ID, TREVLINK_MODULE_PRODUCT_ID, entries, 256);
    TrevlinkVersionInfo version = {sizeof version, 0, 0, 0, 0};
    if (DllGetVersion(&version) != TREVLINK_S_OK)
        return 1;
    printf("%u %u.%u last-error %u\n", found, version.MajorVersion, version.MinorVersion, TrevlinkGetLastError());
    if (found == 0 && InitializeHIDUSBPacket(entries) != 0)
        return 1; /* nothing to open */
    return 0;
}
