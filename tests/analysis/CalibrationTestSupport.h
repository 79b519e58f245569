#pragma once
// Helpers of the calibration tests: a record as a new analyzer holds it, and a context whose
// answers each test sets.
#include <cstring>
#include <string>

#include "analysis/CalibrationContext.h"
#include "analysis/OperatingMode.h"
#include "wavedata/CalibrationSettings.h"

namespace caltest {

inline CalibrationSettings NewRecord(const char* channelName = "Left") {
    CalibrationSettings c{};
    c.RefLevel = 1.0f;
    c.RefType = 1;
    std::strcpy(c.LabelLinear, "Volts rms");
    std::strcpy(c.LabelLog, "dBV rms");
    c.LabelType = 1;
    c.PctFullScale = 0.5f;
    c.CalRatio = 1.0f;
    std::strcpy(c.ChannelName, channelName);
    c.TransducerSensitivityVolts = 0.05f;
    c.DAQVoltageRange = 10.0f;
    c.CalVersion = 5100;
    return c;
}

// Answers as set; counts how often the module is asked for (each answer costs the frame a
// temporary sound input). Installed for its lifetime.
class FakeContext : public CalibrationContext {
public:
    FakeContext() { m_Previous = SetCalibrationContext(this); }
    ~FakeContext() override { SetCalibrationContext(m_Previous); }

    int16_t OperatingMode() const override { return mode; }
    bool HasOpenWave() const override { return waveOpen; }
    bool InputIsDaqDevice() const override {
        ++daqQueries;
        return daq;
    }
    int DaqInputGain() const override { return gain; }
    double DaqGainCodeToVoltageRange(int code) const override {
        switch (code) {
        case 4: return 2.5;
        case 16: return 0.625;
        case 64: return 0.15625;
        default: return 10.0;
        }
    }
    std::string CalibrationFolder() const override { return folder; }

    int16_t mode = kModeRealTime;
    bool waveOpen = false;
    bool daq = true;
    int gain = 1;
    std::string folder;
    mutable int daqQueries = 0;

private:
    const CalibrationContext* m_Previous = nullptr;
};

}  // namespace caltest
