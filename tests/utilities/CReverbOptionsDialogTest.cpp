// The "Reverberation Options" dialog, driven by its control ids: what it shows, what OK takes
// back and what it refuses, Defaults, the colour buttons and their swatches, Help.
#include "utilities/CReverbOptionsDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/RgbColour.h"
#include "support/HelpRecorder.h"
#include "support/QtTestApp.h"
#include "support/ScriptedMessageBoxPresenter.h"

namespace {

using D = CReverbOptionsDialog;

// The values mostly differ from what Defaults sets, so a field that Defaults fails to reset shows
// up. Each colour is distinct, so a swatch wired to the wrong field shows up as well.
ReverbSettings Sample() {
    ReverbSettings s;
    s.SmoothingMethod = 2;
    s.SmoothingAverageTime = 0.25f;
    s.ExtrapolationMethod = 0;
    s.MaxDecayTime = 3.0f;
    s.DisplayedDecayTime = 2.5f;
    s.DisplayedRTTime = 3;
    s.DisplayedDecayBand = 7;
    s.BarColor = 0x112233;
    s.BackgroundColor = 0x445566;
    s.DecayColor = 0x778899;
    s.SurfaceColor = 0xAABBCC;
    s.GridColor = 0xDDEEFF;
    s.PlotTop = 10.0f;
    s.PlotRange = 60.0f;
    s.PromptToSave = 0;
    s.StartTimeOffsetMsec = 120;
    s.AutoResetStartOffsetFlag = 0;
    s.OctaveNumber = 1;
    return s;
}

class ReverbOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::QtTestApp(); }
    // The installed script refers to locals of the test that has just ended, so it is dropped
    // here. This also happens when an ASSERT leaves the test early.
    void TearDown() override { platform::SetModalDialogScript({}); }

    // Runs the dialog on `record`; `act` fills it and presses its buttons, the script ends with
    // OK pressed once more when `ok` is set.
    int Run(ReverbSettings& record, const std::function<void(QDialog&)>& act, bool ok = true) {
        // After OK the new values are in `record` itself. After Cancel it must still hold what the
        // caller passed in.
        CReverbOptionsDialog dialog(record, nullptr);
        platform::SetModalDialogScript([&](QDialog& d) {
            act(d);
            // A dialog that `act` has already accepted is not pressed again. Tests that finish
            // with Cancel pass `ok` as false, since OK pressed after Cancel would accept the
            // dialog after all.
            if (ok && d.result() != QDialog::Accepted) Press(d, D::kOkButton);
            return d.result();
        });
        return dialog.DoModal();
    }
    static void Press(QWidget& d, int id) { platform::FindControl<QAbstractButton>(&d, id)->click(); }
    static uint32_t Swatch(QWidget& d, int id) {
        // A swatch shows its colour as the widget's Window palette colour, so that is read rather
        // than a painted pixel.
        return platform::FromQColor(platform::FindControl(&d, id)->palette().color(QPalette::Window));
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(ReverbOptionsDialogTest, ShowsTheRecordAndOkTakesEveryFieldBack) {
    ReverbSettings record = Sample();
    const int result = Run(record, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Reverberation Options");
        // Numbers are padded on the left to six characters: the decay time has one decimal, the
        // plot limits have two, and the offset is a plain integer.
        EXPECT_EQ(platform::GetControlText(d, D::kMaxDecayEdit), "   3.0");
        EXPECT_EQ(platform::GetControlText(d, D::kOffsetEdit), "120");
        EXPECT_EQ(platform::GetControlText(d, D::kPlotTopEdit), " 10.00");
        EXPECT_EQ(platform::GetControlText(d, D::kPlotRangeEdit), " 60.00");
        EXPECT_TRUE(platform::IsControlChecked(d, D::kOctaveRadio));
        EXPECT_FALSE(platform::IsControlChecked(d, D::kThirdOctaveRadio));
        // ExtrapolationMethod 0 is the RT10 choice and 2, picked further down, is RT30.
        // SmoothingMethod 2 is Schroeder and 1 is averaging.
        EXPECT_TRUE(platform::IsControlChecked(d, D::kFromRt10Radio));
        EXPECT_TRUE(platform::IsControlChecked(d, D::kSchroederRadio));
        EXPECT_FALSE(platform::IsControlChecked(d, D::kPromptCheck));
        EXPECT_FALSE(platform::IsControlChecked(d, D::kAutoResetCheck));
        EXPECT_EQ(Swatch(d, D::kBarSwatch), 0x112233u);
        EXPECT_EQ(Swatch(d, D::kBackgroundSwatch), 0x445566u);
        EXPECT_EQ(Swatch(d, D::kDecaySwatch), 0x778899u);
        EXPECT_EQ(Swatch(d, D::kSurfaceSwatch), 0xAABBCCu);
        EXPECT_EQ(Swatch(d, D::kGridSwatch), 0xDDEEFFu);

        // Three of the typed values sit exactly on a limit, a decay time of 30, a plot top of -200
        // and a plot range of 10, which shows that the limits themselves are accepted.
        platform::SetControlText(d, D::kMaxDecayEdit, "30");
        platform::SetControlText(d, D::kOffsetEdit, "-5");
        platform::SetControlText(d, D::kPlotTopEdit, "-200");
        platform::SetControlText(d, D::kPlotRangeEdit, "10");
        // Choosing one radio must release the other of its group: OctaveNumber goes from 1 to 3.
        platform::SetControlChecked(d, D::kThirdOctaveRadio, true);
        platform::SetControlChecked(d, D::kFromRt30Radio, true);
        platform::SetControlChecked(d, D::kAveragingRadio, true);
        platform::SetControlChecked(d, D::kPromptCheck, true);
        platform::SetControlChecked(d, D::kAutoResetCheck, true);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_FLOAT_EQ(record.MaxDecayTime, 30.0f);
    EXPECT_EQ(record.StartTimeOffsetMsec, -5);  // the window applies a negative offset as 0
    EXPECT_FLOAT_EQ(record.PlotTop, -200.0f);
    EXPECT_FLOAT_EQ(record.PlotRange, 10.0f);
    EXPECT_EQ(record.OctaveNumber, 3);
    EXPECT_EQ(record.ExtrapolationMethod, 2);
    EXPECT_EQ(record.SmoothingMethod, 1);
    EXPECT_EQ(record.PromptToSave, 1);
    EXPECT_EQ(record.AutoResetStartOffsetFlag, 1);
    // A colour whose button was not pressed comes through OK unchanged.
    EXPECT_EQ(record.BarColor, 0x112233u);
}

TEST_F(ReverbOptionsDialogTest, OkRefusesEachFieldOutsideItsRangeInOrderAndStaysOpen) {
    struct Row {
        int id;
        const char* text;
        const char* message;
    };
    // Each row spoils one field of an otherwise valid record, so the message must come from that
    // field's own check. Plot Top is tried above its limit and with "nan", Plot Range and the
    // decay time on both sides, and the offset only above its limit.
    const Row rows[] = {
        {D::kPlotTopEdit, "201", "Plot Top must be between -200 and +200"},
        {D::kPlotTopEdit, "nan", "Plot Top must be between -200 and +200"},
        {D::kPlotRangeEdit, "5", "Plot Range must be between 10 and 200"},
        {D::kPlotRangeEdit, "200.5", "Plot Range must be between 10 and 200"},
        {D::kMaxDecayEdit, "31", "Maximum decay time must be between 1 and 30 seconds."},
        {D::kMaxDecayEdit, "0.9", "Maximum decay time must be between 1 and 30 seconds."},
        {D::kOffsetEdit, "1001", "Start time offset must be greater than zero and less than 1000 milliseconds."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        boxes.Clear();
        ReverbSettings record = Sample();
        bool stayedOpen = false;
        const int result = Run(
            record,
            [&](QDialog& d) {
                platform::SetControlText(d, r.id, r.text);
                Press(d, D::kOkButton);
                // This has to be read between the two presses, because after Cancel the result no
                // longer shows how OK was answered.
                stayedOpen = d.result() != QDialog::Accepted;
                Press(d, D::kCancelButton);
            },
            false);
        EXPECT_TRUE(stayedOpen);
        // This dialog returns 2 for Cancel, not QDialog::Rejected, which is 0.
        EXPECT_EQ(result, 2);
        // Comparing the whole list also proves that a refused OK shows one message and no more.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{r.message});
        EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
        EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
        EXPECT_EQ(record, Sample());  // Cancel leaves the caller's record
    }
    // The first wrong field is the one told.
    boxes.Clear();
    ReverbSettings record = Sample();
    Run(
        record,
        [&](QDialog& d) {
            // The decay time is typed first, yet the plot range is the one reported. The order of
            // the checks inside OK decides, not the order of typing.
            platform::SetControlText(d, D::kMaxDecayEdit, "50");
            platform::SetControlText(d, D::kPlotRangeEdit, "1");
            Press(d, D::kOkButton);
            Press(d, D::kCancelButton);
        },
        false);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Plot Range must be between 10 and 200"});
}

TEST_F(ReverbOptionsDialogTest, DefaultsResetsTheOptionsButKeepsTheAveragingTimeAndWhatTheViewsShow) {
    ReverbSettings record = Sample();
    Run(record, [&](QDialog& d) {
        // Defaults only fills the controls. The record checked below changes because Run presses
        // OK afterwards.
        Press(d, D::kDefaultsButton);
        EXPECT_EQ(platform::GetControlText(d, D::kMaxDecayEdit), "  10.0");
        EXPECT_EQ(Swatch(d, D::kBackgroundSwatch), 0xc4ffffu);
    });
    EXPECT_EQ(record.BarColor, 0xff0000u);
    // 128 is 0x000080, written in decimal here.
    EXPECT_EQ(record.DecayColor, 128u);
    EXPECT_EQ(record.BackgroundColor, 0xc4ffffu);
    EXPECT_EQ(record.GridColor, 0x808080u);
    EXPECT_EQ(record.SurfaceColor, 0xff0000u);
    EXPECT_EQ(record.OctaveNumber, 3);
    EXPECT_FLOAT_EQ(record.PlotTop, 20.0f);
    EXPECT_FLOAT_EQ(record.PlotRange, 80.0f);
    EXPECT_FLOAT_EQ(record.MaxDecayTime, 10.0f);
    EXPECT_EQ(record.StartTimeOffsetMsec, 0);
    EXPECT_EQ(record.AutoResetStartOffsetFlag, 1);
    EXPECT_EQ(record.ExtrapolationMethod, 1);
    EXPECT_EQ(record.SmoothingMethod, 1);
    EXPECT_EQ(record.PromptToSave, 1);
    // The remaining checks repeat the sample's own values: Defaults must leave the averaging time
    // and the three Displayed fields alone, and OK must not disturb them.
    EXPECT_FLOAT_EQ(record.SmoothingAverageTime, 0.25f);
    EXPECT_FLOAT_EQ(record.DisplayedDecayTime, 2.5f);
    EXPECT_EQ(record.DisplayedRTTime, 3);
    EXPECT_EQ(record.DisplayedDecayBand, 7);
}

TEST_F(ReverbOptionsDialogTest, AColourButtonOpensTheColourDialogAndItsSwatchShowsTheChoice) {
    ReverbSettings record = Sample();
    testing_support::HelpRecorder help;
    CReverbOptionsDialog dialog(record, nullptr);
    int colourDialogs = 0;
    // One script serves both dialogs. It is first called for the options dialog; pressing the
    // colour button there opens the colour dialog, which calls the script again before the press
    // returns. The cast tells the two calls apart.
    platform::SetModalDialogScript([&](QDialog& d) {
        if (auto* colours = qobject_cast<QColorDialog*>(&d)) {
            ++colourDialogs;
            // The colour dialog must open on the present decay colour, not on a fixed one.
            EXPECT_EQ(platform::FromQColor(colours->currentColor()), 0x778899u);
            colours->setCurrentColor(platform::ToQColor(0x123456));
            colours->accept();
            return int(QDialog::Accepted);
        }
        Press(d, D::kDecayButton);
        // The press above returns only once the colour dialog has closed, so the swatch can be
        // read straight away.
        EXPECT_EQ(Swatch(d, D::kDecaySwatch), 0x123456u);
        Press(d, D::kHelpButton);
        Press(d, D::kOkButton);
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    // The count guards against the colour dialog never opening, in which case the checks inside
    // its branch would be skipped silently.
    EXPECT_EQ(colourDialogs, 1);
    EXPECT_EQ(record.DecayColor, 0x123456u);
    // The Help button must ask for topic 650 exactly once.
    EXPECT_EQ(help.topics, std::vector<int>{650});
}

}  // namespace
