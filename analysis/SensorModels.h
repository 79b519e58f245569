#pragma once
// The USB sensors that announce themselves through the name of their audio device: the model
// strings of each kind, searched for in a device name or sensor identity, case-sensitively.
// Pure; any thread.
#include <cstddef>
#include <string_view>

enum class SensorKind {
    DigitalAccelerometer,  // "333D01 1", "333D02", "MB63", "633A01", "333D04"
    DigitalIcp,            // "485B39", the digital ICP sensor interface
};

// Where in `identity` the model string of `kind` starts; where several occur, the one of
// highest priority ("333D04", then "633A01", "MB63", "333D02", "333D01 1"). npos when none does.
size_t FindSensorModel(std::string_view identity, SensorKind kind);
