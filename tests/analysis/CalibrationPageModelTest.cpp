// The Calibration page's rules without a display: the lists and layouts of the three methods,
// the sensitivity field and default labels, the checks that store the page into the records,
// the defaults, the independent page, measurements, and a sensor's own calibration data.
#include "analysis/CalibrationPageModel.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "CalibrationTestSupport.h"
#include "platform/core/ConfigNumbers.h"
#include "platform/core/MessageBoxService.h"
#include "support/RunProgram.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "wavedata/TWaveData.h"

namespace {

using Id = CalibrationPageIds;
using platform::MessageBoxIcon;

// The template places the layout starts from: Level label and field on the first row, the
// Units label and list on the second.
constexpr PageRect kLevelLabel{20, 110, 40, 22};
constexpr PageRect kLevel{62, 108, 90, 24};
constexpr PageRect kUnitsLabel{20, 148, 40, 22};
constexpr PageRect kUnits{62, 146, 220, 24};

// Turns a list into one string such as "Volts=0;dBu=7;", so a single comparison covers names,
// codes, order and length.
std::string Joined(const std::vector<CalibrationListItem>& items) {
    std::string text;
    for (const auto& [name, code] : items) text += name + "=" + std::to_string(code) + ";";
    return text;
}

// The model works directly on the fixture's pair of records, so tests prepare the records before
// Open and read the results from them afterwards. Model and boxes are declared after the pair and
// the gain, and are therefore destroyed before the data that the model was given.
class CalibrationPageModelTest : public ::testing::Test {
protected:
    // The two levels differ, 0.25 on the right against the new record's 0.5 on the left, so a
    // mix-up of channels shows. The left record is enabled because most tests open the page on
    // channel 0 and need its controls active.
    void SetUp() override {
        pair[0] = caltest::NewRecord("Left");
        pair[1] = caltest::NewRecord("Right");
        pair[1].PctFullScale = 0.25f;
        pair[0].IsEnabled = 1;
    }

    // A model as the page's initialisation leaves it.
    CalibrationPageModel& Open(int channel = 0, bool independent = false) {
        // Each call replaces the model but keeps the records, so a reference returned earlier is
        // dead afterwards, and changes made to the pair carry over into the next page.
        model = std::make_unique<CalibrationPageModel>(pair, channel, independent, &inputGain);
        // The four places must be set before TakeTemplatePlaces, which takes them as the starting
        // point from which UpdateMethodLayout later moves the rows.
        model->Control(Id::kLevelLabel).place = kLevelLabel;
        model->Control(Id::kLevel).place = kLevel;
        model->Control(Id::kUnitsLabel).place = kUnitsLabel;
        model->Control(Id::kUnits).place = kUnits;
        model->SetSensor(sensor);
        model->ShowRecord();
        model->TakeTemplatePlaces();
        model->SetChannel(channel, independent);
        model->UpdateMethodLayout();
        return *model;
    }
    // Plays the part of a radio group: exactly one of the three buttons ends up checked before the
    // model is told. These are control ids, not the method codes that CalibrationUnitsItems takes.
    void ChooseMethod(int id) {
        for (int m : {int(Id::kMethodExternal), int(Id::kMethodInternal), int(Id::kMethodDirect)})
            model->Control(m).checked = m == id;
        model->OnMethodChanged();
    }
    // The selection is the unit's code and not its position in the list; 18 is valid although the
    // longest list has 17 entries.
    void ChooseUnit(int unit) {
        model->Control(Id::kUnits).selection = unit;
        model->OnUnitsChanged();
    }
    // Changes the text only, with no notification. The model sees it when it next reads the field,
    // as ValidateAndApply does.
    void Type(int id, const std::string& text) { model->Control(id).text = text; }
    const CalibrationControl& C(int id) const { return model->Control(id); }

