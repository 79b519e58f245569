// The Triggering page offscreen, driven by its control ids: the threshold in the units of the
// sheet's calibration copies, the unit labels, the checks of its leave-page check with their
// exact messages, the enables by triggering, channel and delay unit, and its defaults.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

#include "analysis/OperatingMode.h"
#include "app/CTriggeringDlg.h"
#include "app/SettingsPageFixture.h"
#include "app/TriggeringPageForm.h"
#include "platform/core/FixedText.h"

namespace {

using I = TriggeringPageIds;

// Controls whose enabled state the page changes. The triggering check box itself is left out
// because it stays enabled in every case, including when all of these are off.
constexpr std::initializer_list<int> kEnableable = {
    I::kMode,      I::kChannel,       I::kType,        I::kPolarity,  I::kThreshold, I::kDelayInMsec,
    I::kDelayMsec, I::kDelayInPctFft, I::kDelayPctFft, I::kDelayType, I::kPrompt,    I::kStartGenerator};

// The record's fields, for comparing whole records (the struct has padding).
auto Fields(const TriggerSettings& t) {
    // Only fields listed here take part in a whole-record comparison, so a field added to
    // TriggerSettings must be added here too, or the defaults test will not notice it.
    return std::make_tuple(t.Enable, t.Channel, t.Mode, t.TriggerType, t.TriggerSlope, t.Threshold, t.DelayType,
                           t.DelayUnits, t.DelayMsec, t.DelayPctFFT, t.bForceTrigger, t.StartSigGenOnTrigger,
                           t.bPromptUserToAccept);
}

// Owns the record and the two calibrations that each page is given by address. A page writes
// accepted input into trigger and sees later changes to calibration, so tests change these members
// directly and look at them again after leaving the page. Pages are locals of the tests and go
// away before the fixture does.
class TriggeringPageTest : public SettingsPageFixture {
protected:
    void SetUp() override {
        SettingsPageFixture::SetUp();
        // With triggering off, leaving the page succeeds without reading the other controls, so
        // the tests of the leave-page check need it on from the start.
        trigger.Enable = 1;
        trigger.Threshold = 25.0f;
        trigger.DelayMsec = 5.0f;
        trigger.DelayPctFFT = 25.0f;
        for (CalibrationSettings& cal : calibration) {
            // Both channels start uncalibrated, so thresholds show as plain percent until a test
            // calls Calibrate.
            cal = {};
            cal.CalRatio = 1.0f;
            SetFixedText(cal.LabelLinear, "Volts rms");
        }
    }
    // Once a channel is calibrated with a positive ratio, a stored percentage p shows as p *
    // calRatio / 100, so 25 percent at ratio 2 shows as 0.50. It may also be called while a page
    // is open; the page shows the change at its next OnSetActive.
    void Calibrate(int channel, int refUnits, float calRatio) {
        calibration[channel].IsEnabled = 1;
        calibration[channel].RefUnits = refUnits;
        calibration[channel].CalRatio = calRatio;
    }
    // Types a threshold and leaves the page; the boxes shown on the way.
    bool SaveThreshold(CTriggeringDlg& page, const std::string& text) {
        // Earlier boxes are dropped so that a count taken afterwards covers this attempt alone.
        // The result is true when the page lets itself be left, and false when it refuses the
        // input and stays.
        boxes.Clear();
        Type(page, I::kThreshold, text);
        return page.OnKillActive();
    }

