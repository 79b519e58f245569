/*
 * Builds a channel's starting record from zeroed storage, so IsEnabled stays 0 and the channel
 * begins uncalibrated.
 */
#include "wavedata/CalibrationSettings.h"

#include "platform/core/FixedText.h"

CalibrationSettings CalibrationSettings::Defaults(int channel) {
    CalibrationSettings c{};  // every byte not set below, the reserved ones too, is 0
    c.RefLevel = 1.0f;
    c.RefType = 1;
    SetFixedText(c.LabelLinear, "Volts rms");
    SetFixedText(c.LabelLog, "dBV rms");
    c.LabelType = 1;
    c.PctFullScale = 0.5f;
    c.CalRatio = 1.0f;
    // The channel number is not range-checked: anything but 0 gets "Right".
    SetFixedText(c.ChannelName, channel == 0 ? "Left" : "Right");
    c.TransducerSensitivityVolts = 0.05f;
    c.DAQVoltageRange = 10.0f;
    c.CalVersion = 5100;
    return c;
}
