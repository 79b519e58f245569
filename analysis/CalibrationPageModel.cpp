/*
 * Keeps a calibration page as plain data: a map of control states that is filled from a pair of
 * records and read back into them. ShowRecord copies the record to the controls,
 * UpdateMethodLayout derives texts, places and enabling from the checked method, and
 * ValidateAndApply turns the controls back into record fields and ratios. Measuring, loading a
 * file and reading a device change the records directly, and the controls are refreshed
 * afterwards. TakeTemplatePlaces has to run before the first layout, because rows are placed
 * relative to what it stored.
 */
#include "analysis/CalibrationPageModel.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "analysis/CalibrationFile.h"
#include "analysis/CalibrationMeasurement.h"
#include "analysis/CalibrationRatio.h"
#include "analysis/SensorCalibration.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/FixedText.h"
#include "platform/core/MessageBoxService.h"
#include "wavedata/TWaveFile.h"

namespace {

using Id = CalibrationPageIds;

// Every control the page's rules enable and disable, in template order.
// clang-format off
constexpr int kAllControls[] = {
    Id::kEnable,        Id::kMethodExternal,  Id::kMethodInternal,  Id::kMethodDirect, Id::kHardwareNote,
    Id::kParametersGroup, Id::kLevelLabel,    Id::kLevel,           Id::kReferenceType, Id::kUnitsLabel,
    Id::kUnits,         Id::kConversionGroup, Id::kConversion,      Id::kLevelsGroup,  Id::kLevelsText,
    Id::kLevelsLeftText, Id::kLevelsRightText, Id::kMeasure,        Id::kMeasureWave,  Id::kMeasuredLeft,
    Id::kMeasuredRight, Id::kDisplayGroup,    Id::kLinearText,      Id::kLogText,      Id::kDisplayAsText,
    Id::kLabelLinear,   Id::kLabelLog,        Id::kLabelType,       Id::kNameLeft,     Id::kNameRight,
    Id::kFileGroup,     Id::kLoad,            Id::kSave,            Id::kProcedureGroup, Id::kNotes,
    Id::kReadDevice,
};
// clang-format on

constexpr std::size_t kLevelChars = 80;  // the Level field is read as a text of this length
constexpr std::size_t kMeasuredChars = 80;
constexpr int kDirectShift = 60;   // the Units row moves this much further right in the Direct method
constexpr int kDirectWiden = 120;  // and the Level row this much
// Both rows of the Direct method end at the same right edge, this far beyond the template's Units
// list.
constexpr int kDirectOverhang = 10;
// The Internal method hides the Level row, so the Units row moves up by this much.
constexpr int kInternalLift = 18;

constexpr const char* kProcedureNotes =
    "1. Connect calibration reference signal to the input of the sound card.\r2. Enter the reference signal "
    "parameters and units.\r3. Click \"Measure Reference Signal\" to calibrate to reference signal.\n";
constexpr const char* kAccelerometerNotes =
    "You are connected to a \"Velmaro\" accelerometer \rcontaining embedded calibration data.";
constexpr const char* kIcpNotes =
    "You are connected to a \"Digital ICP\" type sensor \rcontaining embedded calibration data.";
constexpr const char* kNegativeSensitivity = "The Transducer Sensitivity cannot be less than zero";
constexpr const char* kNegativeLevel = "The Reference Signal Level cannot be less than zero";
constexpr const char* kSensitivityNotPositive = "Transducer Sensitivity must be greater than zero.";
constexpr const char* kHydrophoneNotNegative = "Hydrophone Sensitivity must be LESS than 0 dB re 1V/uPa.";
constexpr const char* kCalibrationErrorTitle = "Calibration Error";
constexpr const char* kOverload =
    "The calibration signal is overloading the input.\r\rReduce the calibration signal level or decrease the sound "
    "card input gain and recalibrate.";
constexpr const char* kTooLow =
    "The calibration signal level is too low for accurate calibration.\r\rIncrease the calibration signal level, "
    "preamp gain, or input sensitivity (gain) of your sound card and restart the calibration procedure.";
constexpr const char* kWaveOpenFailure = "Failure opening wave file.  Please check the file and try again.";
constexpr const char* kWaveTooShort = "The selected wave file must have at least 2 seconds of data.";
constexpr const char* kDeviceReadFailure = "Failure reading calibration data from device.";
constexpr const char* kNoSensor =
    "The selected input device is neither a digital accelerometer nor a digital ICP interface: it holds no "
    "calibration data to read.";

std::string Fixed(double value, int width, int precision) { return FormatConfigFixed(value, width, precision); }

double ReadReal(const std::string& text, std::size_t chars) {
    return ConfigToReal(std::string_view(text).substr(0, std::min(chars, text.size())));
}

void ShowError(const std::string& text, const char* title = platform::kProductTitle) {
    platform::ShowMessageBox(text, title, platform::MessageBoxIcon::Error);
}

// Looks for the item's code, its second member, not for its caption or its row.
bool Contains(const std::vector<CalibrationListItem>& items, int code) {
    return std::any_of(items.begin(), items.end(), [code](const CalibrationListItem& i) { return i.second == code; });
}

// Units whose reference level is a linear value, which cannot be negative.
bool IsLinearLevelUnit(int unit) {
    switch (unit) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 8:
    case 9:
    case 11:
    case 12:
    case 14:
    case 17:
    case 18:
    case 19: return true;
    // The decibel units of the External list (2, 5, 6, 7 and 10) end here: a level of -10 dBV is a
    // valid entry.
    default: return false;
    }
}