    // Index 0 is the left record and 1 the right one.
    alignas(4) CalibrationSettings pair[2];
    uint16_t inputGain = 1;  // the device choice's gain code
    // Handed over in Open, so a new value takes effect only with the next Open.
    CalibrationSensor sensor = CalibrationSensor::None;
    std::unique_ptr<CalibrationPageModel> model;
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST(CalibrationPageLists, EachMethodOffersItsUnitsInListOrder) {
    // The order is that of the list on the page, not of the codes: dBu with code 7 comes before
    // SPL with code 2. Codes 13, 15 and 16 are in no list, and a later test uses 13 as an unknown
    // unit.
    EXPECT_EQ(Joined(CalibrationUnitsItems(kMethodExternal)),
              "Volts=0;Millivolts=1;dBV=5;dBmV=6;dBu=7;SPL dB (in air)=2;SPL dB (in water)=10;Pascals (in air)=8;"
              "Pascals (in water)=11;Pressure (psi)=9;Acceleration (G)=3;Acceleration (m/s^2)=18;"
              "Velocity (in/sec)=14;Velocity (mm/sec)=17;Force (N)=12;Force (lb-ft)=19;Custom=4;");
    EXPECT_EQ(Joined(CalibrationUnitsItems(kMethodInternal)), "Volts=0;Millivolts=1;dBu=7;");
    // The codes are shared with the External list, but some names differ: 8 is "Pascals (in air)"
    // there and "Microphone" here, 10 is "SPL dB (in water)" there and "Hydrophone" here.
    EXPECT_EQ(Joined(CalibrationUnitsItems(kMethodDirect)),
              "Microphone=8;Hydrophone=10;Accelerometer (G)=3;Accelerometer (m/s^2)=18;Velocity (in/sec)=14;"
              "Velocity (mm/sec)=17;Force (N)=12;Force (lb-ft)=19;Custom=4;");
    // The conversions are listed by kind, not by code; each code integrates as its kind.
    EXPECT_EQ(Joined(AccelerationConversionItems()),
              "None=0;Velocity (ft/sec)=1;Velocity (in/sec)=2;Velocity (mils/sec)=7;Velocity (mm/sec)=3;"
              "Displacement (ft)=4;Displacement (in)=5;Displacement (mils)=8;Displacement (mm)=6;");
    // The expected kind is derived from the name: 0 for no conversion, 1 for a velocity, 2 for a
    // displacement. Mixed codes such as 7 (mils/sec, a velocity) and 8 (mils, a displacement)
    // would expose a rule based on ranges.
    for (const auto& [name, code] : AccelerationConversionItems())
        EXPECT_EQ(IntegrationOfConversion(code), name.starts_with("Velocity") ? 1 : name == "None" ? 0 : 2) << name;
}

TEST_F(CalibrationPageModelTest, EachMethodLaysOutItsControls) {
    struct Case {
        int method;
        const char* group;
        const char* unitsLabel;
        bool levelShown, typeShown;
        // Only the controls that tell the methods apart are listed; a control in neither list is
        // not checked for that method.
        std::vector<int> enabled, disabled;
    };
    const Case cases[] = {
        {Id::kMethodExternal,
         "Reference Signal Parameters",
         "Units",
         true,
         true,
         {Id::kLevel, Id::kReferenceType, Id::kMeasure, Id::kMeasureWave, Id::kMeasuredLeft, Id::kLoad, Id::kNotes},
         {Id::kConversion}},
        {Id::kMethodInternal,
         "Hardware Calibration Units",
         "Units",
         false,
         false,
         {Id::kUnits, Id::kNameLeft, Id::kLabelLinear, Id::kLabelType, Id::kDisplayGroup},
         {Id::kLevel, Id::kConversion, Id::kMeasure, Id::kMeasureWave, Id::kMeasuredLeft, Id::kMeasuredRight,
          Id::kNotes, Id::kLevelsGroup, Id::kFileGroup, Id::kLoad, Id::kSave, Id::kProcedureGroup}},
        {Id::kMethodDirect,
         "Transducer Sensitivity Parameters",
         "Transducer Type",
         true,
         false,
         {Id::kLevel, Id::kUnits, Id::kLoad, Id::kSave, Id::kFileGroup, Id::kLabelLog, Id::kConversionGroup},
         {Id::kMeasure, Id::kMeasureWave, Id::kMeasuredLeft, Id::kMeasuredRight, Id::kNotes, Id::kLevelsGroup,
          Id::kProcedureGroup}},
    };
    // Opened once for all cases, so each method also has to undo what the one before it hid,
    // disabled or renamed.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        ChooseMethod(c.method);
        EXPECT_EQ(C(Id::kParametersGroup).text, c.group);
        EXPECT_EQ(C(Id::kUnitsLabel).text, c.unitsLabel);
        EXPECT_EQ(C(Id::kLevel).visible, c.levelShown);
        EXPECT_EQ(C(Id::kLevelLabel).visible, c.levelShown);
        EXPECT_EQ(C(Id::kReferenceType).visible, c.typeShown);
        // CheckedMethod translates the checked button into the method code that the list function
        // expects.
        EXPECT_EQ(C(Id::kUnits).items, CalibrationUnitsItems(model->CheckedMethod()));
        for (int id : c.enabled) EXPECT_TRUE(C(id).enabled) << id;
        for (int id : c.disabled) EXPECT_FALSE(C(id).enabled) << id;
        // With no sensor attached, the button for reading a device stays hidden whatever the
        // method.
        EXPECT_FALSE(C(Id::kReadDevice).visible);
        EXPECT_TRUE(C(Id::kHardwareNote).visible);
    }
}

// The template rows lie 38 pixels apart. The test runs through Internal and Direct and back to
// External, so moves that added up instead of starting from the template would show at the end.
TEST_F(CalibrationPageModelTest, MethodsMoveTheLevelAndUnitsRows) {
    Open();
    ChooseMethod(Id::kMethodInternal);
    // With the level hidden, the units row moves up 18 pixels, from 146 to 128 and its label from
    // 148 to 130. Widths and left edges stay.
    EXPECT_EQ(C(Id::kUnits).place, (PageRect{62, 128, 220, 24}));
    EXPECT_EQ(C(Id::kUnitsLabel).place, (PageRect{20, 130, 40, 22}));

    // The rows change places, the labels widened, both fields ending 10 pixels beyond the list.
    ChooseMethod(Id::kMethodDirect);
    // The label grows from 40 to 100 pixels, so the list starts at 20 + 100 + 2 = 122. Its width
    // of 170 makes it end at 292, ten beyond the template's 62 + 220 = 282. The level field gets
    // there too: 182 + 110 = 292.
    EXPECT_EQ(C(Id::kUnitsLabel).place, (PageRect{20, 110, 100, 22}));
    EXPECT_EQ(C(Id::kUnits).place, (PageRect{122, 108, 170, 24}));
    EXPECT_EQ(C(Id::kLevelLabel).place, (PageRect{20, 148, 160, 22}));
    EXPECT_EQ(C(Id::kLevel).place, (PageRect{182, 146, 110, 24}));

    ChooseMethod(Id::kMethodExternal);
    EXPECT_EQ(C(Id::kUnits).place, kUnits);
    EXPECT_EQ(C(Id::kUnitsLabel).place, kUnitsLabel);
    EXPECT_EQ(C(Id::kLevel).place, kLevel);
    EXPECT_EQ(C(Id::kLevelLabel).place, kLevelLabel);
    // The field is shared between methods: after showing a sensitivity it has to show the
    // reference level again, with four decimals.
    EXPECT_EQ(C(Id::kLevel).text, "1.0000");
}

// A unit that the new method offers is kept; otherwise the method chooses one, and Direct looks at
// the record for hints. Force (12) stays selected in spite of its negative sensitivity, because
// the Direct list contains it.
TEST_F(CalibrationPageModelTest, AMethodSelectsTheRecordsUnitOrItsOwnChoice) {
    struct Case {
        int method;
        int unit;
        float sensitivity;
        int integration;
        const char* label;
        int selected;
    };
    const Case cases[] = {
        {Id::kMethodInternal, 3, 0.05f, 0, "Volts rms", 1},  // not in the list: Millivolts
        {Id::kMethodInternal, 0, 0.05f, 0, "Volts rms", 0},
        {Id::kMethodInternal, 7, 0.05f, 0, "Volts rms", 7},
        {Id::kMethodDirect, 0, -180.0f, 0, "Volts rms", 10},  // a negative sensitivity: hydrophone
        {Id::kMethodDirect, 0, 0.05f, 1, "Volts rms", 3},     // integrated: accelerometer
        {Id::kMethodDirect, 0, 0.05f, 0, "Acceleration (G) rms", 3},
        {Id::kMethodDirect, 0, 0.05f, 0, "Volts rms", 8},  // otherwise a microphone
        {Id::kMethodDirect, 12, -1.0f, 0, "Volts rms", 12},
        {Id::kMethodExternal, 13, 0.05f, 0, "Volts rms", 0},  // no such unit: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " unit " << c.unit << " " << c.label);
        // The hints must be in the record before Open, since the new model shows the record as it
        // finds it.
        pair[0].TransducerSensitivityVolts = c.sensitivity;
        pair[0].IntegrationType = c.integration;
        std::strcpy(pair[0].LabelLinear, c.label);
        Open();
        // Set without OnUnitsChanged, so the unit checked below results from the change of method
        // alone.
        model->Control(Id::kUnits).selection = c.unit;
        ChooseMethod(c.method);
        EXPECT_EQ(model->SelectedUnit(), c.selected);
    }
}

// Switching off must disable controls that each method had enabled, hence the loop over all three
// and over every control. The names stay editable because channels have names with or without
// calibration.
TEST_F(CalibrationPageModelTest, CalibrationOffLeavesOnlyTheSwitchAndTheNames) {
    Open();
    for (int method : {int(Id::kMethodExternal), int(Id::kMethodInternal), int(Id::kMethodDirect)}) {
        ChooseMethod(method);
        model->Control(Id::kEnable).checked = false;
        model->OnEnableCalibration();
        for (const auto& [id, control] : model->Controls()) {
            const bool editable = id == Id::kEnable || id == Id::kNameLeft || id == Id::kNameRight;
            EXPECT_EQ(control.enabled, editable) << method << " control " << id;
        }
        // Switching on again has to bring the method's layout back; the units list stands for it,
        // as it is enabled in all three methods.
        model->Control(Id::kEnable).checked = true;
        model->OnEnableCalibration();
        EXPECT_TRUE(C(Id::kUnits).enabled);
    }
}

TEST_F(CalibrationPageModelTest, ASensorsOwnCalibrationIsOfferedAsTheMethodAllows) {
    // A "\r" separates the lines of the notes, here as in the two texts below.
    const std::string procedure =
        "1. Connect calibration reference signal to the input of the sound card.\r2. Enter the reference signal "
        "parameters and units.\r3. Click \"Measure Reference Signal\" to calibrate to reference signal.\n";
    const std::string accelerometer =
        "You are connected to a \"Velmaro\" accelerometer \rcontaining embedded calibration data.";
    const std::string icp =
        "You are connected to a \"Digital ICP\" type sensor \rcontaining embedded calibration data.";
    // The notes member is a reference to one of the strings above, which therefore have to outlive
    // the table.
    struct Case {
        CalibrationSensor sensor;
        int method;
        bool readShown, readEnabled, filesEnabled, noteShown;
        const std::string& notes;
    };
    // Visibility and enabling are separate: without a sensor the read button is enabled but
    // hidden. The accelerometer in the Direct method shows it disabled, and the file buttons with
    // it, while the ICP sensor offers reading in Internal and Direct and hides it in External.
    const Case cases[] = {
        {CalibrationSensor::None, Id::kMethodExternal, false, true, true, true, procedure},
        {CalibrationSensor::DigitalAccelerometer, Id::kMethodExternal, true, true, true, true, accelerometer},
        {CalibrationSensor::DigitalAccelerometer, Id::kMethodDirect, true, false, false, true, accelerometer},
        {CalibrationSensor::DigitalIcp, Id::kMethodExternal, false, false, true, false, procedure},
        {CalibrationSensor::DigitalIcp, Id::kMethodInternal, true, true, true, false, icp},
        {CalibrationSensor::DigitalIcp, Id::kMethodDirect, true, true, true, false, icp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.sensor) << " method " << c.method);
        // Has to precede Open, which passes the sensor to the new model.
        sensor = c.sensor;
        Open();
        ChooseMethod(c.method);
        EXPECT_EQ(C(Id::kReadDevice).visible, c.readShown);
        EXPECT_EQ(C(Id::kReadDevice).enabled, c.readEnabled);
        EXPECT_EQ(C(Id::kLoad).enabled, c.filesEnabled);
        EXPECT_EQ(C(Id::kSave).enabled, c.filesEnabled);
        EXPECT_EQ(C(Id::kHardwareNote).visible, c.noteShown);
        EXPECT_EQ(C(Id::kNotes).text, c.notes);
    }
}

