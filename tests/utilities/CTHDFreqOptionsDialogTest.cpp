// The "THD+N vs Frequency Options" dialog, driven by its control ids: what it shows, what OK
// takes back and what it refuses in order, the axis clamps, the enabling of the step controls
// and the limit rows, the octave item data and Defaults.
#include "utilities/CTHDFreqOptionsDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using D = CTHDFreqOptionsDialog;

// The fixture keeps the `cancelled` flag beside the message boxes because Run's script needs it
// after `act` returns. A test that presses Cancel sets the flag, otherwise the script would press
// OK on the cancelled dialog.
class ThdFreqOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::QtTestApp(); }
    void TearDown() override { platform::SetModalDialogScript({}); }

    // Runs the dialog on `record` at 48 kHz; `act` fills it, then OK is pressed once.
    int Run(ThdFreqSettings& record, const std::function<void(QDialog&)>& act) {
        std::string folder = "/tmp";
        // The sampling rate sets the highest stop frequency: half of 48000 is the 24000.00 Hz
        // quoted in the refusal message.
        CTHDFreqOptionsDialog dialog(record, 48000, folder, nullptr);
        platform::SetModalDialogScript([&](QDialog& d) {
            act(d);
            if (d.result() != QDialog::Accepted && !cancelled) Press(d, D::kOkButton);
            return d.result();
        });
        return dialog.DoModal();
    }
    static void Press(QWidget& d, int id) { platform::FindControl<QAbstractButton>(&d, id)->click(); }
    static bool Enabled(QWidget& d, int id) { return platform::FindControl(&d, id)->isEnabled(); }

    testing_support::ScriptedMessageBoxPresenter boxes;
    bool cancelled = false;
};

