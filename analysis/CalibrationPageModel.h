#pragma once
// The pure half of the Calibration page (CCalibrationDlg): what every control of the page
// shows, whether it is enabled, shown and where it lies, kept as plain values by control id,
// and the page's rules on them: showing a record, the units and conversion lists of each
// calibration method, the layout of each method, the sensitivity field, the default labels,
// the checks that store the controls into the records, the defaults, and what a measurement,
// a calibration file or a sensor's own data does to the page. The widget copies what the user
// typed and chose into the model before it runs a rule and shows the model afterwards, so
// tests run every rule without a display. Messages go through platform/core's message boxes.
// GUI thread (the calibration context and the message boxes).
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "wavedata/CalibrationSettings.h"

class TWaveData;

struct CalibrationPageIds {
    enum : int {
        kDialog = 122,
        kHelpContext = 750,
        kEnable = 1536,
        kMethodExternal = 2274,
        kMethodInternal = 2271,
        kMethodDirect = 2273,
        kHardwareNote = 2289,
        kParametersGroup = 2275,
        kLevelLabel = 2277,
        kLevel = 2218,
        kReferenceType = 2219,
        kUnitsLabel = 2276,
        kUnits = 2220,
        kConversionGroup = 2282,
        kConversion = 2222,
        kLevelsGroup = 2278,
        kLevelsText = 2279,
        kLevelsLeftText = 2280,
        kLevelsRightText = 2281,
        kMeasure = 1657,
        kMeasureWave = 1658,
        kMeasuredLeft = 1868,
        kMeasuredRight = 1869,
        kDisplayGroup = 2284,
        kLinearText = 2285,
        kLogText = 2286,
        kDisplayAsText = 2287,
        kLabelLinear = 2020,
        kLabelLog = 2021,
        kLabelType = 2221,
        kNameLeft = 1866,
        kNameRight = 1867,
        kFileGroup = 2283,
        kLoad = 2216,
        kSave = 2217,
        kProcedureGroup = 2264,
        kNotes = 2265,
        kReadDevice = 1616,
    };
};

// The calibration methods, as CalCreateMode codes.
enum CalibrationMethod : int { kMethodExternal = 0, kMethodInternal = 1, kMethodDirect = 2 };

// What the selected input device is, for the sensors that carry their own calibration data.
enum class CalibrationSensor { None, DigitalAccelerometer, DigitalIcp };

// One item of a drop-down list: its text and the code it stands for.
using CalibrationListItem = std::pair<std::string, int>;

struct PageRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PageRect&) const = default;
};

// One control as the page shows it. Lists select by item code; -1 selects none.
struct CalibrationControl {
    std::string text;
    bool checked = false;
    std::vector<CalibrationListItem> items;
    int selection = -1;
    bool enabled = true;
    bool visible = true;
    PageRect place;
};

// The Units list of a method (External, Internal, Direct), in list order.
const std::vector<CalibrationListItem>& CalibrationUnitsItems(int method);
// The "Convert Acceleration to" list for units 3 and 18, in list order.
const std::vector<CalibrationListItem>& AccelerationConversionItems();
// "Peak", "RMS", "Peak to Peak": the reference type and the Display Spectrum As lists.
const std::vector<CalibrationListItem>& PeakRmsItems();
// The ConversionType code's integration: 1 for velocity, 2 for displacement, else 0.
int32_t IntegrationOfConversion(int conversion);

struct DefaultLabelPair {
    std::string linear;
    std::string log;
};
// The default labels of a unit with an acceleration conversion (used for units 3 and 18 only)
// shown as 0 peak, 1 rms or 2 peak-to-peak; false for the units whose labels are the user's
// (4 Custom, 17 Velocity (mm/sec)) and for codes that name no unit.
bool DefaultCalibrationLabels(int unit, int conversion, int labelType, DefaultLabelPair& labels);

class CalibrationPageModel {
public:
    // `pair` (left, right) is the sheet's copy, not owned; `inputGain` the module's input gain
    // code in the sheet's copy of the device choice (the code the ratios are computed for), not
    // owned; null: no module gain.
    CalibrationPageModel(CalibrationSettings* pair, int channel, bool independent, const uint16_t* inputGain);