// The type is 0 for peak, 1 for rms and 2 for peak to peak. Conversions count only for the
// acceleration units 3 and 18; for unit 2 the conversion 4 is ignored.
TEST(CalibrationPageLabels, DefaultLabelsFollowUnitConversionAndDisplay) {
    struct Case {
        int unit, conversion, type;
        const char* linear;
        const char* log;
    };
    // Texts are compared letter by letter, including "Peak" beside "peak" and "1 psi" beside
    // "1psi". The same conversion can have another dB reference for each acceleration unit:
    // conversion 3 gives "re 1mm/s" for G and "re 1nm/s" for m/s^2.
    const Case cases[] = {
        {0, 0, 1, "Volts rms", "dBV rms"},
        {5, 0, 0, "Volts peak", "dBV peak"},
        {6, 0, 2, "Millivolts p-p", "dBmV p-p"},
        {2, 4, 1, "Pascals rms", "SPL (dB re 20uPa) rms"},  // a conversion means nothing here
        {7, 0, 0, "Volts peak", "dBu peak"},
        {9, 0, 0, "Pressure (psi) Peak", "Pressure (dB re 1psi) peak"},
        {9, 0, 1, "Pressure (psi) rms", "Pressure (dB re 1psi) rms"},
        {9, 0, 2, "Pressure (psi) p-p", "Pressure (dB re 1 psi) p-p"},
        {11, 0, 1, "Pascals rms", "SPL (dB re 1uPa) rms"},
        {12, 0, 0, "Force (N) Peak", "Force (dB re 1uN) peak"},
        {12, 0, 2, "Force (N) p-p", "Force (dB re 1uN) p-p"},
        {14, 0, 0, "Velocity (in/sec) Peak", "Velocity (in/sec dB) peak"},
        {19, 0, 1, "Force (lb-ft) rms", "Force (lb-ft dB) rms"},
        {3, 0, 1, "Acceleration (G) rms", "Acceleration (dB re 1G) rms"},
        {18, 0, 0, "Acceleration (m/s^2) peak", "Acceleration (dB re 1um/s^2) peak"},
        {18, 1, 1, "Velocity (ft/sec) rms", "Velocity (ft/sec dB) rms"},
        {3, 2, 2, "Velocity (in/sec) p-p", "Velocity (in/sec dB) p-p"},
        {3, 3, 1, "Velocity (mm/sec) rms", "Velocity (dB re 1mm/s) rms"},
        {18, 3, 1, "Velocity (mm/sec) rms", "Velocity (dB re 1nm/s) rms"},
        {3, 4, 0, "Displacement (ft) peak", "Displacement (ft dB) peak"},
        {18, 5, 1, "Displacement (in) rms", "Displacement (in dB) rms"},
        {3, 6, 1, "Displacement (mm) rms", "Displacement (dB re 1mm) rms"},
        {18, 6, 1, "Displacement (mm) rms", "Displacement (dB re 1pm) rms"},
        {3, 7, 1, "Velocity (mils/sec) rms", "Velocity (mils/sec dB) rms"},
        {18, 8, 2, "Displacement (mils) p-p", "Displacement (mils dB) p-p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << "/" << c.conversion << "/" << c.type);
        DefaultLabelPair labels;
        ASSERT_TRUE(DefaultCalibrationLabels(c.unit, c.conversion, c.type, labels));
        EXPECT_EQ(labels.linear, c.linear);
        EXPECT_EQ(labels.log, c.log);
    }
    // False means that there are no default labels. Units 17 and 4 are offered in lists but leave
    // the labels to the user, and 13 is no listed unit.
    DefaultLabelPair none;
    EXPECT_FALSE(DefaultCalibrationLabels(17, 0, 1, none));
    EXPECT_FALSE(DefaultCalibrationLabels(4, 0, 1, none));
    EXPECT_FALSE(DefaultCalibrationLabels(13, 0, 1, none));
}

TEST_F(CalibrationPageModelTest, TheLabelFieldsFollowTheChosenUnitButNotForMmPerSecondOrAForeignCustomUnit) {
    Open();
    ChooseUnit(18);
    EXPECT_EQ(C(Id::kLabelLinear).text, "Acceleration (m/s^2) rms");
    EXPECT_TRUE(C(Id::kConversion).enabled);
    // Setting the selection alone does nothing; the labels follow with the notification on the
    // next line. Conversion 4 turns the acceleration into a displacement in feet.
    model->Control(Id::kConversion).selection = 4;
    model->OnLabelChoiceChanged();
    EXPECT_EQ(C(Id::kLabelLog).text, "Displacement (ft dB) rms");

    // The labels left from the previous unit stay, as this unit has no defaults to replace them.
    // The conversion list shrinks to a single "N/A" entry, because only accelerations can be
    // converted.
    ChooseUnit(17);  // labels of the user's own
    EXPECT_EQ(C(Id::kLabelLinear).text, "Displacement (ft) rms");
    EXPECT_EQ(Joined(C(Id::kConversion).items), "N/A=0;");
    EXPECT_FALSE(C(Id::kConversion).enabled);

    // Custom: the analyzer's labels while the analyzer itself uses the custom unit, else none.
    alignas(4) CalibrationSettings current[2] = {caltest::NewRecord(), caltest::NewRecord()};
    current[0].RefUnits = 4;
    std::strcpy(current[0].LabelLinear, "Widgets");
    std::strcpy(current[0].LabelLog, "dB Widgets");
    // The model keeps looking at this array instead of copying it: the change to RefUnits further
    // down takes effect without a second call. The array must therefore live as long as the model
    // uses it.
    model->SetCurrentCalibration(current);
    ChooseUnit(4);
    EXPECT_EQ(C(Id::kLabelLinear).text, "Widgets");
    EXPECT_EQ(C(Id::kLabelLog).text, "dB Widgets");
    // Once the analyzer no longer uses the custom unit, its labels belong to something else, so
    // choosing Custom now empties both fields.
    current[0].RefUnits = 0;
    ChooseUnit(4);
    EXPECT_EQ(C(Id::kLabelLinear).text, "");
    EXPECT_EQ(C(Id::kLabelLog).text, "");
}

// The record holds volts per unit and the field shows millivolts, so 0.05 becomes 50.000. The
// hydrophone is the exception: its value is already in dB and appears unchanged as -180.000.
TEST_F(CalibrationPageModelTest, TheDirectMethodShowsTheSensitivityInTheUnitsOfTheTransducer) {
    struct Case {
        int unit;
        float volts;
        const char* caption;
        const char* text;
    };
    // Units 14, 17, 12 and 19 show five decimals, the others three. The blank in " 2.000" pads the
    // number to six characters.
    const Case cases[] = {
        {8, 0.05f, "Sensitivity (mV/Pa)", "50.000"},        {10, -180.0f, "Sensitivity (dB re V/uPa)", "-180.000"},
        {3, 0.1f, "Sensitivity (mV/G)", "100.000"},         {18, 0.0102f, "Sensitivity (mV/m/s^2)", "10.200"},
        {14, 0.05f, "Sensitivity (mV/in/sec)", "50.00000"}, {17, 0.00125f, "Sensitivity (mV/mm/sec)", "1.25000"},
        {12, 0.0225f, "Sensitivity (mV/N)", "22.50000"},    {19, 0.05f, "Sensitivity (mV/lb-ft)", "50.00000"},
        {4, 0.002f, "Sensitivity (mV/Unit)", " 2.000"},
    };
    Open();
    ChooseMethod(Id::kMethodDirect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        // The record changes while the page is open; ChooseUnit makes the model read the
        // sensitivity afresh.
        pair[0].TransducerSensitivityVolts = c.volts;
        ChooseUnit(c.unit);
        EXPECT_EQ(C(Id::kLevelLabel).text, c.caption);
        EXPECT_EQ(C(Id::kLevel).text, c.text);
    }
}

// Which sign is allowed depends on method and unit: a linear reference level must not be negative,
// a dB level may be, a sensitivity must be above zero, and a hydrophone's must be below zero. Text
// that is no number gets the same answer as 0.
TEST_F(CalibrationPageModelTest, ValidationRefusesWhatCannotBeAndTellsWhy) {
    struct Case {
        int method;
        int unit;
        const char* level;
        const char* message;  // "" when accepted
        const char* title;
    };
    const char* product = platform::kProductTitle;
    const Case cases[] = {
        {Id::kMethodExternal, 0, "-1", "The Reference Signal Level cannot be less than zero", product},
        {Id::kMethodExternal, 18, "-0.5", "The Reference Signal Level cannot be less than zero", product},
        {Id::kMethodExternal, 2, "-3", "", ""},  // a dB level may be negative
        {Id::kMethodExternal, 5, "-20", "", ""},
        {Id::kMethodExternal, 0, "0", "", ""},
        {Id::kMethodDirect, 8, "-5", "The Transducer Sensitivity cannot be less than zero", product},
        {Id::kMethodDirect, 8, "0", "Transducer Sensitivity must be greater than zero.", "Calibration Error"},
        {Id::kMethodDirect, 3, "junk", "Transducer Sensitivity must be greater than zero.", "Calibration Error"},
        {Id::kMethodDirect, 10, "0", "Hydrophone Sensitivity must be LESS than 0 dB re 1V/uPa.", "Calibration Error"},
        {Id::kMethodDirect, 10, "12", "Hydrophone Sensitivity must be LESS than 0 dB re 1V/uPa.", "Calibration Error"},
        {Id::kMethodDirect, 10, "-180", "", ""},
        {Id::kMethodDirect, 8, "50", "", ""},
        // The Internal method hides the field: a level left in it from another method is not held
        // against the user.
        {Id::kMethodInternal, 0, "-1", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << " unit " << c.unit << " level " << c.level);
        // An accepted case stores its values in the record, so each case starts from a new one.
        // Enabling it keeps the page's controls active.
        pair[0] = caltest::NewRecord("Left");
        pair[0].IsEnabled = 1;
        Open();
        ChooseMethod(c.method);
        ChooseUnit(c.unit);
        Type(Id::kLevel, c.level);
        // Boxes are cleared last, so that only those of ValidateAndApply are counted.
        boxes.Clear();
        // An empty message marks a case that should pass, so the expected result follows from the
        // text and needs no field of its own.
        EXPECT_EQ(model->ValidateAndApply(), *c.message == 0);
        if (*c.message == 0) {
            EXPECT_EQ(boxes.Count(), 0u);
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.title);
        EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Error);
    }
}

