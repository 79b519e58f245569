// The overlay options, composite overlay and data source dialogs, driven by their control ids
// over settings copies and overlay files in a test folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/TLimitScroll.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/RgbColour.h"
#include "plots/CompositeOverlayForm.h"
#include "plots/OverlaySlots.h"
#include "plots/TCompositeOverlayDialog.h"
#include "plots/TOverlayData.h"
#include "plots/TOverlayDialog.h"
#include "plots/TOverlaySourceSelectDialog.h"
#include "support/HelpRecorder.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"

namespace {

using I = OverlayOptionsIds;

// Presses a dialog's button by id.
void Press(QDialog& dialog, int id) { platform::FindControl<QAbstractButton>(&dialog, id)->click(); }

// Each test prepares files in `folder` and fields of `options` and `context`, opens the dialog
// with Open(), presses buttons by id and then compares three places: control texts, the settings
// record and the files on disk. The message boxes and file dialogs go to the scripted presenters,
// so a press returns without waiting for a user.
class OverlayOptionsDialogTest : public ::testing::Test {
protected:
    // The application object has to exist before a widget is built, so it comes first.
    void SetUp() override {
        testing_support::QtTestApp();
        folder = dir.File("overlays");
        std::filesystem::create_directories(folder);
        context.folder = folder;
        context.lastFolder = &lastFolder;
        // A folder different from `folder`, so the load test can tell which of the two the file
        // dialog starts in.
        lastFolder = dir.File("browsed");
        // Slots count from 0 while rows and their files count from 1: slot 0 belongs to row 1.
        // Both panes start with the same colours, so a change in one of them stands out.
        for (int n = 0; n < kOverlaySlots; ++n) {
            options.Overlays1[n].Color = kDefaultOverlayColors[n];
            options.Overlays2[n].Color = kDefaultOverlayColors[n];
        }
        // 12 lies inside the 10 to 24 that OK accepts, so tests about other fields can press OK
        // without the size stopping them.
        options.OverlayLegendSize = 12;
    }
    // The script is set through a free function and outlives the fixture, so it is cleared here or
    // the next test would inherit it.
    void TearDown() override { platform::SetModalDialogScript({}); }

    // An overlay file of three points named `name` at `level` dB.
    void WriteOverlay(const std::string& path, const std::string& name, float level = -20.0f) {
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // on disk before a dialog reads it. The text after the first semicolon is what Name()
        // gives back.
        std::ofstream(path) << ";" << name << "\n100\t" << level << "\n1000\t" << level << "\n10000\t" << level << "\n";
    }
    // `n` is the row number from 1, not the slot index; `left` picks the channel whose file is
    // meant.
    std::string Row(int n, bool left = true) const { return OverlaySlotFile(folder, left, n); }
    // Builds new overlay data from the path on every call, so the name is the one in the file and
    // not one a dialog still holds.
    static std::string NameOf(const std::string& path) { return TOverlayData(0.0f, path, 0, true, false).Name(); }
    // Binary mode keeps line ends as written, so the comparisons cover them too.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The dialog is not executed, so OnInitDialog is called by hand to fill the controls. It fills
    // them from `options` and `context` as they are now: set both before calling this. The dialog
    // keeps working on `options` through the pointer.
    std::unique_ptr<TOverlayDialog> Open() {
        auto dialog = std::make_unique<TOverlayDialog>(nullptr, &options, context);
        dialog->OnInitDialog();
        return dialog;
    }