// Units whose Direct sensitivity is entered in millivolts per unit.
bool IsMillivoltSensitivityUnit(int unit) {
    switch (unit) {
    case 3:
    case 4:
    case 8:
    case 12:
    case 14:
    case 17:
    case 18:
    case 19: return true;
    // Of the units the Direct list offers, only 10 ends here: its sensitivity is entered in dB and
    // stored as typed.
    default: return false;
    }
}

// How the Direct method shows a stored sensitivity: the stored value times `scale`, with
// `precision` decimals. A microphone stored as 0.05 volts per pascal reads 50.000 under
// "Sensitivity (mV/Pa)". ValidateAndApply divides by 1000 for the units IsMillivoltSensitivityUnit
// names, so a row with scale 1000 must be listed there too, and a row with scale 1 must not.
struct SensitivityForm {
    int unit;
    const char* caption;
    double scale;
    int precision;
};
constexpr SensitivityForm kSensitivityForms[] = {
    {8, "Sensitivity (mV/Pa)", 1000.0, 3},      {10, "Sensitivity (dB re V/uPa)", 1.0, 3},
    {3, "Sensitivity (mV/G)", 1000.0, 3},       {18, "Sensitivity (mV/m/s^2)", 1000.0, 3},
    {14, "Sensitivity (mV/in/sec)", 1000.0, 5}, {17, "Sensitivity (mV/mm/sec)", 1000.0, 5},
    {12, "Sensitivity (mV/N)", 1000.0, 5},      {19, "Sensitivity (mV/lb-ft)", 1000.0, 5},
    {4, "Sensitivity (mV/Unit)", 1000.0, 3},
};

// The default labels of a unit, before their "peak" / "rms" / "p-p" ending. `capitalPeak`:
// the linear label's peak form reads "Peak".
struct LabelStem {
    const char* linear;
    const char* log;
    bool capitalPeak = false;
};

// Gives false and leaves `stem` alone for a unit without default labels. `conversion` matters only
// for the two acceleration units, 3 and 18, whose labels name the quantity after integration.
bool UnitLabelStem(int unit, int conversion, LabelStem& stem) {
    switch (unit) {
    case 0:
    case 5: stem = {"Volts", "dBV"}; return true;
    case 1:
    case 6: stem = {"Millivolts", "dBmV"}; return true;
    case 2:
    case 8: stem = {"Pascals", "SPL (dB re 20uPa)"}; return true;
    case 7: stem = {"Volts", "dBu"}; return true;
    case 9: stem = {"Pressure (psi)", "Pressure (dB re 1psi)", true}; return true;
    case 10:
    case 11: stem = {"Pascals", "SPL (dB re 1uPa)"}; return true;
    case 12: stem = {"Force (N)", "Force (dB re 1uN)", true}; return true;
    case 14: stem = {"Velocity (in/sec)", "Velocity (in/sec dB)", true}; return true;
    case 19: stem = {"Force (lb-ft)", "Force (lb-ft dB)", true}; return true;
    case 3:
    case 18: break;
    default: return false;
    }
    // The two acceleration units share their converted labels except for the decibel references in
    // millimetres; without a conversion they differ in both labels.
    const bool g = unit == 3;
    switch (conversion) {
    case 1: stem = {"Velocity (ft/sec)", "Velocity (ft/sec dB)"}; return true;
    case 2: stem = {"Velocity (in/sec)", "Velocity (in/sec dB)"}; return true;
    case 3: stem = {"Velocity (mm/sec)", g ? "Velocity (dB re 1mm/s)" : "Velocity (dB re 1nm/s)"}; return true;
    case 4: stem = {"Displacement (ft)", "Displacement (ft dB)"}; return true;
    case 5: stem = {"Displacement (in)", "Displacement (in dB)"}; return true;
    case 6: stem = {"Displacement (mm)", g ? "Displacement (dB re 1mm)" : "Displacement (dB re 1pm)"}; return true;
    case 7: stem = {"Velocity (mils/sec)", "Velocity (mils/sec dB)"}; return true;
    case 8: stem = {"Displacement (mils)", "Displacement (mils dB)"}; return true;
    default:
        stem = g ? LabelStem{"Acceleration (G)", "Acceleration (dB re 1G)"}
                 : LabelStem{"Acceleration (m/s^2)", "Acceleration (dB re 1um/s^2)"};
        return true;
    }
}

}  // namespace

// ---------------------------------------------------------------- lists and labels

const std::vector<CalibrationListItem>& CalibrationUnitsItems(int method) {
    // The codes are what RefUnits stores and what the switches above test, so a row may be moved
    // or renamed but must keep its code. The first row is special: UpdateMethodLayout falls back
    // to its code when the record's unit is not in this list.
    static const std::vector<CalibrationListItem> external = {
        {"Volts", 0},
        {"Millivolts", 1},
        {"dBV", 5},
        {"dBmV", 6},
        {"dBu", 7},
        {"SPL dB (in air)", 2},
        {"SPL dB (in water)", 10},
        {"Pascals (in air)", 8},
        {"Pascals (in water)", 11},
        {"Pressure (psi)", 9},
        {"Acceleration (G)", 3},
        {"Acceleration (m/s^2)", 18},
        {"Velocity (in/sec)", 14},
        {"Velocity (mm/sec)", 17},
        {"Force (N)", 12},
        {"Force (lb-ft)", 19},
        {"Custom", 4},
    };
    static const std::vector<CalibrationListItem> internal = {{"Volts", 0}, {"Millivolts", 1}, {"dBu", 7}};
    // The codes are shared with the External list and only the captions differ: 8 is "Microphone"
    // here and "Pascals (in air)" there. That lets a unit survive a change between the two
    // methods. Each code here needs a row in kSensitivityForms, or the sensitivity field keeps its
    // earlier caption and value.
    static const std::vector<CalibrationListItem> direct = {
        {"Microphone", 8},
        {"Hydrophone", 10},
        {"Accelerometer (G)", 3},
        {"Accelerometer (m/s^2)", 18},
        {"Velocity (in/sec)", 14},
        {"Velocity (mm/sec)", 17},
        {"Force (N)", 12},
        {"Force (lb-ft)", 19},
        {"Custom", 4},
    };
    switch (method) {
    case kMethodInternal: return internal;
    case kMethodDirect: return direct;
    // Also reached with -1, when no method button is checked.
    default: return external;
    }
}

