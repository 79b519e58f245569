#pragma once
// The multi-byte fields of a CalibrationSettings record as an aligned copy. The record is a
// packed byte image, so its fields cannot be bound to references; code that visits them by
// reference (the settings file readers and writers) takes a copy and stores it back.
#include <cstdint>

#include "wavedata/CalibrationSettings.h"

struct CalibrationFields {
    int32_t IsEnabled;
    float RefLevel;
    int32_t RefType;
    int32_t RefUnits;
    int32_t ConversionType;
    int32_t IntegrationType;
    int32_t LabelType;
    float PctFullScale;
    float CalRatio;
    uint16_t CalCreateMode;
    float TransducerSensitivityVolts;
    float DAQVoltageRange;
    int16_t CalVersion;
};

inline CalibrationFields TakeCalibrationFields(const CalibrationSettings& c) {
    return {c.IsEnabled,
            c.RefLevel,
            c.RefType,
            c.RefUnits,
            c.ConversionType,
            c.IntegrationType,
            c.LabelType,
            c.PctFullScale,
            c.CalRatio,
            c.CalCreateMode,
            c.TransducerSensitivityVolts,
            c.DAQVoltageRange,
            c.CalVersion};
}

inline void StoreCalibrationFields(CalibrationSettings& c, const CalibrationFields& f) {
    c.IsEnabled = f.IsEnabled;
    c.RefLevel = f.RefLevel;
    c.RefType = f.RefType;
    c.RefUnits = f.RefUnits;
    c.ConversionType = f.ConversionType;
    c.IntegrationType = f.IntegrationType;
    c.LabelType = f.LabelType;
    c.PctFullScale = f.PctFullScale;
    c.CalRatio = f.CalRatio;
    c.CalCreateMode = f.CalCreateMode;
    c.TransducerSensitivityVolts = f.TransducerSensitivityVolts;
    c.DAQVoltageRange = f.DAQVoltageRange;
    c.CalVersion = f.CalVersion;
}
