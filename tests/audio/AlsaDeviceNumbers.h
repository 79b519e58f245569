#pragma once
// The device number of one of the test .asoundrc's devices (testing_support::UseTestAlsaDevices)
// in the system's wave-audio list of a direction, as the sound ports number them.
#include <gtest/gtest.h>

#include "platform/audio/AudioDeviceList.h"

namespace alsa_test {

// The position of the device whose PCM is `pcm`; -1, with a test failure, when there is none.
inline int DeviceNumber(platform::PcmDirection direction, const char* pcm) {
    const auto devices = platform::SystemAudioDevices(direction);
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].pcmName == pcm) return int(i);
    ADD_FAILURE() << "no device " << pcm;
    return -1;
}

}  // namespace alsa_test