const std::vector<CalibrationListItem>& AccelerationConversionItems() {
    // The rows are grouped by quantity, not sorted by code: 7 and 8 stand among the others. A
    // selection must therefore be treated as a code and not as a row index.
    static const std::vector<CalibrationListItem> items = {
        {"None", 0},
        {"Velocity (ft/sec)", 1},
        {"Velocity (in/sec)", 2},
        {"Velocity (mils/sec)", 7},
        {"Velocity (mm/sec)", 3},
        {"Displacement (ft)", 4},
        {"Displacement (in)", 5},
        {"Displacement (mils)", 8},
        {"Displacement (mm)", 6},
    };
    return items;
}

const std::vector<CalibrationListItem>& PeakRmsItems() {
    static const std::vector<CalibrationListItem> items = {{"Peak", 0}, {"RMS", 1}, {"Peak to Peak", 2}};
    return items;
}

// Gives how many times acceleration is integrated: once for the velocities, twice for the
// displacements, not at all for "None" or an unknown code.
int32_t IntegrationOfConversion(int conversion) {
    switch (conversion) {
    case 1:
    case 2:
    case 3:
    case 7: return 1;
    case 4:
    case 5:
    case 6:
    case 8: return 2;
    default: return 0;
    }
}

// Joins the unit's stem and the ending of the label type; a type other than 0 and 2, such as -1
// for no selection, reads as rms. Unit 9 with type 0 gives "Pressure (psi) Peak" and "Pressure (dB
// re 1psi) peak", because capitalPeak affects the linear label only. Unit 3 with conversion 6 and
// type 1 gives "Displacement (mm) rms" and "Displacement (dB re 1mm) rms". On false, `labels` is
// unchanged.
bool DefaultCalibrationLabels(int unit, int conversion, int labelType, DefaultLabelPair& labels) {
    LabelStem stem;
    if (!UnitLabelStem(unit, conversion, stem)) return false;
    const char* ending = labelType == 0 ? "peak" : labelType == 2 ? "p-p" : "rms";
    const char* linearEnding = labelType == 0 && stem.capitalPeak ? "Peak" : ending;
    labels.linear = std::string(stem.linear) + " " + linearEnding;
    // The psi label spells its peak-to-peak form with a space after the 1.
    const std::string log = unit == 9 && labelType == 2 ? "Pressure (dB re 1 psi)" : stem.log;
    labels.log = log + " " + ending;
    return true;
}

// ---------------------------------------------------------------- the model

CalibrationPageModel::CalibrationPageModel(CalibrationSettings* pair, int channel, bool independent,
                                           const uint16_t* inputGain)
    : m_pCalibration(pair), m_pInputGain(inputGain), m_Channel(channel == 1 ? 1 : 0), m_bIndependent(independent) {
    // Indexing creates the entry, so each listed control exists from the start with default state.
    // The records are not shown yet; SetChannel or ShowRecord does that.
    for (int id : kAllControls) m_Controls[id];
}

// Looks up without adding: an id that has no entry gives one shared default control. Writers index
// m_Controls instead, which creates the entry.
const CalibrationControl& CalibrationPageModel::Control(int id) const {
    static const CalibrationControl none;
    auto found = m_Controls.find(id);
    return found == m_Controls.end() ? none : found->second;
}

// Stores where the template put the two rows that the methods move, and unlocks
// UpdateMethodLayout. Call it while those controls still stand at their template places: once a
// method has moved them, the moved places would become the base for each later layout.
void CalibrationPageModel::TakeTemplatePlaces() {
    m_LevelPlace = Control(Id::kLevel).place;
    m_LevelLabelPlace = Control(Id::kLevelLabel).place;
    m_UnitsPlace = Control(Id::kUnits).place;
    m_UnitsLabelPlace = Control(Id::kUnitsLabel).place;
    m_bLayoutLocked = false;
}

// Reads the buttons, not the record's CalCreateMode, so a method just clicked counts before it is
// stored. The result is -1 when none is checked; UpdateMethodLayout then applies no method's
// layout and ValidateAndApply keeps the stored method.
int CalibrationPageModel::CheckedMethod() const {
    if (Control(Id::kMethodExternal).checked) return kMethodExternal;
    if (Control(Id::kMethodInternal).checked) return kMethodInternal;
    if (Control(Id::kMethodDirect).checked) return kMethodDirect;
    return -1;
}

void CalibrationPageModel::SetEnabled(std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) m_Controls[id].enabled = enabled;
}

void CalibrationPageModel::SetVisible(std::initializer_list<int> ids, bool visible) {
    for (int id : ids) m_Controls[id].visible = visible;
}