    // The analyzer's own calibration pair (not the sheet's copy), whose labels the Custom unit
    // takes; none: the Custom unit gets empty labels.
    void SetCurrentCalibration(const CalibrationSettings* pair) { m_pCurrent = pair; }
    // What the selected input is; asked at every layout.
    void SetSensor(CalibrationSensor sensor) { m_Sensor = sensor; }
    // The places of the Level field, the Level label, the Units list and the Units label in
    // the template; from now on the layout runs (until then it does nothing).
    void TakeTemplatePlaces();

    CalibrationControl& Control(int id) { return m_Controls[id]; }
    const CalibrationControl& Control(int id) const;
    const std::map<int, CalibrationControl>& Controls() const { return m_Controls; }
    int Channel() const { return m_Channel; }
    bool Independent() const { return m_bIndependent; }
    CalibrationSettings& Record() { return m_pCalibration[m_Channel]; }
    // The method button checked, -1 when none is.
    int CheckedMethod() const;
    int SelectedUnit() const { return Control(CalibrationPageIds::kUnits).selection; }

    // ---- the page's operations
    void SetChannel(int channel, bool independent);
    void ShowRecord();
    void FillConversionList();
    void UpdateMethodLayout();
    void UpdateSensitivityField();
    void SetDefaultLabels();
    // Stores the controls into the records; false after a message when a value is refused
    // (what was stored before the refusal stays).
    bool ValidateAndApply();
    void ResetToDefaults();

    // ---- the handlers
    void OnEnableCalibration();
    void OnMethodChanged();
    void OnUnitsChanged();
    void OnLabelChoiceChanged();

    // ---- measurements
    // Measures the page's channel (an independent page) or both in `wave`, reports an
    // overloaded or too low signal, and checks Enable when the level is usable.
    void MeasureLevels(TWaveData* wave);
    // After a live capture: the module's full-scale range (0 when the input is not the module)
    // into the page's record.
    void SetMeasuredVoltageRange(float volts) { Record().DAQVoltageRange = volts; }
    // The measured-level fields from the records, and the ratios recomputed at the analyzer's
    // current gain.
    void ShowMeasuredLevels();
    // A wave file's reference signal: false, after its message, when the file cannot be read
    // or holds less than 2 seconds; otherwise measured as MeasureLevels does.
    bool MeasureWaveFile(const std::string& path, const std::string& tempFolder);

    // ---- files and sensors
    // Loads the page's channel (an independent page) or both, then shows the record with
    // calibration checked, whether the load worked or not.
    void LoadFile(const std::string& path);
    bool SaveFile(const std::string& path);
    // The sensor's own calibration from its device name, with its messages. Another input
    // (no sensor) is told so and nothing changes.
    void ReadDeviceCalibration(CalibrationSensor sensor, const std::string& deviceName);

private:
    void SetEnabled(std::initializer_list<int> ids, bool enabled);
    void SetVisible(std::initializer_list<int> ids, bool visible);
    void SelectUnitOf(const std::vector<CalibrationListItem>& items, int unit, int fallback);
    // An independent page keeps the other channel's name and measured level out of reach.
    void LockOtherChannelFields();
    // The records a measurement, a load or a ratio applies to: the page's own on an
    // independent page, else both.
    bool EditsRecord(int channel) const { return !m_bIndependent || channel == m_Channel; }
    void ComputeRatios(int gainCode);

    CalibrationSettings* m_pCalibration;
    const CalibrationSettings* m_pCurrent = nullptr;
    const uint16_t* m_pInputGain;
    int m_Channel;
    bool m_bIndependent;
    bool m_bLayoutLocked = true;
    CalibrationSensor m_Sensor = CalibrationSensor::None;
    PageRect m_LevelPlace, m_LevelLabelPlace, m_UnitsPlace, m_UnitsLabelPlace;
    std::map<int, CalibrationControl> m_Controls;
};