    TriggerSettings trigger;
    CalibrationSettings calibration[2];
};

TEST_F(TriggeringPageTest, UnitTextFollowsTheChannelsCalibration) {
    // Set on the right channel only. Unit codes 4 and 13 have no fixed wording of their own in the
    // table below and show this label instead.
    SetFixedText(calibration[1].LabelLinear, "Custom Units");
    EXPECT_EQ(TriggeringPageForm::ThresholdUnitsText(calibration, 0), "Percent Full Scale (0..100)");
    EXPECT_EQ(TriggeringPageForm::ThresholdUnitsText(calibration, 2), "Not Applicable");
    // The loop below changes only RefUnits, so the right channel has to be enabled here first.
    // Channel 2 stays "Not Applicable" even though the right channel is now calibrated.
    Calibrate(1, 0, 1.0f);
    EXPECT_EQ(TriggeringPageForm::ThresholdUnitsText(calibration, 2), "Not Applicable");
    const struct {
        int units;
        const char* text;
    } cases[] = {{0, "Volts"},
                 {5, "Volts"},
                 {7, "Volts"},
                 {1, "Millivolts"},
                 {6, "Millivolts"},
                 {2, "Pascals"},
                 {8, "Pascals"},
                 {10, "Pascals"},
                 {11, "Pascals"},
                 {3, "Acceleration (G)"},
                 {9, "Pressure (psi)"},
                 {12, "Force (N)"},
                 {14, "Velocity (in/sec)"},
                 {17, "Velocity (mm/sec)"},
                 {18, "Acceleration (m/s^2)"},
                 {19, "Force (lb-ft)"},
                 {4, "Custom Units"},
                 {13, "Custom Units"}};
    for (const auto& c : cases) {
        calibration[1].RefUnits = c.units;
        EXPECT_EQ(TriggeringPageForm::ThresholdUnitsText(calibration, 1), c.text) << c.units;
        // Channels beyond the two take the right channel's calibration.
        EXPECT_EQ(TriggeringPageForm::ThresholdUnitsText(calibration, 5), c.text) << c.units;
    }
    // RefUnits still holds 13 from the last row of the table, which is why the page reports the
    // custom label here. Reordering the rows would change this expectation.
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    EXPECT_EQ(page.GetThresholdUnitsText(1), "Custom Units");
}

TEST_F(TriggeringPageTest, ThresholdShowsInCalibratedUnits) {
    // The text is padded to six characters with two decimals. Enabled with ratio 1000, 99.99
    // percent gives 99.99 * 1000 / 100 = 999.90. A ratio of zero or below counts as no
    // calibration, and the percentage is shown as it is.
    const struct {
        int32_t enabled;
        float ratio;
        float threshold;
        const char* shown;
    } cases[] = {
        {0, 2.0f, 25.0f, " 25.00"},  {1, 2.0f, 25.0f, "  0.50"},     {1, 0.0f, 25.0f, " 25.00"},
        {1, -3.0f, 25.0f, " 25.00"}, {1, 1000.0f, 99.99f, "999.90"}, {0, 1.0f, 0.01f, "  0.01"},
    };
    for (const auto& c : cases) {
        calibration[0].IsEnabled = c.enabled;
        calibration[0].CalRatio = c.ratio;
        EXPECT_EQ(TriggeringPageForm::ThresholdText(c.threshold, calibration, 0), c.shown)
            << c.enabled << " " << c.ratio;
    }
}

TEST_F(TriggeringPageTest, ShowsTheRecord) {
    // The values are positional, so they depend on the order in which TriggerSettings declares its
    // fields. Most differ from the fixture's values, so a control that did not load from the
    // record would show up.
    trigger = {1, 1, 2, 1, 1, 40.0f, 1, 1, 12.5f, 33.25f, 0, 1, 1};
    Calibrate(1, 8, 4.0f);
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    Open(page);
    EXPECT_TRUE(Checked(page, I::kEnable));
    EXPECT_EQ(Text(page, I::kMode), "Continue running or recording");
    EXPECT_EQ(Text(page, I::kChannel), "Right");
    EXPECT_EQ(Text(page, I::kType), "Edge Trigger");
    EXPECT_EQ(Text(page, I::kPolarity), "Negative");
    EXPECT_EQ(Text(page, I::kDelayType), "Post Trigger Delay");
    // 40 percent of the calibrated full scale of 4 is 1.60.
    EXPECT_EQ(Text(page, I::kThreshold), "  1.60");
    EXPECT_EQ(Text(page, I::kThresholdUnits), "Pascals");
    // Both delay values are shown whichever unit is selected; only the buttons tell which one
    // applies.
    EXPECT_EQ(Text(page, I::kDelayMsec), "12.500");
    EXPECT_EQ(Text(page, I::kDelayPctFft), "33.250");
    EXPECT_FALSE(Checked(page, I::kDelayInMsec));
    EXPECT_TRUE(Checked(page, I::kDelayInPctFft));
    EXPECT_TRUE(Checked(page, I::kPrompt));
    EXPECT_TRUE(Checked(page, I::kStartGenerator));
}

// Thresholds are percent of full scale, or the calibrated unit up to CalRatio; the stored value
// is percent, kept inside 0.01 to 99.99.
TEST_F(TriggeringPageTest, ThresholdIsCheckedAndStoredInPercent) {
    // The message quotes the upper limit in force with six decimals: 100 in percent, or the
    // CalRatio of a calibrated channel.
    const std::string uncalibrated =
        "Invalid Trigger Threshold.  Threshold must be greater than zero and less than "
        "100.000000";
    const std::string ratio2 = "Invalid Trigger Threshold.  Threshold must be greater than zero and less than 2.000000";
    // An empty message marks a row that must be accepted. The typed value is tested against the
    // limit first, then converted and clamped: at ratio 2, 1.5 becomes 1.5 / 2 * 100 = 75, 0.0001
    // becomes 0.005 and is raised to 0.01, and 1.99999 becomes 99.9995 and is lowered to 99.99.
    // Text after the number, as in " 42.5 %", is ignored, while text with no number is refused.
    const struct {
        int32_t enabled;
        float ratio;
        const char* text;
        float stored;  // 0: refused
        std::string message;
    } cases[] = {
        {0, 1.0f, "0", 0, uncalibrated},
        {0, 1.0f, "100", 0, uncalibrated},
        {0, 1.0f, "-5", 0, uncalibrated},
        {0, 1.0f, "abc", 0, uncalibrated},
        {0, 1.0f, "nan", 0, uncalibrated},
        {0, 1.0f, "99.995", 99.99f, ""},
        {0, 1.0f, "0.001", 0.01f, ""},
        {0, 1.0f, " 42.5 %", 42.5f, ""},
        {1, 2.0f, "1.5", 75.0f, ""},
        {1, 2.0f, "2.0", 0, ratio2},
        {1, 2.0f, "0.0001", 0.01f, ""},
        {1, 2.0f, "1.99999", 99.99f, ""},
        // Calibrated without a ratio: percent, up to 100.
        {1, 0.0f, "60", 60.0f, ""},
        {1, 0.0f, "100", 0, uncalibrated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << " " << c.ratio << " '" << c.text << "'");
        calibration[0].IsEnabled = c.enabled;
        calibration[0].CalRatio = c.ratio;
        // An accepted row overwrites the threshold, so it is put back each time; the refusal
        // branch relies on 25 to show that nothing was stored.
        trigger.Threshold = 25.0f;
        CTriggeringDlg page(kModeRealTime, &trigger, calibration);
        Open(page);
        const bool left = SaveThreshold(page, c.text);
        EXPECT_EQ(left, c.message.empty());
        if (c.message.empty()) {
            EXPECT_FLOAT_EQ(trigger.Threshold, c.stored);
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            EXPECT_FLOAT_EQ(trigger.Threshold, 25.0f);
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Triggering Options");
            EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        }
    }
}

TEST_F(TriggeringPageTest, ThresholdIsCheckedAgainstTheNewlyChosenChannel) {
    Calibrate(1, 0, 2.0f);
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    Open(page);
    // Choosing a channel converts the threshold at once: 25 percent at the right channel's ratio
    // of 2 shows as 0.50. Saving 0.5 must then give 25 percent again, which would fail if the left
    // channel's percent scale were used.
    Choose(page, I::kChannel, 1);
    EXPECT_EQ(Text(page, I::kThreshold), "  0.50");
    EXPECT_EQ(Text(page, I::kThresholdUnits), "Volts");
    EXPECT_TRUE(SaveThreshold(page, "0.5"));
    EXPECT_FLOAT_EQ(trigger.Threshold, 25.0f);
    EXPECT_EQ(trigger.Channel, 1);
    // The digital line uses the right channel's calibration.
    Choose(page, I::kChannel, 2);
    EXPECT_EQ(Text(page, I::kThreshold), "  0.50");
    EXPECT_EQ(Text(page, I::kThresholdUnits), "Not Applicable");
    // 3 lies above the right channel's limit of 2 but would pass as a percentage, so the refusal
    // shows which calibration was applied.
    EXPECT_FALSE(SaveThreshold(page, "3"));
    // The channel is stored before the threshold is checked, so it changes even though the page
    // refused to be left.
    EXPECT_EQ(trigger.Channel, 2);
}

TEST_F(TriggeringPageTest, DelaysAreCheckedInTheirUnit) {
    const std::string msec = "Invalid Trigger Delay Time.  Delay time must be less than 1000 milliseconds.";
    const std::string pct = "Invalid trigger delay FFT percentage.  Delay must be between 0 and 100.";
    // Both ends of each range are accepted: 0 and 1000 milliseconds, and 100 percent. An empty
    // message again marks an accepted row.
    const struct {
        int unitButton;
        const char* text;
        std::string message;
    } cases[] = {
        {I::kDelayInMsec, "1000", ""},      {I::kDelayInMsec, "0", ""},     {I::kDelayInMsec, "1000.5", msec},
        {I::kDelayInMsec, "-0.1", msec},    {I::kDelayInMsec, "nan", msec}, {I::kDelayInPctFft, "100", ""},
        {I::kDelayInPctFft, "100.01", pct}, {I::kDelayInPctFft, "-1", pct}, {I::kDelayInPctFft, "12.5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unitButton << " '" << c.text << "'");
        boxes.Clear();
        trigger.DelayUnits = 0;
        trigger.DelayMsec = 5.0f;
        trigger.DelayPctFFT = 25.0f;
        trigger.DelayType = 0;
        CTriggeringDlg page(kModeRealTime, &trigger, calibration);
        Open(page);
        // The selected unit decides which delay box is checked on leaving, so it is chosen before
        // the matching box is filled.
        Click(page, c.unitButton);
        const int box = c.unitButton == I::kDelayInMsec ? I::kDelayMsec : I::kDelayPctFft;
        Type(page, box, c.text);
        Choose(page, I::kDelayType, 1);
        EXPECT_EQ(page.OnKillActive(), c.message.empty());
        // The unit is stored before the delay is checked, so it holds after a refusal too. The
        // delay type is stored only once the delay has passed, which is why a refused row still
        // finds 0 there.
        EXPECT_EQ(trigger.DelayUnits, c.unitButton == I::kDelayInMsec ? 0 : 1);
        if (c.message.empty()) {
            EXPECT_FLOAT_EQ(c.unitButton == I::kDelayInMsec ? trigger.DelayMsec : trigger.DelayPctFFT,
                            float(std::stod(c.text)));
            EXPECT_EQ(trigger.DelayType, 1);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
            EXPECT_EQ(boxes.Boxes()[0].caption, "Triggering Options");
            EXPECT_EQ(trigger.DelayType, 0);
        }
        // The other unit's value is neither read nor changed.
        EXPECT_FLOAT_EQ(c.unitButton == I::kDelayInMsec ? trigger.DelayPctFFT : trigger.DelayMsec,
                        c.unitButton == I::kDelayInMsec ? 25.0f : 5.0f);
    }
}

TEST_F(TriggeringPageTest, RefusalKeepsTheListsAlreadyStored) {
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    Open(page);
    Choose(page, I::kMode, 1);
    Choose(page, I::kPolarity, 1);
    Click(page, I::kStartGenerator);
    Click(page, I::kPrompt);
    EXPECT_FALSE(SaveThreshold(page, "0"));
    // Leaving stores the controls one after another and does not roll back. Mode, polarity and the
    // generator flag come before the threshold, so they remain in the record after the refusal.
    EXPECT_EQ(trigger.Mode, 1);
    EXPECT_EQ(trigger.TriggerSlope, 1);
    EXPECT_EQ(trigger.StartSigGenOnTrigger, 1);
    EXPECT_EQ(trigger.bPromptUserToAccept, 0);  // read after the threshold
}

TEST_F(TriggeringPageTest, TriggeringOffLeavesWithoutReadingTheRest) {
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    Open(page);
    Choose(page, I::kMode, 2);
    // 500 is over the limit of 100 and would be refused if it were read, so leaving without a box
    // shows that the threshold was skipped.
    Type(page, I::kThreshold, "500");
    Click(page, I::kEnable);
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(trigger.Enable, 0);
    EXPECT_EQ(trigger.Mode, 0);
    EXPECT_FLOAT_EQ(trigger.Threshold, 25.0f);
}

TEST_F(TriggeringPageTest, EnablesFollowTriggeringChannelAndDelayUnit) {
    const std::set<int> all(kEnableable);
    auto without = [&](std::initializer_list<int> ids) {
        std::set<int> s = all;
        for (int id : ids) s.erase(id);
        return s;
    };
    // The unit choice disables only the other unit's value box; both unit buttons stay enabled.
    // Channel 2, the digital line, leaves four controls on, and triggering off disables the whole
    // list whatever the channel and unit.
    const struct {
        uint8_t enable;
        int32_t channel;
        int16_t units;
        std::set<int> enabled;
    } cases[] = {
        {0, 0, 0, {}},
        {0, 2, 1, {}},
        {1, 0, 0, without({I::kDelayPctFft})},
        {1, 1, 1, without({I::kDelayMsec})},
        {1, 2, 0, {I::kMode, I::kChannel, I::kPolarity, I::kStartGenerator}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.enable) << " " << c.channel << " " << c.units);
        trigger.Enable = c.enable;
        trigger.Channel = c.channel;
        trigger.DelayUnits = c.units;
        CTriggeringDlg page(kModeRealTime, &trigger, calibration);
        Open(page);
        EXPECT_EQ(EnabledOf(page, kEnableable), c.enabled);
        EXPECT_TRUE(Enabled(page, I::kEnable));
    }
}

TEST_F(TriggeringPageTest, ControlsReactToClicksAndChoices) {
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    Open(page);
    Click(page, I::kDelayInPctFft);
    EXPECT_EQ(EnabledOf(page, {I::kDelayMsec, I::kDelayPctFft}), std::set<int>{I::kDelayPctFft});
    Click(page, I::kDelayInMsec);
    EXPECT_EQ(EnabledOf(page, {I::kDelayMsec, I::kDelayPctFft}), std::set<int>{I::kDelayMsec});

    // Choosing the digital line only relabels; a mode change then applies its enables.
    Choose(page, I::kChannel, 2);
    EXPECT_EQ(Text(page, I::kThresholdUnits), "Not Applicable");
    EXPECT_TRUE(Enabled(page, I::kThreshold));
    EXPECT_TRUE(Enabled(page, I::kType));
    Choose(page, I::kMode, 1);
    EXPECT_FALSE(Enabled(page, I::kThreshold));
    EXPECT_FALSE(Enabled(page, I::kType));
    EXPECT_TRUE(Enabled(page, I::kPolarity));

    // Off and on again: the delay unit button goes back to the record's unit.
    Click(page, I::kEnable);
    EXPECT_TRUE(EnabledOf(page, kEnableable).empty());
    Choose(page, I::kChannel, 0);
    Click(page, I::kDelayInPctFft);
    // Clicking the percent button did not touch the record, because the page has not been left.
    // Turning triggering on reloads the unit from there, so milliseconds is selected again and the
    // percent box is the one disabled.
    Click(page, I::kEnable);
    EXPECT_TRUE(Checked(page, I::kDelayInMsec));
    EXPECT_FALSE(Checked(page, I::kDelayInPctFft));
    std::set<int> enabled(kEnableable);
    enabled.erase(I::kDelayPctFft);
    EXPECT_EQ(EnabledOf(page, kEnableable), enabled);
}

TEST_F(TriggeringPageTest, ActivationFollowsACalibrationChangedMeanwhile) {
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    Open(page);
    EXPECT_EQ(Text(page, I::kThreshold), " 25.00");
    Calibrate(0, 3, 50.0f);
    // The new ratio is picked up on activation without building a new page: 25 percent of 50 is
    // 12.50.
    page.OnSetActive();
    EXPECT_EQ(Text(page, I::kThreshold), " 12.50");
    EXPECT_EQ(Text(page, I::kThresholdUnits), "Acceleration (G)");
    // Saving the text exactly as shown must give back the same percentage, 12.5 / 50 * 100 = 25,
    // so a visit without edits does not shift the threshold here.
    EXPECT_TRUE(SaveThreshold(page, " 12.50"));
    EXPECT_FLOAT_EQ(trigger.Threshold, 25.0f);
}

TEST_F(TriggeringPageTest, DefaultsKeepThePromptAndGeneratorFlags) {
    // Nearly every field starts away from its default, so a field that the reset missed would
    // differ from the expected record.
    trigger = {1, 2, 1, 1, 1, 70.0f, 1, 1, 100.0f, 50.0f, 0, 1, 1};
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    Open(page);
    page.ResetToDefaults();
    const TriggerSettings expected = {0, 0, 0, 0, 0, 25.0f, 0, 0, 5.0f, 25.0f, 0, 1, 1};
    // The reset writes to the record at once, without waiting for the page to be left, and the
    // checks after this show that the controls are refreshed as well.
    EXPECT_EQ(Fields(trigger), Fields(expected));
    EXPECT_FALSE(Checked(page, I::kEnable));
    EXPECT_EQ(Text(page, I::kThreshold), " 25.00");
    EXPECT_EQ(Text(page, I::kDelayMsec), " 5.000");
    EXPECT_TRUE(EnabledOf(page, kEnableable).empty());
}

TEST_F(TriggeringPageTest, LeavesUncheckedWhileTheSheetSetsUp) {
    bool initialising = true;
    CTriggeringDlg page(kModeRealTime, &trigger, calibration);
    // The page is handed the flag's address, so the flag is declared before the page and outlives
    // it. While it is true, even a threshold of 0, normally refused with a box, does not stop the
    // page from being left.
    page.SetSheetInitialisingFlag(&initialising);
    Open(page);
    Type(page, I::kThreshold, "0");
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(boxes.Count(), 0u);
}

}  // namespace