// `selection` holds an item's code. A unit missing from the list is replaced on the page only; the
// record's RefUnits stays until a handler or ValidateAndApply stores the selection.
void CalibrationPageModel::SelectUnitOf(const std::vector<CalibrationListItem>& items, int unit, int fallback) {
    CalibrationControl& units = m_Controls[Id::kUnits];
    units.items = items;
    units.selection = Contains(items, unit) ? unit : fallback;
}

// On an independent page the other channel's name and level belong to the other page. The layout
// rules enable both channels' fields without regard to this, so this has to run after them.
void CalibrationPageModel::LockOtherChannelFields() {
    if (!m_bIndependent) return;
    const bool left = m_Channel == 0;
    SetEnabled({left ? Id::kNameRight : Id::kNameLeft, left ? Id::kMeasuredRight : Id::kMeasuredLeft}, false);
}

void CalibrationPageModel::SetChannel(int channel, bool independent) {
    m_Channel = channel == 1 ? 1 : 0;
    m_bIndependent = independent;
    // Lifts the lock set for the earlier channel; without this, a page changed from left to right
    // would keep the right fields disabled.
    SetEnabled({Id::kNameLeft, Id::kNameRight, Id::kMeasuredLeft, Id::kMeasuredRight}, true);
    LockOtherChannelFields();
    ShowRecord();
    UpdateMethodLayout();
}

// Fills the controls from the record, except the Units list, whose items depend on the method.
// UpdateMethodLayout has to follow: it reads the method buttons set here and selects the record's
// unit. Until then the conversion list filled at the end still follows the unit selected before.
void CalibrationPageModel::ShowRecord() {
    const CalibrationSettings& r = Record();
    m_Controls[Id::kEnable].checked = r.IsEnabled != 0;
    m_Controls[Id::kMethodExternal].checked = r.CalCreateMode == kMethodExternal;
    m_Controls[Id::kMethodInternal].checked = r.CalCreateMode == kMethodInternal;
    m_Controls[Id::kMethodDirect].checked = r.CalCreateMode == kMethodDirect;
    m_Controls[Id::kLevel].text = Fixed(r.RefLevel, 6, 4);
    m_Controls[Id::kReferenceType].items = PeakRmsItems();
    m_Controls[Id::kReferenceType].selection = r.RefType;
    m_Controls[Id::kNameLeft].text = std::string(FixedText(m_pCalibration[0].ChannelName));
    m_Controls[Id::kNameRight].text = std::string(FixedText(m_pCalibration[1].ChannelName));
    m_Controls[Id::kLabelLinear].text = std::string(FixedText(r.LabelLinear));
    m_Controls[Id::kLabelLog].text = std::string(FixedText(r.LabelLog));
    m_Controls[Id::kLabelType].items = PeakRmsItems();
    m_Controls[Id::kLabelType].selection = r.LabelType;
    FillConversionList();
}

// Fits the conversion list to the selected unit, so the Units list must be settled first. Units
// other than the two accelerations get the single item "N/A" with code 0, which ValidateAndApply
// stores as no conversion. The selection comes from the record, not from the list's earlier state.
// The measured levels are refreshed too, as percentages: 0.5 shows as 50.0000.
void CalibrationPageModel::FillConversionList() {
    CalibrationControl& list = m_Controls[Id::kConversion];
    const int unit = SelectedUnit();
    if (unit == 3 || unit == 18) {
        list.items = AccelerationConversionItems();
        list.selection = Record().ConversionType;
        list.enabled = true;
    } else {
        list.items = {{"N/A", 0}};
        list.selection = 0;
        list.enabled = false;
    }
    m_Controls[Id::kMeasuredLeft].text = Fixed(m_pCalibration[0].PctFullScale * 100.0, 6, 4);
    m_Controls[Id::kMeasuredRight].text = Fixed(m_pCalibration[1].PctFullScale * 100.0, 6, 4);
}