    // Declared first and so destroyed last, after the members that may still refer to files in it.
    testing_support::TestTempDir dir;
    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScriptedFileDialogPresenter files;
    std::string folder;
    std::string lastFolder;
    OverlayDialogContext context;
    SpectrumPlotSettings options;
};

TEST_F(OverlayOptionsDialogTest, RowsShowTheirFilesNamesAndTheSlotsOffsets) {
    WriteOverlay(Row(1), "Mains hum");
    WriteOverlay(Row(13), "Average of two");
    options.Overlays1[0].OffsetDb = -3.5f;
    options.Overlays1[2].OffsetDb = 12.25f;
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Overlay Options");
    EXPECT_EQ(platform::GetControlText(*dialog, 1059), "Mains hum");
    EXPECT_EQ(platform::GetControlText(*dialog, 1066), "Overlay 2");
    // Rows are seven ids apart, but not in one series: row 13 is at 1116 + 42 = 1158, where
    // counting on from row 1 would give 1059 + 84 = 1143.
    EXPECT_EQ(platform::GetControlText(*dialog, 1116 + 7 * 6), "Average of two") << "row 13";
    EXPECT_EQ(platform::GetControlText(*dialog, 1116 + 7 * 7), "Overlay 14");
    // On opening, offsets are padded to six characters with two decimals. Slot 2 is row 3, whose
    // field is two rows on: 1060 + 14 = 1074.
    EXPECT_EQ(platform::GetControlText(*dialog, 1060), " -3.50");
    EXPECT_EQ(platform::GetControlText(*dialog, 1074), " 12.25");
    EXPECT_EQ(platform::GetControlText(*dialog, I::kLegendSize), "12");
    EXPECT_EQ(platform::GetControlText(*dialog, 2311), "Copy to Right Channel");
    EXPECT_EQ(platform::GetControlText(*dialog, 2326), "Copy to Right Channel");
    // The swatches show the slots' colours; a right-channel dialog copies to the left.
    const auto* swatch = platform::FindControl<QLabel>(dialog.get(), 1065 + 7 * 3);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->palette().color(QPalette::Window), platform::ToQColor(kDefaultOverlayColors[3]));
    context.channel = 1;
    auto right = Open();
    EXPECT_EQ(platform::GetControlText(*right, 2319), "Copy to Left Channel");
}

// A step starts from the text in the field, so a typed value counts at once. 99.5 + 1 would be
// 100.5 and is held at 100.0; -3.0 - 1 gives -4.0. The result has one decimal, unlike the two
// shown on opening.
TEST_F(OverlayOptionsDialogTest, TheSpinStepsTheOffsetByOneDecibelWithinLimits) {
    auto dialog = Open();
    auto* spin = platform::FindControl<TLimitScroll>(dialog.get(), 1061);
    ASSERT_NE(spin, nullptr);
    platform::SetControlText(*dialog, 1060, "99.5");
    spin->StepUp();
    EXPECT_EQ(platform::GetControlText(*dialog, 1060), "100.0");
    platform::SetControlText(*dialog, 1060, "-3.0");
    spin->StepDown();
    EXPECT_EQ(platform::GetControlText(*dialog, 1060), "-4.0");
}

// Takes the two bounds and the nearest whole number outside each. A refused size leaves the dialog
// unaccepted and the stored size as it was.
TEST_F(OverlayOptionsDialogTest, OkTakesLegendSizesFromTenToTwentyFour) {
    const struct {
        const char* size;
        bool accepted;
    } cases[] = {{"9", false}, {"10", true}, {"24", true}, {"25", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        boxes.Clear();
        // An accepted case stores its size, so without this reset the case of 25 would find 24
        // left over instead of 12.
        options.OverlayLegendSize = 12;
        auto dialog = Open();
        platform::SetControlText(*dialog, I::kLegendSize, c.size);
        // Id 1 is the OK button.
        Press(*dialog, 1);
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(boxes.Texts().empty());
            EXPECT_EQ(options.OverlayLegendSize, std::stoi(c.size));
        } else {
            EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Overlay Legend size must be between 10 and 24"});
            EXPECT_EQ(options.OverlayLegendSize, 12);
        }
    }
}

// OK works through the rows in order and stores each before it checks the next, so a refusal does
// not undo the rows already done.
TEST_F(OverlayOptionsDialogTest, AnOffsetOutOfRangeStopsOkAfterTheRowsBeforeIt) {
    for (int n = 1; n <= 4; ++n) WriteOverlay(Row(n), "old " + std::to_string(n));
    auto dialog = Open();
    for (int n = 1; n <= 4; ++n) {
        const OverlayRowIds ids = OverlayRowControls(n);
        platform::SetControlText(*dialog, ids.legend, "new " + std::to_string(n));
        // Row 3 gets the one value out of range; the others get their own number, which shows
        // later which offsets were stored.
        platform::SetControlText(*dialog, ids.offset, n == 3 ? "100.5" : std::to_string(n));
    }
    Press(*dialog, 1);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // An assertion that ends the test, because the lines below index the first box.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Overlay Offset must be between -100 and +100 dB");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Quorvia-KV Tesmara");
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);
    EXPECT_EQ(NameOf(Row(1)), "new 1");
    EXPECT_EQ(NameOf(Row(2)), "new 2");
    EXPECT_EQ(NameOf(Row(4)), "old 4") << "the rows after the refused one are left";
    // Slot 1 is row 2, stored before the stop. Slot 3 is row 4: its field says 4, but the record
    // keeps 0.
    EXPECT_FLOAT_EQ(options.Overlays1[1].OffsetDb, 2.0f);
    EXPECT_FLOAT_EQ(options.Overlays1[3].OffsetDb, 0.0f);
    // -100 and +100 themselves are offsets.
    platform::SetControlText(*dialog, OverlayRowControls(3).offset, "-100");
    platform::SetControlText(*dialog, OverlayRowControls(4).offset, "100");
    Press(*dialog, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FLOAT_EQ(options.Overlays1[2].OffsetDb, -100.0f);
    EXPECT_FLOAT_EQ(options.Overlays1[3].OffsetDb, 100.0f);
    EXPECT_FALSE(std::filesystem::exists(Row(5))) << "a row without a file writes none";
}

