#pragma once
// The analyzer's operating modes (the frame's m_OperatingMode and the configuration's OpMode).
#include <cstdint>

enum OperatingModeCode : int16_t {
    kModeRealTime = 1,
    kModePostProcess = 2,
    kModeRecorder = 3,
};