// Works in two stages: the checked method sets texts, places, units and enabling, then the Enable
// box and the connected sensor override parts of that. The order matters, since later steps undo
// earlier ones on purpose. Places are computed from the stored template places and not from the
// current ones, so repeated calls do not make the rows drift. Nothing happens while the layout is
// locked.
void CalibrationPageModel::UpdateMethodLayout() {
    if (m_bLayoutLocked) return;
    const CalibrationSettings& r = Record();
    SetEnabled({Id::kMethodExternal, Id::kMethodInternal, Id::kMethodDirect, Id::kHardwareNote}, true);
    // A digital ICP sensor hides the note further down, so each pass starts by showing it again.
    SetVisible({Id::kHardwareNote}, true);
    const int method = CheckedMethod();
    if (method == kMethodExternal) {
        for (int id : kAllControls) m_Controls[id].enabled = true;
        m_Controls[Id::kParametersGroup].text = "Reference Signal Parameters";
        m_Controls[Id::kUnitsLabel].text = "Units";
        m_Controls[Id::kLevelLabel].text = "Level";
        m_Controls[Id::kLevel].place = m_LevelPlace;
        m_Controls[Id::kLevelLabel].place = m_LevelLabelPlace;
        m_Controls[Id::kUnits].place = m_UnitsPlace;
        m_Controls[Id::kUnitsLabel].place = m_UnitsLabelPlace;
        // The Direct method shows a sensitivity in this same field, so the level has to be written
        // back from the record.
        m_Controls[Id::kLevel].text = Fixed(r.RefLevel, 6, 4);
        SetVisible({Id::kLevelLabel, Id::kLevel, Id::kReferenceType}, true);
        const auto& items = CalibrationUnitsItems(kMethodExternal);
        SelectUnitOf(items, r.RefUnits, items.front().second);
    } else if (method == kMethodInternal) {
        SetEnabled({Id::kLevel, Id::kReferenceType}, false);
        SetVisible({Id::kLevel, Id::kReferenceType, Id::kLevelLabel}, false);
        m_Controls[Id::kParametersGroup].text = "Hardware Calibration Units";
        m_Controls[Id::kUnitsLabel].text = "Units";
        m_Controls[Id::kLevel].place = m_LevelPlace;
        m_Controls[Id::kLevelLabel].place = m_LevelLabelPlace;
        // Moves copies, leaving the template places intact: a row at y = 60 goes to 42 on each
        // pass, not to 24 on the second.
        PageRect units = m_UnitsPlace, label = m_UnitsLabelPlace;
        units.y -= kInternalLift;
        label.y -= kInternalLift;
        m_Controls[Id::kUnits].place = units;
        m_Controls[Id::kUnitsLabel].place = label;
        // A unit the hardware list lacks, such as 8 for pascals, shows as Millivolts.
        SelectUnitOf(CalibrationUnitsItems(kMethodInternal), r.RefUnits, 1);
        SetEnabled(
            {Id::kParametersGroup, Id::kUnitsLabel, Id::kUnits, Id::kNameLeft, Id::kNameRight, Id::kLabelLinear,
             Id::kLabelLog, Id::kLabelType, Id::kDisplayGroup, Id::kLinearText, Id::kLogText, Id::kDisplayAsText},
            true);
        SetEnabled({Id::kConversion, Id::kMeasure, Id::kMeasureWave, Id::kMeasuredLeft, Id::kMeasuredRight, Id::kNotes,
                    Id::kReadDevice, Id::kLevelsGroup, Id::kLevelsText, Id::kLevelsLeftText, Id::kLevelsRightText,
                    Id::kConversionGroup, Id::kFileGroup, Id::kLoad, Id::kSave, Id::kProcedureGroup},
                   false);
    } else if (method == kMethodDirect) {
        m_Controls[Id::kParametersGroup].text = "Transducer Sensitivity Parameters";
        m_Controls[Id::kUnitsLabel].text = "Transducer Type";
        // A first caption only: UpdateSensitivityField, called at the end of this branch, puts the
        // one for the selected unit in its place.
        m_Controls[Id::kLevelLabel].text = "Sensitivity (mVrms/Pa)";
        SetVisible({Id::kReferenceType}, false);
        SetVisible({Id::kLevel, Id::kLevelLabel}, true);
        // The two rows change places: the transducer type on top, its sensitivity below.
        const int unitsRight = m_UnitsPlace.x + m_UnitsPlace.width + kDirectOverhang;
        m_Controls[Id::kUnitsLabel].place = {m_LevelLabelPlace.x, m_LevelLabelPlace.y,
                                             m_LevelLabelPlace.width + kDirectShift, m_LevelLabelPlace.height};
        m_Controls[Id::kUnits].place = {m_LevelPlace.x + kDirectShift, m_LevelPlace.y,
                                        unitsRight - (m_LevelPlace.x + kDirectShift), m_UnitsPlace.height};
        m_Controls[Id::kLevelLabel].place = {m_UnitsLabelPlace.x, m_UnitsLabelPlace.y,
                                             m_UnitsLabelPlace.width + kDirectWiden, m_UnitsLabelPlace.height};
        m_Controls[Id::kLevel].place = {m_UnitsPlace.x + kDirectWiden, m_UnitsPlace.y,
                                        unitsRight - (m_UnitsPlace.x + kDirectWiden), m_LevelPlace.height};
        // Guesses the transducer when the record's unit is not in the Direct list, as with 0 for
        // volts. A negative sensitivity can only be a hydrophone's, the one type entered in dB; an
        // integration or an acceleration label points to an accelerometer; anything else is shown
        // as a microphone.
        int fallback = 8;
        if (r.TransducerSensitivityVolts < 0)
            fallback = 10;
        else if (r.IntegrationType >= 1 || FixedText(r.LabelLinear).starts_with("Acceleration"))
            fallback = 3;
        SelectUnitOf(CalibrationUnitsItems(kMethodDirect), r.RefUnits, fallback);
        SetEnabled({Id::kParametersGroup, Id::kLevelLabel, Id::kUnitsLabel, Id::kLevel, Id::kUnits, Id::kLoad,
                    Id::kSave, Id::kNameLeft, Id::kNameRight, Id::kLabelLinear, Id::kLabelLog, Id::kLabelType,
                    Id::kConversion, Id::kConversionGroup, Id::kDisplayGroup, Id::kLinearText, Id::kLogText,
                    Id::kDisplayAsText, Id::kFileGroup},
                   true);
        SetEnabled({Id::kMeasure, Id::kMeasureWave, Id::kMeasuredLeft, Id::kMeasuredRight, Id::kNotes, Id::kReadDevice,
                    Id::kLevelsGroup, Id::kLevelsText, Id::kLevelsLeftText, Id::kLevelsRightText, Id::kProcedureGroup},
                   false);
        // Has to come after the Units selection and after the enabling above, because it disables
        // the conversion list again for a unit that cannot be converted.
        FillConversionList();
        UpdateSensitivityField();
    }

    if (m_Controls[Id::kEnable].checked) {
        // The External branch enabled all controls, the conversion list included; this switches it
        // off again for a unit without conversions.
        FillConversionList();
        m_Controls[Id::kNotes].text = kProcedureNotes;
        SetVisible({Id::kReadDevice}, false);
        const bool external = method == kMethodExternal;
        if (m_Sensor == CalibrationSensor::DigitalAccelerometer) {
            m_Controls[Id::kNotes].text = kAccelerometerNotes;
            SetVisible({Id::kReadDevice}, true);
            // With this sensor these controls work under the External method alone, so Load and
            // Save go off again even though the Direct branch has just enabled them.
            SetEnabled({Id::kReadDevice, Id::kNotes, Id::kProcedureGroup, Id::kLoad, Id::kSave}, external);
        } else if (m_Sensor == CalibrationSensor::DigitalIcp) {
            SetVisible({Id::kHardwareNote}, false);
            if (external) {
                SetVisible({Id::kReadDevice}, false);
                SetEnabled({Id::kReadDevice}, false);
            } else {
                m_Controls[Id::kNotes].text = kIcpNotes;
                SetVisible({Id::kReadDevice}, true);
                SetEnabled({Id::kReadDevice}, true);
            }
            // Load, Save and the notes stay usable with this sensor in each method, including
            // Internal, whose branch disabled them.
            SetEnabled({Id::kNotes, Id::kProcedureGroup, Id::kLoad, Id::kSave}, true);
        }
    } else {
        // With calibration off, the channel names can still be edited and the Enable box can still
        // be checked; everything else set above is overridden.
        for (int id : kAllControls) m_Controls[id].enabled = false;
        SetEnabled({Id::kEnable, Id::kNameLeft, Id::kNameRight}, true);
    }
    LockOtherChannelFields();
}