// Stores a page twice on the same model, first as External and then as Direct, and reads the
// records after each. The second pass also shows what Direct overrules from the first.
TEST_F(CalibrationPageModelTest, ValidationStoresThePageIntoTheRecords) {
    Open();
    ChooseUnit(3);
    // The record gets both the code 7 and the kind derived from it, so IntegrationType is expected
    // to be 1.
    model->Control(Id::kConversion).selection = 7;  // mils/sec: a velocity
    model->Control(Id::kReferenceType).selection = 0;
    model->Control(Id::kLabelType).selection = 2;
    Type(Id::kLevel, "2.5");
    // Longer than the field: 59 of the 70 characters remain. The left name below is cut from 45 to
    // 39 in the same way.
    Type(Id::kLabelLinear, std::string(70, 'x'));
    Type(Id::kLabelLog, "dB mils/sec");
    Type(Id::kNameLeft, std::string(45, 'L'));
    Type(Id::kNameRight, "");
    // The fields are percentages and the records fractions, so 40 is stored as 0.4 and 12.5 as
    // 0.125.
    Type(Id::kMeasuredLeft, "40");
    Type(Id::kMeasuredRight, "12.5");
    ASSERT_TRUE(model->ValidateAndApply());
    // A reference, so the checks after the Direct method see the newly stored values.
    const CalibrationSettings& r = pair[0];
    // The unary plus passes a copy of the value, so the macro's reference parameter does not bind
    // to the record's field itself.
    EXPECT_EQ(+r.IsEnabled, 1);
    EXPECT_FLOAT_EQ(+r.RefLevel, 2.5f);
    EXPECT_EQ(+r.RefType, 0);
    EXPECT_EQ(+r.RefUnits, 3);
    EXPECT_EQ(+r.ConversionType, 7);
    EXPECT_EQ(+r.IntegrationType, 1);
    EXPECT_EQ(std::string(r.LabelLinear), std::string(59, 'x'));
    EXPECT_STREQ(r.LabelLog, "dB mils/sec");
    EXPECT_EQ(+r.LabelType, 2);
    EXPECT_EQ(std::string(r.ChannelName), std::string(39, 'L'));
    EXPECT_STREQ(pair[1].ChannelName, "Right");  // an empty name takes the channel's
    EXPECT_EQ(+r.CalCreateMode, 0);
    EXPECT_EQ(+r.CalVersion, 5100);
    EXPECT_FLOAT_EQ(+r.PctFullScale, 0.4f);
    EXPECT_FLOAT_EQ(+pair[1].PctFullScale, 0.125f);
    // For a peak reference the ratio is the level divided by the measured fraction: 2.5 / 0.4 =
    // 6.25.
    EXPECT_FLOAT_EQ(+r.CalRatio, 2.5f / 0.4f);                           // a peak reference
    // The right record keeps its own level of 1 and its rms type, whatever the page shows. An rms
    // level is first turned into a peak: 1 * 1.41421 / 0.125 = 11.3137.
    EXPECT_NEAR(+pair[1].CalRatio, 1.0 * std::sqrt(2.0) / 0.125, 1e-5);  // the right record's own ratio

    // The Direct method: millivolts per unit in the field, volts per unit in the record, rms.
    ChooseMethod(Id::kMethodDirect);
    ChooseUnit(8);
    Type(Id::kLevel, "50");
    ASSERT_TRUE(model->ValidateAndApply());
    EXPECT_FLOAT_EQ(+r.TransducerSensitivityVolts, 0.05f);
    EXPECT_EQ(+r.CalCreateMode, 2);
    // The page was set to a peak reference before; the Direct method stores rms regardless.
    EXPECT_EQ(+r.RefType, 1);
    EXPECT_EQ(+r.ConversionType, 0);
    // The ratio comes from the sensitivity and not from the measured level: 10 / 0.05 = 200.
    EXPECT_FLOAT_EQ(+r.CalRatio, 10.0f / 0.05f);
    ChooseUnit(10);
    Type(Id::kLevel, "-180");
    ASSERT_TRUE(model->ValidateAndApply());
    // A hydrophone's sensitivity is in dB, so it is stored as typed and not divided by 1000.
    EXPECT_FLOAT_EQ(+r.TransducerSensitivityVolts, -180.0f);
}

