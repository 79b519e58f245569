#pragma once
// What the calibration functions need to know of the running analyzer: whether it records live
// input from the Tormelin-200 and at which range, and where calibration files lie. The frame
// installs one for the program's life; pure code and tests run without one, and then no
// measured level is rescaled to the module's range and calibration file names are used as they
// stand. GUI thread only.
#include <cstdint>
#include <string>

class CalibrationContext {
public:
    virtual ~CalibrationContext() = default;

    // The operating mode (OperatingModeCode) and whether a wave file is open.
    virtual int16_t OperatingMode() const = 0;
    virtual bool HasOpenWave() const = 0;
    // Whether the input device of the analyzer's device settings is the Tormelin-200, as a
    // temporary sound input for it tells.
    virtual bool InputIsDaqDevice() const = 0;
    // The analyzer's current input gain code (1, 4, 16 or 64) and the module's full-scale input
    // voltage for a gain code.
    virtual int DaqInputGain() const = 0;
    virtual double DaqGainCodeToVoltageRange(int gainCode) const = 0;
    // The calibration data folder, in which .cal names without a folder are found.
    virtual std::string CalibrationFolder() const = 0;
};

// Installs the context (not owned; null removes it) and gives the previous one.
const CalibrationContext* SetCalibrationContext(const CalibrationContext* context);
const CalibrationContext* GetCalibrationContext();