// Shows the record's sensitivity in the selected unit's form. The method check is needed because
// the External method uses the same field for the reference level, which a change of units must
// not overwrite.
void CalibrationPageModel::UpdateSensitivityField() {
    if (CheckedMethod() != kMethodDirect) return;
    const int unit = SelectedUnit();
    for (const SensitivityForm& form : kSensitivityForms) {
        if (form.unit != unit) continue;
        m_Controls[Id::kLevelLabel].text = form.caption;
        m_Controls[Id::kLevel].text = Fixed(Record().TransducerSensitivityVolts * form.scale, 6, form.precision);
        return;
    }
}

// Replaces both label texts on the page with those for the selected unit, conversion and label
// type, including text the user typed. The record gets them in ValidateAndApply. A unit without
// default labels leaves the texts as they are.
void CalibrationPageModel::SetDefaultLabels() {
    const int unit = SelectedUnit();
    if (unit == 4) {
        // A custom unit keeps the analyzer's own labels while the analyzer uses it too.
        const CalibrationSettings* current = m_pCurrent ? &m_pCurrent[m_Channel] : nullptr;
        const bool custom = current && current->RefUnits == 4;
        m_Controls[Id::kLabelLinear].text = custom ? std::string(FixedText(current->LabelLinear)) : "";
        m_Controls[Id::kLabelLog].text = custom ? std::string(FixedText(current->LabelLog)) : "";
        return;
    }
    DefaultLabelPair labels;
    if (!DefaultCalibrationLabels(unit, Control(Id::kConversion).selection, Control(Id::kLabelType).selection, labels))
        return;
    m_Controls[Id::kLabelLinear].text = labels.linear;
    m_Controls[Id::kLabelLog].text = labels.log;
}

// Stores the controls in the record field by field and stops at the first value it refuses, after
// a message. Fields stored before that point keep their new values, so a caller that must be able
// to go back needs its own copy of the records. The ratios come last, once the fields above are in
// place.
bool CalibrationPageModel::ValidateAndApply() {
    CalibrationSettings& r = Record();
    const int method = CheckedMethod();
    r.IsEnabled = Control(Id::kEnable).checked ? 1 : 0;
    // In the Direct method this field holds the sensitivity as typed, so 50 mV/Pa also gives a
    // RefLevel of 50.
    r.RefLevel = float(ReadReal(Control(Id::kLevel).text, kLevelChars));
    // A negative selection means that nothing is selected; the record then keeps its value, here
    // and for the unit and label type below.
    if (Control(Id::kReferenceType).selection >= 0) r.RefType = Control(Id::kReferenceType).selection;
    if (SelectedUnit() >= 0) r.RefUnits = SelectedUnit();

    // The Direct method's field is a sensitivity: the message names what the user typed. The
    // Internal method hides the field and derives the level itself, so it is not checked there.
    if (method != kMethodInternal && IsLinearLevelUnit(r.RefUnits) && r.RefLevel < 0) {
        ShowError(method == kMethodDirect ? kNegativeSensitivity : kNegativeLevel);
        return false;
    }

    if (EditsRecord(0)) SetFixedText(m_pCalibration[0].ChannelName, Control(Id::kNameLeft).text);
    if (EditsRecord(1)) SetFixedText(m_pCalibration[1].ChannelName, Control(Id::kNameRight).text);
    // An empty name gets its default in both records, even in the one this page does not edit, so
    // neither channel stays nameless.
    if (m_pCalibration[0].ChannelName[0] == 0) SetFixedText(m_pCalibration[0].ChannelName, "Left");
    if (m_pCalibration[1].ChannelName[0] == 0) SetFixedText(m_pCalibration[1].ChannelName, "Right");

    // No selection (-1) counts as no conversion, and the integration is derived from the same
    // code, so the two fields cannot disagree.
    const int conversion = std::max(0, Control(Id::kConversion).selection);
    r.ConversionType = conversion;
    r.IntegrationType = IntegrationOfConversion(conversion);

    SetFixedText(r.LabelLinear, Control(Id::kLabelLinear).text);
    SetFixedText(r.LabelLog, Control(Id::kLabelLog).text);
    if (Control(Id::kLabelType).selection >= 0) r.LabelType = Control(Id::kLabelType).selection;

    if (method >= 0) r.CalCreateMode = uint16_t(method);
    r.CalVersion = 5100;
    // These methods hide the reference type list, so RMS replaces whatever selection was stored
    // from it above. This line must stay below that one.
    if (method == kMethodInternal || method == kMethodDirect) r.RefType = 1;

    if (method == kMethodDirect) {
        const double value = ReadReal(Control(Id::kLevel).text, kLevelChars);
        double s = 1.0;
        // Millivolts per unit become volts per unit: 50 is stored as 0.05. Negative entries have
        // already been refused above, since each of these units is also a linear one; what this
        // test still catches is zero.
        if (IsMillivoltSensitivityUnit(r.RefUnits)) {
            s = value / 1000.0;
            if (s <= 0) {
                ShowError(kSensitivityNotPositive, kCalibrationErrorTitle);
                return false;
            }
        } else if (r.RefUnits == 10) {
            s = value;
            if (s >= 0) {
                ShowError(kHydrophoneNotNegative, kCalibrationErrorTitle);
                return false;
            }
        }
        r.TransducerSensitivityVolts = float(s);
    }

    for (int channel : {0, 1}) {
        if (!EditsRecord(channel)) continue;
        const int id = channel == 0 ? Id::kMeasuredLeft : Id::kMeasuredRight;
        // The field shows a percentage and the record holds a fraction: 50.0000 becomes 0.5. A
        // level the user typed replaces the measured one in this way.
        m_pCalibration[channel].PctFullScale = float(ReadReal(Control(id).text, kMeasuredChars) / 100.0);
    }
    // Without an input gain the code -1 is passed.
    ComputeRatios(m_pInputGain ? *m_pInputGain : -1);
    return true;
}

