/*
 * Recognises a USB sensor by reading the device name through a short-lived input port and testing
 * whether FindSensorModel finds a model of the wanted kind in it.
 */
#include "audio/SensorInputDevice.h"

#include <string>

#include "analysis/SensorCalibration.h"
#include "audio/TSoundInput.h"

namespace {

bool InputNamesSensor(short driverKind, int inputDevice, SensorKind kind) {
    if (driverKind == kAsioPort) return false;
    return FindSensorModel(WaveAudioInputName(inputDevice), kind) != std::string::npos;
}

}  // namespace

std::string WaveAudioInputName(int inputDevice) {
    const TSoundInput port(inputDevice, kWaveAudioPort);
    const WaveAudioPort* device = port.GetWaveAudio();
    // The name is copied into the result before the local port is destroyed on return.
    return device ? device->GetDeviceName().substr(0, 256) : std::string();
}

bool IsDigitalAccelerometerInput(short driverKind, int inputDevice) {
    return InputNamesSensor(driverKind, inputDevice, SensorKind::DigitalAccelerometer);
}

bool IsDigitalIcpInput(short driverKind, int inputDevice) {
    return InputNamesSensor(driverKind, inputDevice, SensorKind::DigitalIcp);
}