// In independent mode each channel has a page of its own. Values typed into the other channel's
// fields must not reach its record, even when the text is there.
TEST_F(CalibrationPageModelTest, AnIndependentPageEditsOnlyItsOwnChannel) {
    // Left empty on purpose, to show the one thing that the right channel's page may still write
    // into the left record.
    std::strcpy(pair[0].ChannelName, "");
    pair[1].IsEnabled = 1;
    Open(1, true);
    for (int method : {int(Id::kMethodExternal), int(Id::kMethodInternal), int(Id::kMethodDirect)}) {
        ChooseMethod(method);
        EXPECT_FALSE(C(Id::kNameLeft).enabled) << method;
        EXPECT_FALSE(C(Id::kMeasuredLeft).enabled) << method;
        EXPECT_TRUE(C(Id::kNameRight).enabled) << method;
    }
    // The fields for measured levels are active only in this method, so it has to be chosen before
    // they are checked. It also matters at the end, where both of them are expected to be enabled
    // again.
    ChooseMethod(Id::kMethodExternal);
    EXPECT_TRUE(C(Id::kMeasuredRight).enabled);
    Type(Id::kNameLeft, "typed on the wrong page");
    Type(Id::kNameRight, "Hydrophone B");
    Type(Id::kMeasuredLeft, "99");
    Type(Id::kMeasuredRight, "10");
    // Taken after Open and before the store, so the comparison isolates what ValidateAndApply does
    // to the left record.
    const CalibrationSettings left = pair[0];
    ASSERT_TRUE(model->ValidateAndApply());
    EXPECT_STREQ(pair[1].ChannelName, "Hydrophone B");
    EXPECT_FLOAT_EQ(+pair[1].PctFullScale, 0.1f);
    // The left record only gets the name every record must have.
    EXPECT_STREQ(pair[0].ChannelName, "Left");
    EXPECT_FLOAT_EQ(+pair[0].PctFullScale, +left.PctFullScale);
    EXPECT_FLOAT_EQ(+pair[0].CalRatio, +left.CalRatio);

    // Back to one page for both channels: every name and level field is the page's again.
    model->SetChannel(0, false);
    for (int id : {int(Id::kNameLeft), int(Id::kNameRight), int(Id::kMeasuredLeft), int(Id::kMeasuredRight)})
        EXPECT_TRUE(C(id).enabled) << id;
}