// The row's file is written anew from the parsed curve rather than copied byte for byte, and the
// slot is switched on with its offset back at zero.
TEST_F(OverlayOptionsDialogTest, LoadMakesTheRowsFileANormalisedCopyOfTheChosenOne) {
    const std::string mic = dir.File("mics/measurement.mic");
    std::filesystem::create_directories(dir.File("mics"));
    // The numbers are spelled in ways the rewrite changes: 0.00 comes out as 0 and +1.5 as 1.5.
    // The file has no total power line, and the copy gains one with -999.
    std::ofstream(mic) << ";Reference Mic\n;SPLINE OFF\n20\t-2\n1000\t0.00\n20000\t+1.5\n";
    // Answers have to be queued before the press that asks for them.
    files.QueueAnswer(mic);
    auto dialog = Open();
    // A non-zero offset, so that the 0.0 expected after loading proves a reset.
    platform::SetControlText(*dialog, OverlayRowControls(5).offset, "7");
    Press(*dialog, OverlayRowControls(5).load);
    ASSERT_EQ(files.asked.size(), 1u);
    const platform::FileDialogRequest& request = files.asked[0].request;
    EXPECT_FALSE(files.asked[0].save);
    EXPECT_EQ(request.title, "Load Overlay File");
    EXPECT_NE(request.filter.find("*.mic"), std::string::npos);
    EXPECT_NE(request.filter.find("*.flt"), std::string::npos);
    EXPECT_EQ(request.defaultExtension, "ovl");
    // The dialog starts in the remembered folder, and the choice then moves that folder to where
    // the chosen file lies.
    EXPECT_EQ(request.initialFolder, dir.File("browsed"));
    EXPECT_EQ(lastFolder, dir.File("mics"));
    EXPECT_EQ(ReadAll(Row(5)), ";Reference Mic\n;SPLINE OFF\n;TOTAL PWR -999.000000\n20\t-2\n1000\t0\n20000\t1.5\n");
    EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(5).legend), "Reference Mic");
    EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(5).offset), "0.0");
    EXPECT_EQ(options.Overlays1[4].Shown, 1);

    // A cancelled dialog or a file that cannot be read changes nothing.
    std::ofstream(dir.File("short.ovl")) << ";Short\n1\t2\n3\t4\n";
    // The empty answer stands for a cancelled dialog. The second file has two points, which is too
    // few for a curve. The two presses below use up one answer each.
    files.QueueAnswer("");
    files.QueueAnswer(dir.File("short.ovl"));
    for (int attempt = 0; attempt < 2; ++attempt) Press(*dialog, OverlayRowControls(6).load);
    EXPECT_FALSE(std::filesystem::exists(Row(6)));
    EXPECT_EQ(options.Overlays1[5].Shown, 0);
    EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(6).legend), "Overlay 6");
}

