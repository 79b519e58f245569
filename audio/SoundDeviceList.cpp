/*
 * Forwards each lookup to the one installed list, held in a file-level pointer; while that is
 * null, positions come back as -1 and names as empty strings.
 */
#include "audio/SoundDeviceList.h"

namespace {

SoundDeviceList* g_list = nullptr;

}  // namespace

SoundDeviceList* SetSoundDeviceList(SoundDeviceList* list) {
    // Handing back the old pointer lets a caller restore it later.
    SoundDeviceList* previous = g_list;
    g_list = list;
    return previous;
}

int FindInputDeviceIndex(std::string_view name, int driverKind) {
    return g_list ? g_list->FindInputDeviceIndex(name, driverKind) : -1;
}

int FindOutputDeviceIndex(std::string_view name, int driverKind) {
    return g_list ? g_list->FindOutputDeviceIndex(name, driverKind) : -1;
}

std::string GetInputDeviceName(int index, int driverKind) {
    return g_list ? g_list->GetInputDeviceName(index, driverKind) : std::string();
}

std::string GetOutputDeviceName(int index, int driverKind) {
    return g_list ? g_list->GetOutputDeviceName(index, driverKind) : std::string();
}
