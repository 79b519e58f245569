// The Run Control page offscreen, driven by its control ids: what it shows and enables in each
// operating mode, the checks of its leave-page check with their exact messages, the update
// interval that only Post Process mode reads, and its defaults.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

#include "analysis/OperatingMode.h"
#include "app/CRunControlDlg.h"
#include "app/RunControlPageForm.h"
#include "app/SettingsPageFixture.h"

namespace {

using I = RunControlPageIds;

// The controls whose enabled state the mode decides. EnabledOf is given this list, so a control
// missing here is never compared with a case's expected set.
constexpr std::initializer_list<int> kModeDependent = {I::kEnableRunDelay, I::kRunDelay, I::kAsOftenAsPossible,
                                                       I::kSpecificInterval, I::kInterval};

// Packs the record into one tuple so that a single EXPECT_EQ compares all nine fields. A field
// left out here would drop out of the defaults test unnoticed.
auto Fields(const RunControlSettings& r) {
    return std::make_tuple(r.Mode, r.LimitFFT, r.LimitSeconds, r.bEnableRunDelay, r.RunDelaySeconds,
                           r.bUpdateIntervalFlag, r.UpdateIntervalMilliseconds, r.bStartMultipleInstances,
                           r.bEnableSpacebar);
}

// The pages get a pointer to runControl and store into it, so the tests read the outcome of a
// leave straight from this member.
class RunControlPageTest : public SettingsPageFixture {
protected:
    // The values follow the order used in Fields: mode 1 (stop after FFTs), 250 FFTs, 12.5 s,
    // delay on at 3.25 s, specific interval of 40 ms, other copies on, spacebar off.
    RunControlSettings runControl{1, 250, 12.5f, 1, 3.25f, 1, 40, 1, 0};

