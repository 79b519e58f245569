/*
 * Picks the backend in use and builds and splits interface paths. Without an installed backend,
 * one hidraw backend made on first use serves the whole process.
 */
#include "platform/hid/HidBackend.h"

#include <atomic>
#include <cstdio>

#include "platform/hid/HidRawBackend.h"

namespace platform {

namespace {
std::atomic<HidBackend*> g_Installed{nullptr};
}

HidBackend& CurrentHidBackend() {
    if (HidBackend* installed = g_Installed.load()) return *installed;
    static HidRawBackend hidraw;
    return hidraw;
}

HidBackend* SetHidBackend(HidBackend* backend) { return g_Installed.exchange(backend); }

std::string MakeInterfacePath(const std::string& node, uint16_t vendorId, uint16_t productId, int interfaceNumber,
                              const std::string& instance) {
    char fields[64];
    // Vendor 0x12AB, product 1 and interface 2 give "#vid_12ab&pid_0001&mi_02#"; the mask holds
    // the interface to two digits.
    std::snprintf(fields, sizeof fields, "#vid_%04x&pid_%04x&mi_%02x#", vendorId, productId, interfaceNumber & 0xFF);
    return node + fields + instance;
}

std::string InterfacePathNode(const std::string& path) { return path.substr(0, path.find('#')); }

}  // namespace platform
