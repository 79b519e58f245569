#include "audio/SensorInputDevice.h"

#include <string>

#include "analysis/SensorCalibration.h"
#include "audio/TSoundInput.h"

namespace {

bool InputNamesSensor(short driverKind, int inputDevice, SensorKind kind) {
    if (driverKind == kAsioPort) return false;
    const TSoundInput port(inputDevice, kWaveAudioPort);
    const WaveAudioPort* device = port.GetWaveAudio();
    if (!device) return false;
    const std::string name = device->GetDeviceName().substr(0, 256);
    return FindSensorModel(name, kind) != std::string::npos;
}

}  // namespace

bool IsDigitalAccelerometerInput(short driverKind, int inputDevice) {
    return InputNamesSensor(driverKind, inputDevice, SensorKind::DigitalAccelerometer);
}

bool IsDigitalIcpInput(short driverKind, int inputDevice) {
    return InputNamesSensor(driverKind, inputDevice, SensorKind::DigitalIcp);
}
