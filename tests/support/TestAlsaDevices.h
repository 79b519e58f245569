#pragma once
// ALSA devices for tests, without a sound card: points HOME at a folder of this process whose
// .asoundrc defines "virt_out", a file PCM that writes what it plays into a WAV file,
// "virt_in", one that captures the raw samples of a file (INPUT.raw beside it; unpaced, it
// captures as fast as it is read, and past the file's end it leaves the reader's buffer as it
// was), "virt", both in one, as the default device, "module", the same pair described as the
// Tormelin-200's USB audio, and "sensor", described as a digital accelerometer with its
// calibration identity. ALSA reads its configuration once: call it before anything in the
// process opens an ALSA device (a configuration read earlier is dropped). The folder lives
// until the process ends.
#include <string>

namespace testing_support {

// Sets the devices up once per process; returns the WAV file that playback lands in (written
// when the device is closed).
std::string UseTestAlsaDevices();

// The raw file that capture reads (open the device after writing it).
std::string TestAlsaCaptureFile();

// The descriptions of the "module" and "sensor" devices.
inline constexpr const char* kTestModuleDescription = "Tormelin-200 USB, XMOS USB Audio 2.0";
inline constexpr const char* kTestSensorDescription = "USB Sensor 333D01 11234561234524690210305";

}  // namespace testing_support
