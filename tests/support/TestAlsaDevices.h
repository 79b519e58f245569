#pragma once
// ALSA playback devices for tests, without a sound card: points HOME at a folder of this
// process whose .asoundrc defines "virt_out", a file PCM that writes what it plays into a WAV
// file, and makes it the default device. Call it before anything in the process touches ALSA
// (ALSA reads its configuration once). The folder lives until the process ends.
#include <string>

namespace testing_support {

// Sets the devices up once per process; returns the WAV file that playback lands in (written
// when the device is closed).
std::string UseTestAlsaDevices();

}  // namespace testing_support