// Resetting goes back to the defaults except for the method, the sensitivity and the voltage
// range. In independent mode it leaves the other record alone; on a shared page it resets both
// names.
TEST_F(CalibrationPageModelTest, DefaultsResetThePagesRecordAndKeepItsMethodAndHardwareFields) {
    pair[1].IsEnabled = 1;
    pair[1].RefLevel = 94.0f;
    pair[1].RefUnits = 2;
    pair[1].RefType = 0;
    std::strcpy(pair[1].LabelLinear, "Pascals peak");
    pair[1].ConversionType = 3;
    pair[1].IntegrationType = 1;
    pair[1].CalRatio = 14.0f;
    pair[1].CalCreateMode = 2;
    pair[1].TransducerSensitivityVolts = 0.012f;
    pair[1].DAQVoltageRange = 2.5f;
    std::strcpy(pair[1].ChannelName, "Mic B");
    std::strcpy(pair[0].ChannelName, "Mic A");
    // Copied before Open, so the comparison also proves that merely opening the right channel's
    // page leaves the left record as it was.
    const CalibrationSettings left = pair[0];
    Open(1, true);
    model->ResetToDefaults();
    const CalibrationSettings& r = pair[1];
    EXPECT_EQ(+r.IsEnabled, 0);
    EXPECT_FLOAT_EQ(+r.RefLevel, 1.0f);
    EXPECT_EQ(+r.RefType, 1);
    EXPECT_EQ(+r.RefUnits, 0);
    EXPECT_STREQ(r.LabelLinear, "Volts rms");
    EXPECT_STREQ(r.LabelLog, "dBV rms");
    EXPECT_EQ(+r.LabelType, 1);
    EXPECT_EQ(+r.ConversionType, 0);
    EXPECT_EQ(+r.IntegrationType, 0);
    // The default here is 0.5, unlike the 1.0 that the file reader puts in for a missing key.
    EXPECT_FLOAT_EQ(+r.PctFullScale, 0.5f);
    EXPECT_FLOAT_EQ(+r.CalRatio, 1.0f);
    EXPECT_STREQ(r.ChannelName, "Right");
    EXPECT_EQ(+r.CalCreateMode, 2);
    EXPECT_FLOAT_EQ(+r.TransducerSensitivityVolts, 0.012f);
    EXPECT_FLOAT_EQ(+r.DAQVoltageRange, 2.5f);
    EXPECT_EQ(std::memcmp(&pair[0], &left, sizeof left), 0);  // the other page's record, name and all
    // The page shows the reset record, its labels those of the unit it shows.
    EXPECT_FALSE(C(Id::kEnable).checked);
    EXPECT_TRUE(C(Id::kMethodDirect).checked);
    // The reset record says Volts, which the Direct method does not offer. Its sensitivity is
    // positive and nothing hints at an accelerometer, so the microphone is chosen, and the page's
    // labels follow that while the record keeps "Volts rms".
    EXPECT_EQ(model->SelectedUnit(), 8);
    EXPECT_EQ(C(Id::kLabelLinear).text, "Pascals rms");
    EXPECT_EQ(C(Id::kLabelLog).text, "SPL (dB re 20uPa) rms");
    EXPECT_EQ(C(Id::kNameRight).text, "Right");
    EXPECT_EQ(C(Id::kMeasuredRight).text, "50.0000");

    // One page for both channels resets both names.
    Open(0, false);
    model->ResetToDefaults();
    EXPECT_STREQ(pair[0].ChannelName, "Left");
    EXPECT_STREQ(pair[1].ChannelName, "Right");
    EXPECT_EQ(C(Id::kLabelLinear).text, "Volts rms");
}