// Leaves the ratio of a record this page does not edit as it is, because the other page computes
// that one from its own fields.
void CalibrationPageModel::ComputeRatios(int gainCode) {
    for (int channel : {0, 1})
        if (EditsRecord(channel)) ComputeCalibrationRatio(m_pCalibration[channel], gainCode);
}

// Resets the fields listed and refreshes the page. The method and the transducer sensitivity are
// not among them, so the page keeps its present method's layout. CalRatio is set directly to 1 and
// is computed again when the page is applied.
void CalibrationPageModel::ResetToDefaults() {
    CalibrationSettings& r = Record();
    r.IsEnabled = 0;
    r.RefLevel = 1.0f;
    r.RefType = 1;
    r.RefUnits = 0;
    SetFixedText(r.LabelLinear, "Volts rms");
    SetFixedText(r.LabelLog, "dBV rms");
    r.LabelType = 1;
    r.ConversionType = 0;
    r.IntegrationType = 0;
    r.PctFullScale = 0.5f;
    r.CalRatio = 1.0f;
    // Only the names of the records this page edits: the other page's name is the user's.
    if (EditsRecord(0)) SetFixedText(m_pCalibration[0].ChannelName, "Left");
    if (EditsRecord(1)) SetFixedText(m_pCalibration[1].ChannelName, "Right");
    ShowRecord();
    // The Units list takes the reset unit (or the method's choice for it) before the labels
    // follow it, so the labels shown name the unit shown.
    UpdateMethodLayout();
    FillConversionList();
    // In the Direct method unit 0 is not listed, so with a sensitivity that is not negative the
    // Units list shows Microphone, and the labels become "Pascals rms" and "SPL (dB re 20uPa) rms"
    // instead of the volts labels just stored.
    SetDefaultLabels();
    UpdateMethodLayout();
}

void CalibrationPageModel::OnEnableCalibration() {
    // UpdateMethodLayout selects the unit from the record, so a unit picked but not yet applied
    // would be lost without this.
    if (SelectedUnit() >= 0) Record().RefUnits = SelectedUnit();
    UpdateMethodLayout();
    m_Controls[Id::kLabelLinear].text = std::string(FixedText(Record().LabelLinear));
    m_Controls[Id::kLabelLog].text = std::string(FixedText(Record().LabelLog));
}

void CalibrationPageModel::OnMethodChanged() {
    // Stores the unit before the list is replaced, so that it carries over where the new method
    // has it: pascals in air (8) under External becomes Microphone under Direct. Under Internal, 8
    // falls back to Millivolts, and that is the unit stored when the method changes again.
    if (SelectedUnit() >= 0) Record().RefUnits = SelectedUnit();
    UpdateMethodLayout();
}

// The order matters: the conversion list must fit the new unit first, because the labels are made
// from its selection. The record's RefUnits is not changed here.
void CalibrationPageModel::OnUnitsChanged() {
    FillConversionList();
    SetDefaultLabels();
    UpdateSensitivityField();
}

void CalibrationPageModel::OnLabelChoiceChanged() { SetDefaultLabels(); }

// ---------------------------------------------------------------- measurements

