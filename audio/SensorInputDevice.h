#pragma once
// Whether the selected input device is one of the USB sensors that carry their own calibration
// in the name they present (analysis/SensorCalibration.h): a digital accelerometer, or the
// digital ICP sensor interface. Only wave-audio devices present such names: with the callback
// driver (driver kind 1) neither is recognised. A temporary input port of the device reads its
// name. GUI thread only.
#include <string>

// The name the wave-audio input device presents (at most 256 characters); "" when it has none.
std::string WaveAudioInputName(int inputDevice);

bool IsDigitalAccelerometerInput(short driverKind, int inputDevice);
bool IsDigitalIcpInput(short driverKind, int inputDevice);