TEST_F(OverlayOptionsDialogTest, SaveProposesTheLegendAsAFileNameAndWritesTheRowsCurve) {
    // Characters that cannot stand in a file name turn into one underscore each: the six after the
    // q give six. An empty legend gives a pattern instead of a name.
    EXPECT_EQ(OverlayOptionsForm::ProposedFileName("a/b:c?"), "a_b_c_.ovl");
    EXPECT_EQ(OverlayOptionsForm::ProposedFileName("q\"<>\\|*"), "q______.ovl");
    EXPECT_EQ(OverlayOptionsForm::ProposedFileName(""), "*.ovl");
    WriteOverlay(Row(2), "Row two", -30.0f);
    context.scaleKind = 2;  // band data: the offset goes into the saved levels
    const std::string saved = dir.File("saved/target.ovl");
    std::filesystem::create_directories(dir.File("saved"));
    files.QueueAnswer(saved);
    auto dialog = Open();
    platform::SetControlText(*dialog, OverlayRowControls(2).legend, "a/b:c?");
    // Unlike OK, which refuses an offset out of range, saving limits it: 250 counts as 100, and
    // -30 + 100 gives the 70 expected in the file.
    platform::SetControlText(*dialog, OverlayRowControls(2).offset, "250");
    Press(*dialog, OverlayRowControls(2).save);
    ASSERT_EQ(files.asked.size(), 1u);
    const platform::FileDialogRequest& request = files.asked[0].request;
    EXPECT_TRUE(files.asked[0].save);
    EXPECT_EQ(request.title, "Save Overlay File");
    EXPECT_EQ(request.initialName, "a_b_c_.ovl");
    EXPECT_TRUE(request.promptOverwrite);
    EXPECT_EQ(lastFolder, dir.File("saved"));
    // The offset field's 250 is kept to +100 dB.
    EXPECT_EQ(ReadAll(saved), ";a/b:c?\n;TOTAL PWR -999.000000\n100\t70\n1000\t70\n10000\t70\n");
    EXPECT_EQ(NameOf(Row(2)), "Row two") << "the row's own file keeps its name";
}

// The copy writes the other channel's file for the same row and marks a slot as shown. Which
// record holds that slot depends on the mode: with one view for both it is the second pane of this
// record, with independent channels the first pane of the other channel's record.
TEST_F(OverlayOptionsDialogTest, CopyToTheOtherChannelShowsTheSlotWhereThatChannelDrawsIt) {
    WriteOverlay(Row(2), "Left two", -25.0f);
    SpectrumPlotSettings rightRecord;
    context.otherChannel = &rightRecord;
    for (bool independent : {false, true}) {
        SCOPED_TRACE(independent ? "independent channels" : "one view for both");
        context.independent = independent;
        // The first pass leaves this slot shown and the file in place. Clearing both makes the
        // second pass prove its own copy and lets it check that this slot stays off.
        options.Overlays2[1] = OverlaySlotSettings{};
        std::filesystem::remove(Row(2, false));
        auto dialog = Open();
        platform::SetControlText(*dialog, OverlayRowControls(2).legend, "Copied");
        platform::SetControlText(*dialog, OverlayRowControls(2).offset, "4.5");
        Press(*dialog, OverlayRowControls(2).copy);
        EXPECT_EQ(NameOf(Row(2, false)), "Copied");
        // The curve keeps its -25 dB: here the 4.5 dB goes into the slot's offset and not into the
        // file's levels.
        EXPECT_FLOAT_EQ(TOverlayData(0.0f, Row(2, false), 0, false, false).LevelAt(1000.0f), -25.0f);
        const OverlaySlotSettings& shown = independent ? rightRecord.Overlays1[1] : options.Overlays2[1];
        EXPECT_EQ(shown.Shown, 1);
        EXPECT_FLOAT_EQ(shown.OffsetDb, 4.5f);
        if (independent) {
            EXPECT_EQ(options.Overlays2[1].Shown, 0);
        }
    }
    // A right-channel dialog copies "R" to "L" and shows the slot in pane 1 of the copy.
    context.channel = 1;
    context.pane = 1;
    // The loop ended with independent channels, so the shared view has to be set again before the
    // dialog opens.
    context.independent = false;
    WriteOverlay(Row(7, false), "Right seven");
    auto right = Open();
    Press(*right, OverlayRowControls(7).copy);
    EXPECT_EQ(NameOf(Row(7)), "Right seven");
    EXPECT_EQ(options.Overlays1[6].Shown, 1);
    // A row without a file copies nothing.
    Press(*right, OverlayRowControls(8).copy);
    EXPECT_FALSE(std::filesystem::exists(Row(8)));
    EXPECT_EQ(options.Overlays1[7].Shown, 0);
}