void CalibrationPageModel::MeasureLevels(TWaveData* wave) {
    // A null record is skipped by the measurement, so an independent page leaves the other page's
    // level alone.
    CalibrationSettings* left = EditsRecord(0) ? &m_pCalibration[0] : nullptr;
    CalibrationSettings* right = EditsRecord(1) ? &m_pCalibration[1] : nullptr;
    MeasureCalibrationLevels(wave, left, right);
    bool overload = Record().PctFullScale >= 1.0f;
    // A page that edits both records warns when either channel overloads; an independent page
    // looks at its own channel alone.
    if (!m_bIndependent) overload = m_pCalibration[0].PctFullScale >= 1.0f || m_pCalibration[1].PctFullScale >= 1.0f;
    if (overload) ShowError(kOverload);
    // The limit is 0.01 % of full scale. A wave too short to give a block has level 0 and ends
    // here too. Enable gets checked only when neither message was shown; IsEnabled in the record
    // follows when the page is applied.
    if (Record().PctFullScale < 0.0001f)
        ShowError(kTooLow);
    else if (!overload)
        m_Controls[Id::kEnable].checked = true;
}

// Call it after MeasureLevels, which changes the records but not the two level fields. The ratios
// are computed here with gain code -1; ValidateAndApply computes them again with the input gain if
// the page has one.
void CalibrationPageModel::ShowMeasuredLevels() {
    m_Controls[Id::kMeasuredLeft].text = Fixed(m_pCalibration[0].PctFullScale * 100.0, 6, 4);
    m_Controls[Id::kMeasuredRight].text = Fixed(m_pCalibration[1].PctFullScale * 100.0, 6, 4);
    ComputeRatios(-1);
}

// True means that the wave was measured, even if a message about its level was shown. The level
// fields are not refreshed here; ShowMeasuredLevels does that.
bool CalibrationPageModel::MeasureWaveFile(const std::string& path, const std::string& tempFolder) {
    auto wave = std::make_unique<TWaveFile>(path, TWaveFile::kMemoryMode, false, tempFolder);
    if (wave->m_bError) {
        ShowError(kWaveOpenFailure);
        return false;
    }
    const uint32_t rate = wave->GetFormat().SamplingRate;
    // The zero test comes first to protect the division. Two seconds are asked for because the
    // measurement skips the first one: at 44100 Hz, 88200 frames leave 44100 to measure, which is
    // 8 overlapped blocks.
    if (rate == 0 || double(wave->GetLength()) / rate < 2.0) {
        ShowError(kWaveTooShort);
        return false;
    }
    MeasureLevels(wave.get());
    return true;
}

// ---------------------------------------------------------------- files and sensors

void CalibrationPageModel::LoadFile(const std::string& path) {
    LoadCalibrationFile(path.c_str(), EditsRecord(0) ? &m_pCalibration[0] : nullptr,
                        EditsRecord(1) ? &m_pCalibration[1] : nullptr, true);
    ShowRecord();
    UpdateMethodLayout();
    m_Controls[Id::kLabelLinear].text = std::string(FixedText(Record().LabelLinear));
    m_Controls[Id::kLabelLog].text = std::string(FixedText(Record().LabelLog));
    m_Controls[Id::kEnable].checked = true;
    // Enable is checked now: the controls it governs follow it.
    UpdateMethodLayout();
}

// Writes the records and not the controls, so what the user typed is saved only if
// ValidateAndApply has stored it before. Both records go into the file even when the page edits
// just one.
bool CalibrationPageModel::SaveFile(const std::string& path) {
    return SaveCalibrationFile(path.c_str(), &m_pCalibration[0], &m_pCalibration[1]);
}

// Reads the sensor's data into both records, whichever channel the page shows. On failure it
// reports the error and returns before any control is changed.
void CalibrationPageModel::ReadDeviceCalibration(CalibrationSensor sensor, const std::string& deviceName) {
    char serial[24] = {};
    char date[48] = {};
    // Takes the serial number and date by reference, so it must be called after the read has
    // filled them.
    auto told = [&](const char* what) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s calibration data read successfully.\r\rSerial Number: %s\rCalibration Date: %s", what, serial,
                      date);
        platform::ShowMessageBox(text, platform::kProductTitle, platform::MessageBoxIcon::Information);
    };
    // The records as read, under the External method's layout (the Units list holding the
    // record's unit), and the labels that unit takes.
    auto showRead = [&] {
        ShowRecord();
        // These must come after ShowRecord, which sets the buttons from the record's own method,
        // and before UpdateMethodLayout, which reads them. Enable is checked here for the same
        // reason: unchecked, the layout would switch nearly all controls off.
        m_Controls[Id::kMethodExternal].checked = true;
        m_Controls[Id::kMethodInternal].checked = false;
        m_Controls[Id::kMethodDirect].checked = false;
        m_Controls[Id::kEnable].checked = true;
        UpdateMethodLayout();
        FillConversionList();
        SetDefaultLabels();
    };
    if (sensor == CalibrationSensor::DigitalAccelerometer) {
        if (!ReadDigitalAccelerometerCalibration(deviceName.c_str(), &m_pCalibration[0], &m_pCalibration[1], serial,
                                                 date)) {
            ShowError(kDeviceReadFailure);
            return;
        }
        showRead();
        told("Velmaro accelerometer");
    } else if (sensor == CalibrationSensor::DigitalIcp) {
        // Turns the checked button into the reader's code: 0 for External, 1 for Internal, 2 for
        // Direct. With no button checked it counts as External.
        const int method = CheckedMethod() == kMethodDirect ? 2 : CheckedMethod() == kMethodInternal ? 1 : 0;
        if (!ReadDigitalIcpCalibration(short(method), deviceName.c_str(), &m_pCalibration[0], &m_pCalibration[1],
                                       serial, date)) {
            ShowError(kDeviceReadFailure);
            return;
        }
        if (method == 0) showRead();
        told("Digital ICP");
    } else {
        ShowError(kNoSensor);
    }
}