    // Clears the recorded boxes first, so that ExpectBox counts only those of this attempt. True
    // means the page may be left.
    bool Leave(CRunControlDlg& page) {
        boxes.Clear();
        return page.OnKillActive();
    }
    void ExpectBox(const std::string& text) {
        // The assertion returns from this helper when the count is wrong, so Boxes()[0] is never
        // read from an empty list.
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, text);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Run Control Options");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    }
};

TEST_F(RunControlPageTest, ShowsTheRecordAndEnablesByMode) {
    const struct {
        int16_t mode;
        std::set<int> enabled;
        bool intervalShown;
    } cases[] = {
        {kModePostProcess, {I::kAsOftenAsPossible, I::kSpecificInterval, I::kInterval}, true},
        {kModeRealTime, {I::kEnableRunDelay, I::kRunDelay}, false},
        {kModeRecorder, {I::kEnableRunDelay, I::kRunDelay}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        CRunControlDlg page(c.mode, &runControl);
        Open(page);
        // Mode 1 checks the FFT button alone; the other two buttons of the group must stay clear.
        EXPECT_EQ(CheckedOf(page, {I::kRunContinuously, I::kStopAfterFfts, I::kStopAfterSeconds}),
                  std::set<int>{I::kStopAfterFfts});
        EXPECT_EQ(Text(page, I::kFftLimit), "250");
        // The seconds are shown with two decimals, padded on the left to six characters: 12.5
        // gives one space and 12.50, and 3.25 below gives two.
        EXPECT_EQ(Text(page, I::kSecondsLimit), " 12.50");
        EXPECT_TRUE(Checked(page, I::kEnableRunDelay));
        EXPECT_EQ(Text(page, I::kRunDelay), "  3.25");
        EXPECT_TRUE(Checked(page, I::kStartOtherCopies));
        EXPECT_FALSE(Checked(page, I::kSpacebar));
        EXPECT_EQ(EnabledOf(page, kModeDependent), c.enabled);
        // The record holds flag 1 and 40 ms in every case, yet outside Post Process mode the box
        // stays empty and its button clear.
        EXPECT_EQ(Text(page, I::kInterval), c.intervalShown ? "40" : "");
        EXPECT_EQ(Checked(page, I::kSpecificInterval), c.intervalShown);
    }
    // "As often as possible" disables the interval box in Post Process mode.
    runControl.bUpdateIntervalFlag = 0;
    runControl.bEnableRunDelay = 2;  // only 1 checks the box
    CRunControlDlg page(kModePostProcess, &runControl);
    Open(page);
    EXPECT_TRUE(Checked(page, I::kAsOftenAsPossible));
    EXPECT_FALSE(Enabled(page, I::kInterval));
    EXPECT_FALSE(Checked(page, I::kEnableRunDelay));
}

TEST_F(RunControlPageTest, IntervalButtonsEnableTheBoxInPostProcessOnly) {
    CRunControlDlg post(kModePostProcess, &runControl);
    Open(post);
    // The record starts with the specific interval chosen, so the box has to be switched off
    // before the second click can show it coming back on.
    Click(post, I::kAsOftenAsPossible);
    EXPECT_FALSE(Enabled(post, I::kInterval));
    Click(post, I::kSpecificInterval);
    EXPECT_TRUE(Enabled(post, I::kInterval));
}

// The limits are checked whatever the run mode; each refusal keeps what was read before it.
TEST_F(RunControlPageTest, LimitsAndDelayAreCheckedInOrder) {
    const std::string fft = "The FFT run limit must be greater than zero.";
    const std::string seconds = "The run time limit must be greater than zero.";
    const std::string delay = "The start delay time limit must be greater than zero.";
    // An empty message marks a row the page accepts; the last three members are what the record
    // must hold afterwards. Numbers are read from the front of the text, so "12abc" gives 12, and
    // 99999999999 is held at 2147483647. A "nan" delay passes while the delay is off, but leaves
    // the stored 3.25.
    const struct {
        const char *fftText, *secondsText;
        bool delayOn;
        const char* delayText;
        std::string message;
        int32_t fftStored;
        float secondsStored, delayStored;
    } cases[] = {
        {"0", "5", false, "1", fft, 250, 12.5f, 3.25f},
        {"-3", "5", false, "1", fft, 250, 12.5f, 3.25f},
        {"abc", "5", false, "1", fft, 250, 12.5f, 3.25f},
        {"12abc", "5", false, "1", "", 12, 5.0f, 1.0f},
        {"99999999999", "5", false, "1", "", 2147483647, 5.0f, 1.0f},
        {"7", "0", false, "1", seconds, 7, 12.5f, 3.25f},
        {"7", "nan", false, "1", seconds, 7, 12.5f, 3.25f},
        {"7", "0.01", true, "0", delay, 7, 0.01f, 3.25f},
        {"7", "0.01", true, "-2", delay, 7, 0.01f, 3.25f},
        {"7", "0.01", false, "0", "", 7, 0.01f, 0.0f},
        {"7", "0.01", false, "-2", "", 7, 0.01f, -2.0f},
        {"7", "0.01", false, "nan", "", 7, 0.01f, 3.25f},
        {"7", "0.01", true, "0.5", "", 7, 0.01f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fftText << " / " << c.secondsText << " / " << c.delayOn << " "
                                        << c.delayText);
        // Starts every row from the same record, as accepted values and those read before a
        // refusal would otherwise carry over into the next row.
        runControl = {1, 250, 12.5f, 1, 3.25f, 1, 40, 1, 0};
        CRunControlDlg page(kModeRealTime, &runControl);
        Open(page);
        // Changes the mode from 1 to 0, a mode that uses neither limit. The 0 expected below, even
        // after a refusal, shows that the mode is stored before the first check.
        Click(page, I::kRunContinuously);
        Type(page, I::kFftLimit, c.fftText);
        Type(page, I::kSecondsLimit, c.secondsText);
        // A click toggles the box, so it is sent only when the state differs from the row's. The
        // record starts with the delay on, so it is the rows with false that click.
        if (c.delayOn != Checked(page, I::kEnableRunDelay)) Click(page, I::kEnableRunDelay);
        Type(page, I::kRunDelay, c.delayText);
        Click(page, I::kSpacebar);
        EXPECT_EQ(Leave(page), c.message.empty());
        if (!c.message.empty()) ExpectBox(c.message);
        EXPECT_EQ(runControl.Mode, 0);
        EXPECT_EQ(runControl.LimitFFT, c.fftStored);
        EXPECT_FLOAT_EQ(runControl.LimitSeconds, c.secondsStored);
        EXPECT_FLOAT_EQ(runControl.RunDelaySeconds, c.delayStored);
        // The click turned the spacebar on, but the record gets it only when every check passes:
        // it is read after the last of them.
        EXPECT_EQ(runControl.bEnableSpacebar, c.message.empty() ? 1 : 0);
    }
}

TEST_F(RunControlPageTest, UpdateIntervalIsReadInPostProcessOnly) {
    const std::string interval = "Update Interval must be greater than zero and less than 10000 milliseconds.";
    const struct {
        const char* text;
        bool accepted;
        int32_t stored;
    } cases[] = {{"10000", true, 10000}, {"1", true, 1},    {"10000.9", true, 10000}, {"0", false, 40},
                 {"10001", false, 40},   {"-5", false, 40}, {"x", false, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The flag starts at 0, so the 1 expected below shows that the choice of button is stored
        // even when the interval is refused and stays at 40.
        runControl = {1, 250, 12.5f, 0, 3.25f, 0, 40, 1, 0};
        CRunControlDlg page(kModePostProcess, &runControl);
        Open(page);
        Click(page, I::kSpecificInterval);
        Type(page, I::kInterval, c.text);
        EXPECT_EQ(Leave(page), c.accepted);
        if (!c.accepted) ExpectBox(interval);
        EXPECT_EQ(runControl.bUpdateIntervalFlag, 1);
        EXPECT_EQ(runControl.UpdateIntervalMilliseconds, c.stored);
    }
    // "As often as possible" clears the flag and leaves the interval as it was.
    runControl = {1, 250, 12.5f, 0, 3.25f, 1, 40, 1, 0};
    CRunControlDlg page(kModePostProcess, &runControl);
    Open(page);
    // A 0 would be refused with the specific interval chosen. Leaving succeeds here because the
    // click that follows takes the interval out of the check.
    Type(page, I::kInterval, "0");
    Click(page, I::kAsOftenAsPossible);
    EXPECT_TRUE(Leave(page));
    EXPECT_EQ(runControl.bUpdateIntervalFlag, 0);
    EXPECT_EQ(runControl.UpdateIntervalMilliseconds, 40);

    // In the other modes the interval fields keep their values whatever the box holds.
    for (int16_t mode : {kModeRealTime, kModeRecorder}) {
        runControl = {1, 250, 12.5f, 0, 3.25f, 1, 40, 1, 0};
        CRunControlDlg other(mode, &runControl);
        Open(other);
        Type(other, I::kInterval, "0");
        EXPECT_TRUE(Leave(other));
        EXPECT_EQ(runControl.bUpdateIntervalFlag, 1);
        EXPECT_EQ(runControl.UpdateIntervalMilliseconds, 40);
    }
}

// In Post Process mode the start delay's controls are disabled, yet still read and checked.
TEST_F(RunControlPageTest, DisabledStartDelayIsStillChecked) {
    // The delay must be on in this record: with it off, a delay of 0 is accepted, as the rows of
    // the limits test show.
    runControl = {0, 250, 12.5f, 1, 3.25f, 0, 40, 0, 0};
    CRunControlDlg page(kModePostProcess, &runControl);
    Open(page);
    EXPECT_FALSE(Enabled(page, I::kEnableRunDelay));
    Type(page, I::kRunDelay, "0");
    EXPECT_FALSE(Leave(page));
    ExpectBox("The start delay time limit must be greater than zero.");
}

TEST_F(RunControlPageTest, DefaultsResetTheWholeRecord) {
    CRunControlDlg page(kModePostProcess, &runControl);
    Open(page);
    // Resetting writes the record and refreshes the controls at once; the checks below run before
    // any attempt to leave.
    page.ResetToDefaults();
    const RunControlSettings expected{0, 100, 10.0f, 0, 2.0f, 0, 100, 0, 0};
    EXPECT_EQ(Fields(runControl), Fields(expected));
    EXPECT_TRUE(Checked(page, I::kRunContinuously));
    EXPECT_FALSE(Checked(page, I::kStopAfterFfts));
    EXPECT_EQ(Text(page, I::kFftLimit), "100");
    EXPECT_EQ(Text(page, I::kSecondsLimit), " 10.00");
    EXPECT_EQ(Text(page, I::kRunDelay), "  2.00");
    EXPECT_EQ(Text(page, I::kInterval), "100");
    EXPECT_TRUE(Checked(page, I::kAsOftenAsPossible));
    EXPECT_FALSE(Enabled(page, I::kInterval));
    // What the page shows saves back to the same record.
    EXPECT_TRUE(Leave(page));
    // The flag is 0 after the reset, so leaving does not read the interval box and the default of
    // 100 stands.
    EXPECT_EQ(Fields(runControl), Fields(expected));
}

TEST_F(RunControlPageTest, LeavesUncheckedWhileTheSheetSetsUp) {
    bool initialising = true;
    CRunControlDlg page(kModeRealTime, &runControl);
    // The page is given the flag's address, so the flag is declared before the page and outlives
    // it.
    page.SetSheetInitialisingFlag(&initialising);
    Open(page);
    Type(page, I::kFftLimit, "0");
    // Called directly and not through Leave, which would clear the boxes: the count below
    // therefore also covers opening and typing. The typed 0 is neither refused nor stored while
    // the flag is true.
    EXPECT_TRUE(page.OnKillActive());
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(runControl.LimitFFT, 250);
}

}  // namespace