// With pane 1 in the context the dialog edits Overlays2; Overlays1 must keep the colours SetUp
// gave it.
TEST_F(OverlayOptionsDialogTest, DefaultsAndTheColourDialogSetThePanesColours) {
    context.pane = 1;
    // One colour that is not among the expected defaults, so each slot that Defaults resets shows
    // a change.
    for (int n = 0; n < kOverlaySlots; ++n) options.Overlays2[n].Color = 0x123456;
    auto dialog = Open();
    // The script acts in place of the user on the modal dialog. The cast holds because the change
    // button opens a colour dialog; a script that could meet another kind of dialog would have to
    // check first.
    platform::SetModalDialogScript([](QDialog& d) {
        static_cast<QColorDialog&>(d).setCurrentColor(QColor(10, 200, 30));
        d.accept();
        return d.result();
    });
    Press(*dialog, OverlayRowControls(3).change);
    EXPECT_EQ(options.Overlays2[2].Color, platform::MakeRgb(10, 200, 30));
    EXPECT_EQ(
        platform::FindControl<QLabel>(dialog.get(), OverlayRowControls(3).swatch)->palette().color(QPalette::Window),
        QColor(10, 200, 30));
    platform::SetModalDialogScript([](QDialog& d) {
        d.reject();
        return d.result();
    });
    // Rejecting the colour dialog leaves the slot's colour alone.
    Press(*dialog, OverlayRowControls(4).change);
    EXPECT_EQ(options.Overlays2[3].Color, 0x123456u);

    Press(*dialog, I::kDefaults);
    // Written out as literals, so the test also notices a change to the table the dialog takes its
    // defaults from.
    const uint32_t expected[kOverlaySlots] = {0x008000, 0xAEAE00, 0x800080, 0xFF00FF, 0x004080, 0x4080FF, 0x32FF32,
                                              0xDCDC6E, 0x0AC8C8, 0xFF96FF, 0x008080, 0x40AEFF, 0x000000, 0x6E6E6E};
    for (int n = 0; n < kOverlaySlots; ++n) {
        EXPECT_EQ(options.Overlays2[n].Color, expected[n]) << n;
        EXPECT_EQ(options.Overlays1[n].Color, kDefaultOverlayColors[n]) << "pane 1 untouched";
        EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(n + 1).offset), "0.0");
    }
    EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(1).legend), "Overlay 1");
    EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(12).legend), "Overlay 12");
    // Defaults names rows 13 and 14 as composites, whereas a row 14 without a file opens as
    // "Overlay 14".
    EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(13).legend), "Composite 1");
    EXPECT_EQ(platform::GetControlText(*dialog, OverlayRowControls(14).legend), "Composite 2");
    EXPECT_EQ(platform::GetControlText(*dialog, I::kLegendSize), "10");

    testing_support::HelpRecorder help;
    Press(*dialog, I::kHelp);
    EXPECT_EQ(help.topics, std::vector<int>{120});
}

// ---- the composite overlay dialog

class CompositeOverlayDialogTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::QtTestApp(); }
    // Looks the control up without a null check, so the id must exist in the dialog.
    bool Enabled(QDialog& d, int id) { return platform::FindControl(&d, id)->isEnabled(); }
    testing_support::ScriptedMessageBoxPresenter boxes;
};

TEST_F(CompositeOverlayDialogTest, TheOperationEnablesEitherTheIncludesOrTheIndices) {
    using C = CompositeOverlayIds;
    // A new record has type 0, which is averaging; that is why Average is checked below without
    // being set here.
    CompositeOverlaySettings record;
    record.Include[2] = record.Include[9] = 1;
    record.FirstIndex = 5;
    record.SecondIndex = 7;
    TCompositeOverlayDialog dialog(nullptr, &record);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.windowTitle(), "Composite Overlay Setup");
    EXPECT_TRUE(platform::IsControlChecked(dialog, C::kAverage));
    EXPECT_TRUE(platform::IsControlChecked(dialog, C::kInclude[2]));
    EXPECT_TRUE(platform::IsControlChecked(dialog, C::kInclude[9]));
    EXPECT_TRUE(platform::IsControlChecked(dialog, C::kFirst[5]));
    EXPECT_TRUE(platform::IsControlChecked(dialog, C::kSecond[7]));
    // The stored indices are checked although averaging is selected; the mode just disables them,
    // so they are not lost when it changes.
    for (int n = 0; n < C::kSources; ++n) {
        EXPECT_TRUE(Enabled(dialog, C::kInclude[n])) << n;
        EXPECT_FALSE(Enabled(dialog, C::kFirst[n])) << n;
        EXPECT_FALSE(Enabled(dialog, C::kSecond[n])) << n;
    }
    Press(dialog, C::kSubtract);
    for (int n = 0; n < C::kSources; ++n) {
        EXPECT_FALSE(Enabled(dialog, C::kInclude[n])) << n;
        EXPECT_TRUE(Enabled(dialog, C::kFirst[n])) << n;
        EXPECT_TRUE(Enabled(dialog, C::kSecond[n])) << n;
    }
    // The first and the second index are groups of their own.
    Press(dialog, C::kFirst[3]);
    EXPECT_TRUE(platform::IsControlChecked(dialog, C::kSecond[7]));
    EXPECT_TRUE(platform::IsControlChecked(dialog, C::kSubtract));
    Press(dialog, C::kAverage);
    EXPECT_TRUE(Enabled(dialog, C::kInclude[0]));
    EXPECT_FALSE(Enabled(dialog, C::kSecond[0]));
}