TEST_F(ThdFreqOptionsDialogTest, ShowsTheRecordAndOkTakesEveryFieldBack) {
    // Starts from the defaults and changes only what the checks look at. StepType 2 means octave
    // steps and 1 linear steps, and THD_only 1 selects the "THD vs Freq" entry.
    ThdFreqSettings record = ThdFreqSettings::Defaults();
    record.StartFreq = 50.0f;
    record.StepType = 2;
    record.OctaveNumber = 12;
    record.THD_only = 1;
    record.LimitEnableA = 0;
    std::vector<int> octaveData;
    const int result = Run(record, [&](QDialog& d) {
        EXPECT_EQ(platform::GetControlText(d, D::kStartEdit), " 50.00");
        // The frequency fields are padded to at least six characters, so " 50.00" gets a space
        // while "20000.00" simply runs longer. The plot top has four decimals and the bottom five,
        // in line with their smallest allowed values.
        EXPECT_EQ(platform::GetControlText(d, D::kStopEdit), "20000.00");
        EXPECT_EQ(platform::GetControlText(d, D::kPlotTopEdit), "10.0000");
        EXPECT_EQ(platform::GetControlText(d, D::kPlotBottomEdit), "0.00100");
        // 12 is the item's data, the number of steps per octave. By position the same entry is
        // number 4, counted from zero, in the list checked below.
        EXPECT_EQ(platform::GetDropListSelection(d, D::kOctaveList), 12);
        EXPECT_EQ(platform::GetControlText(d, D::kThdTypeList), "THD vs Freq");
        auto* octaves = platform::FindControl<QComboBox>(&d, D::kOctaveList);
        for (int i = 0; i < octaves->count(); ++i) octaveData.push_back(octaves->itemData(i).toInt());
        // Octave steps: the step size is off, the octave list on; the limit rows are off.
        EXPECT_FALSE(Enabled(d, D::kStepSizeEdit));
        EXPECT_TRUE(Enabled(d, D::kOctaveList));
        EXPECT_FALSE(Enabled(d, D::kLimitAEdit));
        // The step controls must follow the radio at once, without OK: linear enables the step
        // size and disables the octave list.
        Press(d, D::kLinearRadio);
        EXPECT_TRUE(Enabled(d, D::kStepSizeEdit));
        EXPECT_FALSE(Enabled(d, D::kOctaveList));
        // The click turns limit A on, since the record started with it off. Row B has its own
        // check box and must stay disabled.
        Press(d, D::kLimitACheck);
        EXPECT_TRUE(Enabled(d, D::kLimitAEdit));
        EXPECT_TRUE(Enabled(d, D::kLimitAEditFile));
        EXPECT_FALSE(Enabled(d, D::kLimitBEdit));
        platform::SetControlText(d, D::kLimitAEdit, "/tmp/limit.ovl");
        platform::SetControlText(d, D::kStepSizeEdit, "250");
        platform::SetControlText(d, D::kLeftLevelEdit, "-6");
        // Plot limits that are too small are not refused like the other fields. OK raises 0.00001
        // to 0.0001 for the top and 0 to 0.00001 for the bottom, and shows no message.
        platform::SetControlText(d, D::kPlotTopEdit, "0.00001");
        platform::SetControlText(d, D::kPlotBottomEdit, "0");
        platform::SelectDropListData(d, D::kChannelsList, 2);
        platform::SelectDropListData(d, D::kWeightingList, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(octaveData, (std::vector<int>{1, 3, 6, 9, 12, 24, 48, 96}));
    EXPECT_EQ(record.StepType, 1);
    // Exact comparison is fine here, because 250 and -6 have exact float values.
    EXPECT_EQ(record.StepSizeHz, 250.0f);
    EXPECT_EQ(record.SignalLevelL, -6.0f);
    EXPECT_EQ(record.NumChannels, 2);
    EXPECT_EQ(record.StandardWeighting, 1);
    EXPECT_EQ(record.LimitEnableA, 1);
    EXPECT_STREQ(record.LimitFilenameA, "/tmp/limit.ovl");
    EXPECT_EQ(record.PlotTop, 0.0001f);      // raised to the least top
    EXPECT_EQ(record.PlotBottom, 0.00001f);  // and the least bottom
    EXPECT_EQ(record.THD_only, 1);
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ThdFreqOptionsDialogTest, OkRefusesInOrderAndStaysOpen) {
    struct Row {
        int id;
        const char* text;
        const char* message;
    };
    // Each row breaks one rule against the default record. The signal levels run from 0 down to
    // -100, so 0.5 and -100.5 both fail. A start of 20001 passes the lower limit but exceeds the
    // default stop of 20000, and 24000.5 is just above half the sampling rate.
    const Row rows[] = {
        {D::kLeftLevelEdit, "0.5", "The Left Signal output level must be between 0.0 and -100 dBfs"},
        {D::kLeftLevelEdit, "-100.5", "The Left Signal output level must be between 0.0 and -100 dBfs"},
        {D::kRightLevelEdit, "1", "The Right Signal output level must be between 0.0 and -100 dBfs"},
        {D::kStepSizeEdit, "0", "The Step Size must be greater than zero."},
        {D::kStartEdit, "9.98", "Start Frequency cannot be less than 10 Hz."},
        {D::kStartEdit, "20001", "Start Frequency must be less than the Stop Frequency."},
        {D::kStopEdit, "24000.5", "Stop Frequency must be less than 24000.00 Hz (one half of the sampling rate)."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        boxes.Clear();
        ThdFreqSettings record = ThdFreqSettings::Defaults();
        // A copy taken before the run, because the dialog works on `record` itself.
        const ThdFreqSettings before = record;
        const int result = Run(record, [&](QDialog& d) {
            platform::SetControlText(d, r.id, r.text);
            Press(d, D::kOkButton);
            EXPECT_NE(d.result(), QDialog::Accepted);  // still open
            // Tells Run's script not to press OK after this Cancel. The flag belongs to the
            // fixture, so it is cleared after the run or the next row would inherit it.
            cancelled = true;
            Press(d, D::kCancelButton);
        });
        cancelled = false;
        EXPECT_EQ(result, 2);
        // The next lines read the first box, so an empty list has to end the test here.
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_EQ(boxes.Texts()[0], r.message);
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        EXPECT_TRUE(record == before);  // Cancel leaves the record
    }
}

TEST_F(ThdFreqOptionsDialogTest, DefaultsResetsAllButTheMeasuredKindAndTurnsTheLimitsOff) {
    ThdFreqSettings record = ThdFreqSettings::Defaults();
    record.THD_only = 1;
    // These fields are moved away from their defaults, so the comparison at the end proves that
    // each one was reset.
    record.StartFreq = 100.0f;
    record.LineColor = 0x123456;
    record.LimitEnableB = 1;
    std::snprintf(record.LimitFilenameB, sizeof record.LimitFilenameB, "/tmp/b.ovl");
    record.PromptToSave = 0;
    Run(record, [&](QDialog& d) { Press(d, D::kDefaultsButton); });
    // Defaults means the stock record with two exceptions: the kind of measurement stays as the
    // user had it, and limit A is off. The line colour, the file name of limit B and the save
    // prompt must all return to their stock values.
    ThdFreqSettings expected = ThdFreqSettings::Defaults();
    expected.THD_only = 1;
    expected.LimitEnableA = 0;
    EXPECT_TRUE(record == expected);
}

}  // namespace