// A stereo wave of 1 kHz tones at the given peak fractions of full scale.
std::unique_ptr<TWaveData> Tones(uint32_t frames, double left, double right) {
    TWaveFormat format;
    format.Set(48000, 2, 2, false);
    auto wave = std::make_unique<TWaveData>(frames, format);
    for (uint32_t i = 0; i < frames; ++i) {
        // At 48000 Hz a cycle of 1 kHz takes 48 samples, so sample 12 falls exactly on the peak
        // and the requested fraction is reached, not just approached.
        const double s = std::sin(2.0 * M_PI * 1000.0 * i / 48000.0) * format.GetHalfRange();
        wave->WriteSample(i, 0, float(std::trunc(left * s)));
        wave->WriteSample(i, 1, float(std::trunc(right * s)));
    }
    wave->m_Length = frames;
    return wave;
}

TEST_F(CalibrationPageModelTest, AMeasurementReportsOverloadAndTooLowAndOtherwiseSwitchesCalibrationOn) {
    const std::string overload =
        "The calibration signal is overloading the input.\r\rReduce the calibration signal level or decrease the "
        "sound card input gain and recalibrate.";
    const std::string tooLow =
        "The calibration signal level is too low for accurate calibration.\r\rIncrease the calibration signal level, "
        "preamp gain, or input sensitivity (gain) of your sound card and restart the calibration procedure.";
    // Measured levels are given as peak fractions, and an empty list of messages means that the
    // measurement is accepted.
    struct Case {
        const char* name;
        int channel;
        bool independent;
        double left, right;
        std::vector<std::string> messages;
        bool switchedOn;
    };
    // A shared page judges both channels, so an overload on the right is reported on channel 0 as
    // well. An independent page judges its own channel alone. Two silent channels still give one
    // message, not two.
    const Case cases[] = {
        {"usable", 0, false, 0.5, 0.25, {}, true},
        {"right overloads", 0, false, 0.5, 1.0, {overload}, false},
        {"own channel too low", 0, false, 0.00005, 0.5, {tooLow}, false},
        {"other page overloads", 1, true, 1.0, 0.5, {}, true},  // the left is not measured here
        {"own overloads", 1, true, 0.5, 1.0, {overload}, false},
        {"silent", 0, false, 0.0, 0.0, {tooLow}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pair[0] = caltest::NewRecord("Left");
        pair[1] = caltest::NewRecord("Right");
        pair[c.channel].IsEnabled = 1;
        Open(c.channel, c.independent);
        // Opened with calibration on and then switched off, so a checked box afterwards can only
        // come from the measurement.
        model->Control(Id::kEnable).checked = false;
        boxes.Clear();
        // One second that the measurement skips, followed by 32768 frames from which it takes its
        // blocks.
        auto wave = Tones(48000 + 32768, c.left, c.right);
        model->MeasureLevels(wave.get());
        EXPECT_EQ(boxes.Texts(), c.messages);
        EXPECT_EQ(C(Id::kEnable).checked, c.switchedOn);
        const double measured = c.channel == 0 ? c.left : c.right;
        // The level is stored even when a message refuses it, so this holds for all cases.
        EXPECT_NEAR(pair[c.channel].PctFullScale, std::min(measured, 1.0), 0.002);
        if (c.independent) {
            EXPECT_FLOAT_EQ(+pair[0].PctFullScale, 0.5f);
        }
        // Measuring fills the records; the fields on the page follow only with this call. They
        // show percentages with four decimals, 50.0000 for a level of 0.5.
        model->ShowMeasuredLevels();
        EXPECT_EQ(C(Id::kMeasuredLeft).text, FormatConfigFixed(pair[0].PctFullScale * 100.0, 6, 4));
    }
}

TEST_F(CalibrationPageModelTest, AWaveFileNeedsTwoSecondsOfData) {
    ASSERT_STRNE(QUORVEX_SOX, "") << "sox is needed (scripts/setup.sh installs it)";
    testing_support::TestTempDir dir;
    struct Case {
        const char* seconds;
        bool measured;
    };
    // The order matters: the right record is not renewed in the loop, and the check that it still
    // holds 0.25 after the refused file works only before the accepted file has been measured.
    for (const Case& c : {Case{"1.9", false}, Case{"2.0", true}}) {
        SCOPED_TRACE(c.seconds);
        const std::string path = dir.File(std::string("tone") + c.seconds + ".wav");
        // sox makes the tone without an input file (-n), and "vol 0.5" sets its peak to half of
        // full scale, the level expected below for both channels.
        ASSERT_EQ(testing_support::RunProgram({QUORVEX_SOX, "-n", "-r", "48000", "-c", "2", "-b", "16", path, "synth",
                                               c.seconds, "sine", "1000", "vol", "0.5"}),
                  0);
        pair[0] = caltest::NewRecord("Left");
        pair[0].IsEnabled = 1;
        Open();
        boxes.Clear();
        // The folder passed along is the temporary one, so the test keeps to its own directory.
        EXPECT_EQ(model->MeasureWaveFile(path, dir.Path().string()), c.measured);
        if (c.measured) {
            EXPECT_EQ(boxes.Count(), 0u);
            EXPECT_NEAR(+pair[0].PctFullScale, 0.5, 0.002);
            EXPECT_NEAR(+pair[1].PctFullScale, 0.5, 0.002);
        } else {
            EXPECT_EQ(boxes.Texts(),
                      std::vector<std::string>{"The selected wave file must have at least 2 seconds of data."});
            EXPECT_FLOAT_EQ(+pair[0].PctFullScale, 0.5f);
            EXPECT_FLOAT_EQ(+pair[1].PctFullScale, 0.25f);
        }
    }
    const std::string damaged = dir.File("damaged.wav");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the model opens the file. It begins like a wave file but has no usable content.
    std::ofstream(damaged) << "RIFF and nothing more";
    boxes.Clear();
    EXPECT_FALSE(model->MeasureWaveFile(damaged, dir.Path().string()));
    // There may be other boxes before the page's own message, so a minimum is required and only
    // the last text is compared.
    ASSERT_GE(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts().back(), "Failure opening wave file.  Please check the file and try again.");
}

TEST_F(CalibrationPageModelTest, ASensorsCalibrationDataFillsBothRecordsAndThePage) {
    const std::string identity = "USB Sensor 333D01 11234561234524690210305";
    Open();
    // Starts from another method with calibration off, so the later checks show that reading the
    // sensor changes both by itself.
    ChooseMethod(Id::kMethodDirect);
    model->Control(Id::kEnable).checked = false;
    model->ReadDeviceCalibration(CalibrationSensor::DigitalAccelerometer, identity);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text,
              "Velmaro accelerometer calibration data read successfully.\r\rSerial Number: 123456\rCalibration Date: "
              "March 05, 2021");
    EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Information);
    EXPECT_EQ(boxes.Boxes()[0].caption, platform::kProductTitle);
    EXPECT_TRUE(C(Id::kMethodExternal).checked);
    EXPECT_FALSE(C(Id::kMethodDirect).checked);
    EXPECT_TRUE(C(Id::kEnable).checked);
    EXPECT_EQ(model->SelectedUnit(), 3);
    EXPECT_EQ(C(Id::kLabelLinear).text, "Acceleration (G) rms");
    // The right record is filled too, although the page was opened on the left channel.
    EXPECT_EQ(+pair[1].RefUnits, 3);
    // Measuring is disabled in the Direct method, so this shows that the layout was updated along
    // with the checked button.
    EXPECT_TRUE(C(Id::kMeasure).enabled);

    // The ICP interface with a hardware method fills the records but leaves the page's fields.
    boxes.Clear();
    ChooseMethod(Id::kMethodInternal);
    // A marker in a field that a refill of the page would overwrite.
    Type(Id::kLabelLinear, "typed");
    model->ReadDeviceCalibration(CalibrationSensor::DigitalIcp, "ICP 485B39  12345600010000002000210101");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0],
              "Digital ICP calibration data read successfully.\r\rSerial Number: 123456\rCalibration Date: January 01, "
              "2021");
    // The method chosen on the page stays in force for this sensor, whereas the accelerometer
    // switched the page to External.
    EXPECT_EQ(+pair[0].CalCreateMode, 1);
    EXPECT_EQ(C(Id::kLabelLinear).text, "typed");
}

