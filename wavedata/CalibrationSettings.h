#pragma once
// One input channel's calibration: whether levels are in an engineering unit instead of percent
// of full scale, which unit, how many units a full-scale sample stands for (CalRatio), and the
// labels. The record is stored byte for byte in wave files and exchanged with other programs, so
// its 634-byte packed little-endian layout is fixed; copy it with memcpy or assignment.
// A value-initialised record ({}) is all zeros, including the reserved bytes.
#include <bit>
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct CalibrationSettings {
    int32_t IsEnabled;        // 1: calibrated; 0: levels are percent of full scale
    float RefLevel;           // reference level in RefUnits (a dB value for units 2, 5, 6, 7, 10)
    int32_t RefType;          // 0 peak, 1 rms, 2 peak-to-peak
    int32_t RefUnits;         // unit code (0 V, 1 mV, 2 SPL dB in air, 3 g, 4 custom, ...)
    char LabelLinear[60];     // linear scale label, zero-terminated
    char LabelLog[60];        // dB scale label, zero-terminated
    int32_t LabelType;        // spectra shown as 0 peak, 1 rms, 2 peak-to-peak
    float PctFullScale;       // reference peak as a fraction of full scale
    float CalRatio;           // linear units (peak) that a full-scale sample stands for
    int32_t ConversionType;   // acceleration conversion code
    int32_t IntegrationType;  // 0 none, 1 velocity, 2 displacement
    char ChannelName[40];     // used in plot titles, zero-terminated
    uint8_t Reserved1[272];
    uint16_t CalCreateMode;            // 0 external reference, 1 hardware range, 2 sensitivity
    float TransducerSensitivityVolts;  // volts per unit; for a hydrophone dB re 1 V/uPa
    float DAQVoltageRange;             // module full-scale input voltage; 0 when not the module
    int16_t CalVersion;                // 5100 when this program writes the record
    uint8_t Reserved2[154];            // carried along, never interpreted

    // The first-start values of channel 0 (left, "Left") or 1 ("Right"): not enabled, volts rms.
    static CalibrationSettings Defaults(int channel);
};
#pragma pack(pop)

// The record is stored in its in-memory form, which must therefore be little-endian.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(CalibrationSettings) == 634);
static_assert(offsetof(CalibrationSettings, IsEnabled) == 0);
static_assert(offsetof(CalibrationSettings, RefLevel) == 4);
static_assert(offsetof(CalibrationSettings, RefType) == 8);
static_assert(offsetof(CalibrationSettings, RefUnits) == 12);
static_assert(offsetof(CalibrationSettings, LabelLinear) == 16);
static_assert(offsetof(CalibrationSettings, LabelLog) == 76);
static_assert(offsetof(CalibrationSettings, LabelType) == 136);
static_assert(offsetof(CalibrationSettings, PctFullScale) == 140);
static_assert(offsetof(CalibrationSettings, CalRatio) == 144);
static_assert(offsetof(CalibrationSettings, ConversionType) == 148);
static_assert(offsetof(CalibrationSettings, IntegrationType) == 152);
static_assert(offsetof(CalibrationSettings, ChannelName) == 156);
static_assert(offsetof(CalibrationSettings, Reserved1) == 196);
static_assert(offsetof(CalibrationSettings, CalCreateMode) == 468);
static_assert(offsetof(CalibrationSettings, TransducerSensitivityVolts) == 470);
static_assert(offsetof(CalibrationSettings, DAQVoltageRange) == 474);
static_assert(offsetof(CalibrationSettings, CalVersion) == 478);
static_assert(offsetof(CalibrationSettings, Reserved2) == 480);

// The ratio a channel's samples are scaled by in a wave: its CalRatio while it is calibrated,
// else 1 (fractions of full scale), whatever ratio the record still holds.
inline float CalibratedChannelScale(const CalibrationSettings& cal) { return cal.IsEnabled ? cal.CalRatio : 1.0f; }
