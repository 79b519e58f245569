#pragma once
// One entry of the callback driver's device list: a driver (a JACK server here), or one extra
// channel pair of it, with what the driver reported when it was enumerated. A plain record.
#include <cstdint>

inline constexpr int kAsioDeviceListSize = 256;
inline constexpr int kAsioMaxFrequencies = 15;

// What the driver reports of one of its channels.
struct AsioChannelInfo {
    int32_t channel = 0;
    int32_t isInput = 0;
    int32_t isActive = 0;
    int32_t channelGroup = 0;
    int32_t type = 0;  // the sample type: 16 Int16LSB, 17 Int24LSB, 18 Int32LSB
    char name[32] = {};
};

struct AsioDeviceEntry {
    uint8_t isValid = 0;            // enumerated without error ("isValid and Connected")
    char asioDriverName[256] = {};  // the driver's own name; input and output must share it
    char deviceName[256] = {};      // the name shown to the user, with a " (1/2)" pair suffix
    int32_t numInputChannels = 0;
    int32_t numOutputChannels = 0;
    double supportedFrequencies[kAsioMaxFrequencies] = {};
    int32_t numSupportedFrequencies = 0;
    int32_t minBufferSize = 0;
    int32_t maxBufferSize = 0;
    int32_t preferredBufferSize = 0;
    uint8_t outputReady = 0;   // the driver accepted the output-ready call
    uint8_t isDaq = 0;         // the entry is the Tormelin-200
    int32_t firstChannel = 0;  // driver channel of the entry's first channel (2, 4, ... for pairs)
    // One per driver channel, inputs first; owned by the base entry, shared by its pair entries.
    AsioChannelInfo* channelInfos = nullptr;
};