// Covers a device of the wrong kind as well as two whose names lack the data expected of them.
// Each gives one error, with records and controls left as they were.
TEST_F(CalibrationPageModelTest, ReadingADeviceWithoutCalibrationDataChangesNothing) {
    struct Case {
        CalibrationSensor sensor;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {CalibrationSensor::None, "USB Audio CODEC",
         "The selected input device is neither a digital accelerometer nor a digital ICP interface: it holds no "
         "calibration data to read."},
        {CalibrationSensor::DigitalAccelerometer, "Sensor 333D04 without its counts",
         "Failure reading calibration data from device."},
        {CalibrationSensor::DigitalIcp, "ICP 485B39 123456", "Failure reading calibration data from device."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        const CalibrationSettings before[2] = {pair[0], pair[1]};
        // A copy of all controls and not a reference; otherwise the comparison below would hold
        // the changed state against itself.
        const auto shown = model->Controls();
        boxes.Clear();
        model->ReadDeviceCalibration(c.sensor, c.name);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(boxes.Boxes()[0].icon, MessageBoxIcon::Error);
        // The size is that of the whole array, so both records are compared at once.
        EXPECT_EQ(std::memcmp(before, pair, sizeof before), 0);
        // The loop below walks through the old controls only, so an added one would be noticed
        // only by this count.
        EXPECT_EQ(model->Controls().size(), shown.size());
        for (const auto& [id, control] : shown) {
            EXPECT_EQ(C(id).text, control.text) << id;
            EXPECT_EQ(C(id).checked, control.checked) << id;
            EXPECT_EQ(C(id).selection, control.selection) << id;
        }
    }
}

}  // namespace