TEST_F(CompositeOverlayDialogTest, OkRefusesASelfSubtractionAndAnAverageOfOne) {
    using C = CompositeOverlayIds;
    CompositeOverlaySettings record;
    // Entries 12 and 13 are the composites themselves. They start set to show that they do not
    // count towards the two overlays an average needs.
    record.Include[12] = record.Include[13] = 1;
    TCompositeOverlayDialog dialog(nullptr, &record);
    dialog.OnInitDialog();
    Press(dialog, C::kSubtract);
    Press(dialog, C::kFirst[3]);
    Press(dialog, C::kSecond[3]);
    Press(dialog, 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Cannot Subtract an overlay from itself"});
    // Subtract is selected in the dialog, but a refused OK leaves the record's type at averaging.
    EXPECT_EQ(record.CompositeType, 0) << "nothing stored";

    boxes.Clear();
    Press(dialog, C::kAverage);
    // With entry 4 alone the count is one, even though the record came with 12 and 13 set. Adding
    // 11 below makes two, and OK goes through.
    Press(dialog, C::kInclude[4]);
    Press(dialog, 1);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"At least 2 overlays must be selected for averaging"});
    EXPECT_EQ(boxes.Boxes()[0].icon, platform::MessageBoxIcon::Error);

    boxes.Clear();
    Press(dialog, C::kInclude[11]);
    Press(dialog, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(record.CompositeType, 0);
    EXPECT_EQ(record.Include[4], 1);
    EXPECT_EQ(record.Include[11], 1);
    EXPECT_EQ(record.Include[12], 0) << "the composites' own flags are cleared";
    EXPECT_EQ(record.Include[13], 0);
    // Both indices are 3 and are stored all the same: equal indices are refused for a subtraction,
    // not for an average.
    EXPECT_EQ(record.FirstIndex, 3);
    EXPECT_EQ(record.SecondIndex, 3);

    // A subtraction of two different overlays is taken.
    TCompositeOverlayDialog again(nullptr, &record);
    // This dialog starts from the record just stored, with 3 for both indices, so changing the
    // second to 10 is enough for a valid subtraction.
    again.OnInitDialog();
    Press(again, C::kSubtract);
    Press(again, C::kSecond[10]);
    Press(again, 1);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(record.CompositeType, 1);
    EXPECT_EQ(record.SecondIndex, 10);
}

// ---- the data source dialog

TEST(OverlaySourceSelectDialogTest, StartsFromTheChoiceAndOnlyOkWritesIt) {
    testing_support::QtTestApp();
    // Runs all eight combinations of stored choice, picked source and closing button, including
    // those where the pick equals the start.
    for (uint8_t start : {uint8_t(0), uint8_t(1)}) {
        for (int pick : {TOverlaySourceSelectDialog::kPeakHoldData, TOverlaySourceSelectDialog::kSpectralData}) {
            // 1 is OK and 2 is Cancel.
            for (int button : {1, 2}) {
                uint8_t choice = start;
                TOverlaySourceSelectDialog dialog(nullptr, &choice);
                dialog.OnInitDialog();
                EXPECT_EQ(dialog.windowTitle(), "Select Data Source");
                EXPECT_EQ(platform::IsControlChecked(dialog, TOverlaySourceSelectDialog::kPeakHoldData), start == 1);
                EXPECT_EQ(platform::IsControlChecked(dialog, TOverlaySourceSelectDialog::kSpectralData), start == 0);
                Press(dialog, pick);
                Press(dialog, button);
                // From a start of 1 with spectral data picked, OK gives 0 and Cancel keeps 1.
                const uint8_t expected =
                    button == 2 ? start : (pick == TOverlaySourceSelectDialog::kPeakHoldData ? 1 : 0);
                EXPECT_EQ(choice, expected) << int(start) << " " << pick << " " << button;
                EXPECT_EQ(dialog.result(), button == 1 ? QDialog::Accepted : QDialog::Rejected);
            }
        }
    }
}

}  // namespace
